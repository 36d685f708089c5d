#include "window_main.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine.h"
#include "sdl_display.h"
#include "sdl_keymap.h"
#include "sdl_host.h"
#include "cp437.h"
#include "display_layout.h"
#include "held_screen_title.h"
#include "keyboard_keys.h"
#include "sdl_x11_loss.h"
#include "vga_timing.h"

namespace pc {

namespace {

constexpr int64_t kMs = 1'000'000;
// How far the window's thread stands back from the program's (nice levels).
constexpr int kWindowNiceness = 5;

// A display whose window was destroyed from outside, kept (not leaked) to the end.
SdlDisplay* abandonedDisplay = nullptr;

// SDL for the time of one run; SDL_Quit also when the run ends by a throw,
// but not after the window was destroyed from outside (see X11WindowLost):
// the process's end closes what is left.
struct SdlSession {
    bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    ~SdlSession() {
        if (!X11WindowLost()) SDL_Quit();
    }
};

// The window's thread: events in, frames out, until the program ends.
class WindowLoop {
public:
    WindowLoop(SdlDisplay& display, WindowLink& link, Uint32 wakeEvent)
        : display_(display), link_(link), wakeEvent_(wakeEvent) {
        // Only the keyboard matters to the programs; other input would only wake
        // the loop. The host's text tells the characters of its keyboard layout.
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTEDITING,
                            SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION})
            SDL_EventState(type, SDL_IGNORE);
        SDL_StartTextInput();
        // The window system's own events tell when the window is destroyed from outside.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        WatchX11WindowLoss(display_.window());
    }

    void Run() {
        while (!link_.ProgramEnded()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, TimeoutMs())) {
                Handle(event);
                while (SDL_PollEvent(&event)) Handle(event);
                ResolvePendingKey();
            }
            if (X11WindowLost()) {
                // Nothing more can be shown or asked of the window: the
                // program ends at its next wait, as after a close.
                link_.CloseWindow();
                link_.WaitForProgramEnd();
                return;
            }
            ShowWhatChanged();
        }
    }

    // The ended program's screen stays as the DOS prompt would show it, the
    // cursor blinking, until a key, a click or the window's close.
    void HoldLastScreen(const std::string& title) {
        SDL_SetWindowTitle(display_.window(), title.c_str());
        SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_ENABLE);
        // A display that went away ends the hold as a close does.
        while (!X11WindowLost()) {
            ShowWhatChanged();
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, TimeoutMs())) continue;
            do {
                if (EndsHold(event)) return;
            } while (SDL_PollEvent(&event));
        }
    }

