// The host of a program whose screen is an ANSI terminal: a real clock, keys
// read from the terminal's input and typed on the model keyboard, and the
// text screen painted at most once an emulated frame, when it changed. One
// thread: the terminal is served while the program waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ansi_painter.h"
#include "host.h"
#include "key_decoder.h"
#include "real_clock.h"

namespace pc {

class TerminalHost : public Host {
public:
    struct Options {
        int inFd = 0;
        int outFd = 1;
        TerminalStyle style;
        int64_t escapeTimeoutNs = 100'000'000;
        // The program is ended, as by a hang-up, when the clock reaches this (a door's time limit).
        int64_t endAtNs = kForever;
    };

    // The exit code of a program whose terminal went away, as of a closed window.
    static constexpr int kHangUpExitCode = 255;

    explicit TerminalHost(Options options);

    int64_t NowNs() const override { return clock_.Now(); }
    // Ends the program with kHangUpExitCode when the terminal's input ends,
    // its output fails, an end signal came or the time limit is reached.
    void WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) override;
    // The console's copy of its output is kept, not sent: the terminal shows
    // the screen. Console() gives it.
    bool WriteStdout(std::string_view bytes) override;

    // The first bytes and the last for the terminal (the painter's).
    void Begin(const std::string& prefix);
    // Paints the screen as it stands (the program's last picture).
    void PaintNow();
    std::string Goodbye() const { return painter_.End(); }
    const std::string& Console() const { return console_; }
    bool HungUp() const { return hungUp_; }

private:
    void CheckEnd();
    void ReadInput();
    bool DeliverKeys(const std::function<bool()>& ready);
    void PaintIfDue(int64_t nowNs);
    void WaitForInput(int64_t untilNs);
    void Send(const std::string& bytes);

    Options options_;
    RealClock clock_;
    AnsiPainter painter_;
    KeyDecoder decoder_;
    std::deque<std::vector<uint8_t>> keys_;
    std::string console_;
    int64_t checkedFrame_ = -1;
    bool inputEnded_ = false;
    bool hungUp_ = false;
};

}  // namespace pc
