// The window front end on SDL's dummy video driver: a real window object,
// renderer and event queue without a display, so that keys, closing and
// frame drawing can be tested anywhere.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "console.h"
#include "cpu.h"
#include "machine.h"
#include "sdl_host.h"
#include "vga_timing.h"
#include "window_main.h"

namespace pc {
namespace {

// These runs end with the program: a held last screen would wait for a key.
const pc::WindowOptions kNoHold = [] {
    pc::WindowOptions options;
    options.holdLastScreen = false;
    return options;
}();

constexpr int64_t kMs = 1'000'000;

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

class WindowTest : public ::testing::Test {
protected:
    EnvironmentVariable video_{"SDL_VIDEODRIVER", "dummy"};
    EnvironmentVariable audio_{"SDL_AUDIODRIVER", "dummy"};
};

SdlHost& Window() { return dynamic_cast<SdlHost&>(M().host); }

// A key event as SDL sends it; a press that types a character is followed
// by its text event, as the host's layout gives it.
void PushKey(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false, const char* text = nullptr) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    if (!text) return;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    SDL_PushEvent(&typed);
}

void PushTap(SDL_Scancode code, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    PushKey(code, true, mod, false, text);
    PushKey(code, false, mod);
}

std::vector<uint16_t> gWords;
bool gReachedEnd = false;

TEST_F(WindowTest, HostKeysReachTheProgramAsKeyWords) {
    gWords.clear();
    Program program{"keys", [] {
                        PushTap(SDL_SCANCODE_UP);
                        PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
                        PushTap(SDL_SCANCODE_M, KMOD_LALT);
                        PushKey(SDL_SCANCODE_LALT, false);
                        PushKey(SDL_SCANCODE_X, true, KMOD_NONE, false, "x");
                        PushKey(SDL_SCANCODE_X, true, KMOD_NONE, true, "x");
                        PushKey(SDL_SCANCODE_X, false);
                        for (int i = 0; i < 4; ++i) gWords.push_back(BiosReadKey());
                        return 7;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 7);
    EXPECT_EQ(gWords, (std::vector<uint16_t>{0x4800, 0x3200, 0x2D78, 0x2D78}));
}

TEST_F(WindowTest, AKeyFromAnotherThreadWakesAKeyWait) {
    gWords.clear();
    Program program{"wake", [] {
                        std::thread typist([] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                            PushTap(SDL_SCANCODE_ESCAPE);
                        });
                        gWords.push_back(BiosReadKey());
                        typist.join();
                        return 0;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 0);
    EXPECT_EQ(gWords, (std::vector<uint16_t>{0x011B}));
}

// Keys typed under another country's layout: the key word keeps the physical
// key's scan code and takes the layout's character, as with a DOS keyboard
// driver for that country.
TEST_F(WindowTest, CharacterKeysTakeTheHostLayoutsCharacter) {
    gWords.clear();
    Program program{"layout", [] {
                        PushTap(SDL_SCANCODE_Y, KMOD_NONE, "z");            // German: z on the US Y key
                        PushKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
                        PushTap(SDL_SCANCODE_SLASH, KMOD_LSHIFT, "_");      // German: Shift+- on the US / key
                        PushKey(SDL_SCANCODE_LSHIFT, false);
                        PushTap(SDL_SCANCODE_GRAVE);                         // a dead ^ ...
                        PushTap(SDL_SCANCODE_E, KMOD_NONE, "\xC3\xAA");    // ... and e: e circumflex, 88h
                        PushKey(SDL_SCANCODE_RALT, true, KMOD_RALT);
                        PushTap(SDL_SCANCODE_Q, KMOD_RALT, "@");            // AltGr+Q
                        PushTap(SDL_SCANCODE_M, KMOD_RALT, "m");            // right Alt that is Alt
                        PushKey(SDL_SCANCODE_RALT, false);
                        PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
                        PushTap(SDL_SCANCODE_Z, KMOD_LCTRL);                 // Ctrl: the US key's
                        PushKey(SDL_SCANCODE_LCTRL, false);
                        PushTap(SDL_SCANCODE_1, KMOD_NONE, "\xE2\x82\xAC"); // no euro in code page 437
                        PushTap(SDL_SCANCODE_SPACE, KMOD_NONE, " ");
                        for (int i = 0; i < 7; ++i) gWords.push_back(BiosReadKey());
                        return 0;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 0);
    EXPECT_EQ(gWords, (std::vector<uint16_t>{0x157A, 0x355F, 0x1288, 0x1040, 0x3200, 0x2C1A, 0x3920}));
}

bool gFullscreenAfterFirst = false;
bool gFullscreenAfterSecond = true;

TEST_F(WindowTest, AltEnterTogglesFullscreenAndNeverReachesTheProgram) {
    gWords.clear();
    Program program{"fullscreen", [] {
                        for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
                            PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
                            PushKey(enter, true, KMOD_LALT);
                            PushKey(enter, true, KMOD_LALT, true);
                            // Alt let go before Enter: Enter's repeat and release stay the window's.
                            PushKey(SDL_SCANCODE_LALT, false);
                            PushKey(enter, true, KMOD_NONE, true);
                            PushKey(enter, false);
                            PushTap(SDL_SCANCODE_A, KMOD_NONE, "a");
                            gWords.push_back(BiosReadKey());
                            if (enter == SDL_SCANCODE_RETURN) gFullscreenAfterFirst = Window().link().fullscreen;
                        }
                        gFullscreenAfterSecond = Window().link().fullscreen;
                        PushTap(SDL_SCANCODE_RETURN);
                        gWords.push_back(BiosReadKey());
                        return 0;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 0);
    EXPECT_EQ(gWords, (std::vector<uint16_t>{0x1E61, 0x1E61, 0x1C0D}));
    EXPECT_TRUE(gFullscreenAfterFirst);
    EXPECT_FALSE(gFullscreenAfterSecond);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramAtOnceWith255) {
    gReachedEnd = false;
    Program program{"close", [] {
                        SDL_Event quit{};
                        quit.type = SDL_QUIT;
                        SDL_PushEvent(&quit);
                        BiosReadKey();
                        gReachedEnd = true;
                        return 0;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 255);
    EXPECT_FALSE(gReachedEnd);
}

TEST_F(WindowTest, ClosingDuringADelayEndsItToo) {
    gReachedEnd = false;
    Program program{"close", [] {
                        SDL_Event quit{};
                        quit.type = SDL_QUIT;
                        SDL_PushEvent(&quit);
                        ConsoleDelay(60'000);
                        gReachedEnd = true;
                        return 0;
                    }};
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunInWindow(program, kNoHold), 255);
    EXPECT_FALSE(gReachedEnd);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST_F(WindowTest, CtrlPauseIsCtrlBreak) {
    gReachedEnd = false;
    Program program{"break", [] {
                        ConsoleStart();
                        PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
                        PushKey(SDL_SCANCODE_PAUSE, true, KMOD_LCTRL);
                        PushKey(SDL_SCANCODE_PAUSE, false, KMOD_LCTRL);
                        PushKey(SDL_SCANCODE_LCTRL, false);
                        ConsoleReadKey();
                        gReachedEnd = true;
                        return 0;
                    }};
    testing::internal::CaptureStdout();
    int code = RunInWindow(program, kNoHold);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(gReachedEnd);
    EXPECT_EQ(out, "^C\n");
}

TEST_F(WindowTest, DelaysNeverEndBeforeTheirDeadline) {
    static std::vector<int64_t> elapsed;
    elapsed.clear();
    Program program{"delays", [] {
                        BiosSetVideoMode(0x13);
                        for (int step = 0; step < 20; ++step) {
                            VideoMemory(0xA000)[step] = static_cast<uint8_t>(step);
                            int64_t before = M().Now();
                            ConsoleDelay(8);
                            elapsed.push_back(M().Now() - before);
                        }
                        return 0;
                    }};
    EXPECT_EQ(RunInWindow(program, kNoHold), 0);
    ASSERT_EQ(elapsed.size(), 20u);
    for (int64_t ns : elapsed) EXPECT_GE(ns, 8 * kMs);
}

struct Figures {
    int64_t offered = 0, drawn = 0, presented = 0;
};
Figures gBefore, gAfter;

Figures ReadFigures() {
    WindowLink& link = Window().link();
    return {link.offered, link.drawn, link.presented};
}

// Runs `change` between two waits and keeps the figures around the second.
int CountAround(void (*change)(), unsigned waitMs) {
    ConsoleDelay(100);
    change();
    gBefore = ReadFigures();
    ConsoleDelay(waitMs);
    gAfter = ReadFigures();
    return 0;
}

struct UploadCase {
    const char* what;
    void (*setUp)();
    void (*change)();
    unsigned waitMs;
    int64_t offered;
    int64_t drawn;   // -1: at least two
};

void Picture() {
    BiosSetVideoMode(0x13);
    for (int i = 0; i < 64000; ++i) VideoMemory(0xA000)[i] = static_cast<uint8_t>(i % 251);
}
void TextWithCursor() { BiosSetVideoMode(0x03); }
void TextWithoutCursor() {
    BiosSetVideoMode(0x03);
    BiosSetCursorShape(0x20, 0x00);
}
void Nothing() {}
void OnePixel() { VideoMemory(0xA000)[12345] ^= 0xFF; }
void OneDacEntry() {
    const uint8_t rgb[3] = {1, 2, 3};
    BiosSetDacBlock(200, 1, rgb);
}
void OneCell() { VideoMemory(0xB800)[3998] = 'Z'; }

std::vector<UploadCase> gUploadCases = {
    {"still picture", Picture, Nothing, 300, 0, 0},
    {"one pixel", Picture, OnePixel, 300, 1, 1},
    {"one DAC entry", Picture, OneDacEntry, 300, 1, 1},
    {"text without cursor", TextWithoutCursor, Nothing, 300, 0, 0},
    {"one text cell", TextWithoutCursor, OneCell, 300, 1, 1},
    // The window redraws the blinking cursor by itself.
    {"blinking cursor", TextWithCursor, Nothing, 400, 0, -1},
};
const UploadCase* gCase = nullptr;

TEST_F(WindowTest, AFrameIsDrawnOnlyWhenTheScreenChanged) {
    for (const UploadCase& c : gUploadCases) {
        SCOPED_TRACE(c.what);
        gCase = &c;
        Program program{"frames", [] {
                            gCase->setUp();
                            return CountAround(gCase->change, gCase->waitMs);
                        }};
        ASSERT_EQ(RunInWindow(program, kNoHold), 0);
        EXPECT_EQ(gAfter.offered - gBefore.offered, c.offered);
        int64_t drawn = gAfter.drawn - gBefore.drawn;
        if (c.drawn >= 0)
            EXPECT_EQ(drawn, c.drawn);
        else
            EXPECT_GE(drawn, 2);
        EXPECT_GE(gAfter.presented - gBefore.presented, drawn);
    }
}

TEST_F(WindowTest, AtMostOneScreenIsOfferedAnEmulatedFrame) {
    static Figures before, after;
    static int64_t frames = 0;
    Program program{"fade", [] {
                        Picture();
                        ConsoleDelay(50);
                        before = ReadFigures();
                        int64_t start = M().Now();
                        uint8_t rgb[768] = {};
                        // A change at every 1 ms wait: far more changes than frames.
                        for (int step = 0; step < 200; ++step) {
                            rgb[0] = static_cast<uint8_t>(step % 64);
                            BiosSetDacBlock(0, 256, rgb);
                            ConsoleDelay(1);
                        }
                        frames = vga_timing::FrameAt(M().Now()) - vga_timing::FrameAt(start) + 1;
                        after = ReadFigures();
                        return 0;
                    }};
    ASSERT_EQ(RunInWindow(program, kNoHold), 0);
    int64_t offered = after.offered - before.offered;
    EXPECT_GE(offered, frames - 2);
    EXPECT_LE(offered, frames);
}

struct NoDisplayCase {
    const char* what;
    const char* videoDriver;
    const char* display;
    std::string reason;   // empty: any, after the prefix
};

// With no display to show a window on, the program does not start: one line
// on stderr says why, and the exit code is 1.
TEST(WindowWithoutDisplay, SaysWhyInOneLineAndEndsWithCode1) {
    const std::vector<NoDisplayCase> cases = {
        {"no display at all", nullptr, nullptr, "no display (DISPLAY is not set; KMSDRM not available)"},
        {"a display that is not there", nullptr, ":59999", "cannot reach the display :59999 (x11,KMSDRM not available)"},
        {"the driver asked for", "x11", nullptr, ""},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentVariable video("SDL_VIDEODRIVER", c.videoDriver);
        EnvironmentVariable display("DISPLAY", c.display);
        EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
        gReachedEnd = false;
        Program program{"bannerz", [] {
                            gReachedEnd = true;
                            return 0;
                        }};
        testing::internal::CaptureStderr();
        int code = RunInWindow(program, kNoHold);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(gReachedEnd);
        const std::string prefix = "bannerz: cannot open a window: ";
        if (!c.reason.empty()) {
            EXPECT_EQ(err, prefix + c.reason + "\n");
        } else {
            EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
            EXPECT_GT(err.size(), prefix.size() + 1) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
    }
}

}  // namespace
}  // namespace pc