private:
    // Until the next blink change of the screen shown, at most a second.
    int TimeoutMs() const {
        if (nextBlinkNs_ == kForever) return 1000;
        const int64_t left = nextBlinkNs_ - link_.NowNs();
        return static_cast<int>(std::clamp<int64_t>((left + kMs - 1) / kMs, 0, 1000));
    }

    void ShowWhatChanged() {
        const bool newScreen = link_.TakeScreen(screen_);
        if (!screen_) return;
        const int64_t now = link_.NowNs();
        if (newScreen || now >= nextBlinkNs_ || display_.NeedsDraw()) {
            const int64_t frame = vga_timing::FrameAt(now);
            display_.Draw(screen_->vga, screen_->bda, frame);
            ++link_.drawn;
            const int64_t blink = ShownScreen::NextBlinkFrame(screen_->vga, screen_->bda, frame);
            nextBlinkNs_ = blink < 0 ? kForever : vga_timing::FrameStartNs(blink);
        } else if (!display_.NeedsPresent()) {
            return;
        }
        display_.Present();
        ++link_.presented;
    }

    bool EndsHold(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
        case SDL_MOUSEBUTTONDOWN: return true;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
            if (enter && (event.key.keysym.mod & KMOD_ALT)) {
                if (!event.key.repeat) display_.ToggleFullscreen();
                return false;
            }
            // A modifier alone (the Alt of an Alt+Enter) is not yet a key.
            const bool modifier = key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
                                  key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LGUI || key == SDLK_RGUI ||
                                  key == SDLK_MODE;
            return !modifier;
        }
        case SDL_WINDOWEVENT: display_.OnWindowEvent(event.window); return false;
        case SDL_SYSWMEVENT: NoteX11Event(event.syswm.msg); return X11WindowLost();
        case SDL_RENDER_TARGETS_RESET: display_.OnRenderTargetsReset(); return false;
        case SDL_RENDER_DEVICE_RESET: display_.OnRenderDeviceReset(); return false;
        default: return false;
        }
    }

    void Handle(const SDL_Event& event) {
        if (event.type == wakeEvent_) {
            link_.WindowWoken();
            return;
        }
        switch (event.type) {
        case SDL_QUIT:
            // The program ends at its next wait; the window goes at once.
            display_.Hide();
            link_.CloseWindow();
            break;
        case SDL_WINDOWEVENT: display_.OnWindowEvent(event.window); break;
        case SDL_SYSWMEVENT: NoteX11Event(event.syswm.msg); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event.key); break;
        case SDL_TEXTINPUT: HandleText(event.text); break;
        case SDL_RENDER_TARGETS_RESET: display_.OnRenderTargetsReset(); break;
        case SDL_RENDER_DEVICE_RESET: display_.OnRenderDeviceReset(); break;
        default: break;
        }
    }

    void HandleKey(const SDL_KeyboardEvent& event) {
        const SDL_Scancode code = event.keysym.scancode;
        const bool down = event.type == SDL_KEYDOWN;
        // Alt+Enter belongs to the window: neither its Enter press, repeats
        // nor release reach the machine.
        if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
            if (down && swallowed_.test(code) && event.repeat) return;
            if (down && (event.keysym.mod & KMOD_ALT)) {
                if (!event.repeat) {
                    display_.ToggleFullscreen();
                    link_.fullscreen = display_.IsFullscreen();
                }
                swallowed_.set(code);
                return;
            }
            if (!down && swallowed_.test(code)) {
                swallowed_.reset(code);
                return;
            }
        }
        const KeyAction action = !down ? KeyAction::Release : event.repeat ? KeyAction::Repeat : KeyAction::Press;
        ResolvePendingKey();
        // A character key's character is the host layout's, which its text
        // event brings next (composed from dead keys, AltGr applied); the
        // scan code stays the physical key's. With Ctrl or Alt held the key
        // is the US layout's, as the BIOS's own table gives it.
        const std::optional<KeyPosition> key = KeyPositionForScancode(code);
        if (down && key && CarriesCharacters(*key) && !(event.keysym.mod & (KMOD_CTRL | KMOD_LALT))) {
            pending_ = PendingKey{code, key->make, action, (event.keysym.mod & KMOD_RALT) != 0, event.keysym.sym};
            return;
        }
        std::vector<uint8_t> codes = ScanCodesForKeyEvent(code, action, (event.keysym.mod & KMOD_CTRL) != 0);
        if (!codes.empty()) link_.SendScanCodes(std::move(codes));
    }

    void HandleText(const SDL_TextInputEvent& event) {
        if (!pending_) return;
        const PendingKey key = *pending_;
        pending_.reset();
        const std::string_view text(event.text);
        // Right Alt that changes nothing is Alt, not the layout's AltGr.
        const bool sameAsKey = key.sym > 0 && key.sym < 0x80 && text.size() == 1 &&
                               std::tolower(static_cast<unsigned char>(text[0])) == key.sym;
        if (key.rightAlt && sameAsKey) {
            link_.SendScanCodes(ScanCodesForKeyEvent(key.code, key.action, false));
            return;
        }
        link_.SendLayoutKey(key.make, Cp437ForTypedUtf8(text));
    }

    // A character key that brought no text: a dead key waiting for the next
    // one (it stores nothing), or right Alt as plain Alt.
    void ResolvePendingKey() {
        if (!pending_) return;
        const PendingKey key = *pending_;
        pending_.reset();
        if (key.rightAlt)
            link_.SendScanCodes(ScanCodesForKeyEvent(key.code, key.action, false));
        else
            link_.SendLayoutKey(key.make, std::nullopt);
    }

    SdlDisplay& display_;
    WindowLink& link_;
    const Uint32 wakeEvent_;
    std::unique_ptr<ScreenCopy> screen_;
    int64_t nextBlinkNs_ = kForever;
    std::bitset<SDL_NUM_SCANCODES> swallowed_;   // Enter keys of an Alt+Enter still held
    struct PendingKey {
        SDL_Scancode code;
        uint8_t make;
        KeyAction action;
        bool rightAlt;
        SDL_Keycode sym;
    };
    std::optional<PendingKey> pending_;   // a character key waiting for its text
};

