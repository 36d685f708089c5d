// The program's side of the window front end. The program runs on a thread
// of its own with a real monotonic clock; the window's thread owns SDL
// (events, drawing, presenting). They meet in a WindowLink: keys and the
// window's closing go to the program, copies of the screen to the window.
// So drawing, however slow, never holds up the program's timing.
#pragma once

#include <SDL_events.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bios_data_area.h"
#include "host.h"
#include "live_host.h"
#include "real_clock.h"
#include "sdl_audio.h"
#include "vga.h"

namespace pc {

// What the monitor shows of the machine, apart from blinking: the video
// mode, the visible video memory, the DAC and the cursor.
class ShownScreen {
public:
    bool Differs(const Vga& vga, const BiosDataArea& bda) const;
    void Record(const Vga& vga, const BiosDataArea& bda);
    void Forget() { recorded_ = false; }

    // The first frame after `frame` at which blinking alone changes the
    // picture (cursor or characters in text mode); -1 when nothing blinks.
    static int64_t NextBlinkFrame(const Vga& vga, const BiosDataArea& bda, int64_t frame);

private:
    bool recorded_ = false;
    uint8_t mode_ = 0;
    std::vector<uint8_t> memory_;
    DacBytes dac_{};
    std::array<uint8_t, 4> cursor_{};
};

struct ScreenCopy {
    Vga vga;
    BiosDataArea bda;
};

class WindowLink {
public:
    // `wakeEvent`: the SDL event type that wakes the window's thread.
    explicit WindowLink(Uint32 wakeEvent);

    // The clock both sides share: nanoseconds since StartClock (or since
    // the link was made), never less than a deadline a wait has reached.
    int64_t NowNs() const;
    void StartClock();

    // ---- From the window's thread.
    void SendScanCodes(std::vector<uint8_t> codes);
    void SendLayoutKey(uint8_t make, std::optional<uint8_t> character);
    void CloseWindow();
    // The newest screen offered since the last call; the old copy is kept for reuse.
    bool TakeScreen(std::unique_ptr<ScreenCopy>& current);
    void WindowWoken() { wakePosted_ = false; }
    bool ProgramEnded() const;
    void WaitForProgramEnd();

    // ---- From the program's thread.
    // Moves the keys sent so far to the end of `queue`.
    void TakeKeys(KeyQueue& queue);
    bool WindowClosed() const;
    // Returns when keys arrive, the window closes or the clock reaches `untilNs`.
    void WaitForInput(int64_t untilNs);
    void OfferScreen(const Vga& vga, const BiosDataArea& bda);
    void EndProgram();

    // Figures for tests and benchmarks.
    std::atomic<int64_t> offered{0};
    std::atomic<int64_t> drawn{0};
    std::atomic<int64_t> presented{0};
    std::atomic<bool> fullscreen{false};

private:
    void WakeWindow();

    RealClock clock_;
    const Uint32 wakeEvent_;
    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    std::condition_variable programEnded_;
    std::deque<KeyInput> keys_;
    bool closed_ = false;
    bool ended_ = false;
    std::unique_ptr<ScreenCopy> offered_;
    std::unique_ptr<ScreenCopy> spare_;
    std::atomic<bool> wakePosted_{false};
};

class SdlHost : public Host {
public:
    explicit SdlHost(WindowLink& link) : link_(link) {}
    ~SdlHost() override { audio_.Close(); }

    int64_t NowNs() const override { return nowNs_; }
    // Feeds the window's keys to the machine, offers the screen to the window
    // at each emulated frame in which it changed, and sleeps in between. A
    // closed window ends the program with exit code 255.
    void WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) override;
    AudioDevice* Audio() override { return &audio_; }

    void CloseAudio() { audio_.Close(); }
    void SetVolume(int percent) { audio_.SetVolume(percent); }
    // The screen as the program left it, for the window to hold.
    void OfferLastScreen();
    WindowLink& link() { return link_; }

private:
    bool DeliverKeys(const std::function<bool()>& ready);
    void OfferScreenIfDue(int64_t nowNs);
    int64_t NextWakeNs(int64_t deadlineNs) const;

    WindowLink& link_;
    int64_t nowNs_ = 0;   // the program's time: the real clock's at its last wait
    KeyQueue keys_;       // the window's keys, taken from the link, not yet delivered
    ShownScreen shown_;
    FrameGate frame_;     // the screen is looked at once an emulated frame
    SdlAudioDevice audio_;
};

}  // namespace pc