// The program's own thread. It is made before the window so that it keeps
// the priority that the window's thread then gives up, and it waits until
// the window is open.
class ProgramThread {
public:
    ProgramThread(const Program& program, const WindowOptions& options, WindowLink& link)
        : link_(link), options_(options), thread_([this, &program] { Body(program); }) {}

    // A program still running (after a failure on the window's side) ends at
    // its next wait, as if its window had been closed.
    ~ProgramThread() {
        Release(false);
        if (thread_.joinable()) {
            link_.CloseWindow();
            thread_.join();
        }
    }

    void Start() { Release(true); }

    int Finish() {
        thread_.join();
        if (failure_) std::rethrow_exception(failure_);
        return code_;
    }

    // The files the program wrote, as host paths.
    const std::vector<std::filesystem::path>& WrittenFiles() const { return written_; }

private:
    void Release(bool run) {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Waiting) return;
            state_ = run ? State::Run : State::Cancelled;
        }
        released_.notify_one();
    }

    void Body(const Program& program) {
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return state_ != State::Waiting; });
            if (state_ == State::Cancelled) return;
        }
        // The program's delays end within microseconds of their deadlines,
        // not within the default 50 us of timer slack.
        prctl(PR_SET_TIMERSLACK, 1UL);
        try {
            SdlHost host(link_);
            host.SetVolume(options_.volumePercent);
            Machine machine(host);
            if (!options_.dosDirectory.empty()) machine.files.SetDirectory(options_.dosDirectory);
            code_ = RunProgram(machine, program);
            host.OfferLastScreen();
            written_ = machine.files.WrittenFiles();
            // The player's source may go with the machine: stop pulling first.
            host.CloseAudio();
        } catch (...) {
            failure_ = std::current_exception();
        }
        link_.EndProgram();
    }

    enum class State { Waiting, Run, Cancelled };
    WindowLink& link_;
    const WindowOptions& options_;
    std::mutex mutex_;
    std::condition_variable released_;
    State state_ = State::Waiting;
    int code_ = 0;
    std::vector<std::filesystem::path> written_;
    std::exception_ptr failure_;
    std::thread thread_;   // last: it starts when the rest is ready
};

// A hang-up (the terminal went away) or a quit (Ctrl+\ in the terminal it
// was started from) ends the program as SIGTERM does, as if its window were
// closed, instead of killing it by the signal (and SIGQUIT dumping core).
// They are blocked in every thread, before any is made, and taken by a
// thread of its own, which may post the quit event as a signal handler may
// not. One ignored from the start (nohup) stays ignored. Returns the set
// that was blocked.
sigset_t BlockEndSignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : {SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&blocked, signal);
    }
    if (pthread_sigmask(SIG_BLOCK, &blocked, nullptr) != 0) sigemptyset(&blocked);
    return blocked;
}

// Takes the blocked signals while SDL runs. They stay blocked afterwards:
// one that comes then finds the program ending anyway.
class EndSignalWatch {
public:
    explicit EndSignalWatch(const sigset_t& blocked) : blocked_(blocked) {
        for (int signal : {SIGHUP, SIGQUIT})
            if (sigismember(&blocked_, signal) == 1) wakeSignal_ = signal;
        if (wakeSignal_ == 0) return;
        thread_ = std::thread([this] {
            for (;;) {
                int signal = 0;
                if (sigwait(&blocked_, &signal) != 0 || stopping_) return;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
    }

    ~EndSignalWatch() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        pthread_kill(thread_.native_handle(), wakeSignal_);
        thread_.join();
    }

private:
    const sigset_t blocked_;
    int wakeSignal_ = 0;   // one of the blocked ones, which ends the watch
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// A Wayland display is a socket in XDG_RUNTIME_DIR unless named by its full
// path; without the directory the library would only print its own error.
bool WaylandReachable() {
    const char* display = Environment("WAYLAND_DISPLAY");
    return display != nullptr && (display[0] == '/' || Environment("XDG_RUNTIME_DIR"));
}

// Only drivers that show a window somewhere: the desktop's, else the
// console's. SDL would otherwise fall back to an invisible offscreen window,
// and the program would wait for keys that can never come. SDL_VIDEODRIVER
// in the environment still decides when it is set.
void ChooseVideoDrivers() {
    std::string drivers;
    if (Environment("DISPLAY")) drivers += "x11,";
    if (WaylandReachable()) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

std::string WhyNoWindow(const std::string& sdlError) {
    if (Environment("SDL_VIDEODRIVER")) return sdlError;   // the driver asked for failed
    if (!Environment("DISPLAY") && Environment("WAYLAND_DISPLAY") && !WaylandReachable())
        return std::string("cannot reach the Wayland display ") + Environment("WAYLAND_DISPLAY") +
               " (XDG_RUNTIME_DIR is not set)";
    const char* display = Environment("DISPLAY") ? Environment("DISPLAY") : Environment("WAYLAND_DISPLAY");
    if (display == nullptr) return "no display (DISPLAY is not set; " + sdlError + ")";
    return std::string("cannot reach the display ") + display + " (" + sdlError + ")";
}

}  // namespace

int RunInWindow(const Program& program, const WindowOptions& options) {
    // A closed pipe on stdout is a failed write for the console, not a death.
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t endSignals = BlockEndSignals();
    const std::string name(program.name);
    ChooseVideoDrivers();
    HandleX11ErrorsForTheRun();
    SdlSession sdl;
    if (!sdl.started) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", name.c_str(), WhyNoWindow(SDL_GetError()).c_str());
        return 1;
    }
    EndSignalWatch endSignalWatch(endSignals);
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    WindowLink link(wakeEvent);
    ProgramThread programThread(program, options, link);
    // Drawing gives way to the program: the window's thread, and any threads
    // an OpenGL renderer makes below, must not delay the program's wake-ups.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWindowNiceness);
    std::string error;
    std::unique_ptr<SdlDisplay> display = SdlDisplay::Create(name, error);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    if (options.scale > 0) {
        SDL_SetWindowSize(display->window(), kWindowUnit.width * options.scale, kWindowUnit.height * options.scale);
        SDL_SetWindowPosition(display->window(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (options.fullscreen) display->ToggleFullscreen();
    WindowLoop loop(*display, link, wakeEvent);
    link.StartClock();
    programThread.Start();
    loop.Run();
    const int code = programThread.Finish();
    // Where the program's files went, for a user who started it from a
    // launcher or does not know its current directory.
    std::vector<std::filesystem::path> shown;
    for (const std::filesystem::path& file : programThread.WrittenFiles()) {
        shown.push_back(ShownPath(file));
        std::fprintf(stderr, "%s: wrote %s\n", name.c_str(), shown.back().c_str());
    }
    if (options.holdLastScreen && !link.WindowClosed() && !X11WindowLost())
        loop.HoldLastScreen(HeldScreenTitle(name, shown));
    // A window destroyed from outside is not destroyed again (its renderer
    // would draw on nothing); the process ends right after.
    if (X11WindowLost()) abandonedDisplay = display.release();
    return code;
}

}  // namespace pc
