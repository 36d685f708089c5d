// The host of a program whose screen is an ANSI terminal: a real clock, keys
// read from the terminal's input and typed on the model keyboard, and the
// text screen painted at most once an emulated frame, when it changed. On a
// terminal that shows sixel images, the mode 13h picture too: sent a piece at
// a time while the output has room, so that a slow line drops pictures (the
// steps of a fade) instead of holding up the program's clock. One thread: the
// terminal is served while the program waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <optional>

#include "ansi_painter.h"
#include "host.h"
#include "key_decoder.h"
#include "line_codec.h"
#include "real_clock.h"
#include "sixel_painter.h"

namespace pc {

class TerminalSession;

class TerminalHost : public Host {
public:
    struct Options {
        int inFd = 0;
        int outFd = 1;
        TerminalStyle style;
        int64_t escapeTimeoutNs = 100'000'000;
        // The program is ended, as by a hang-up, when the clock reaches this (a door's time limit).
        int64_t endAtNs = kForever;
        // Sixel pictures: Ask (when the terminal's device attributes list
        // them), On, or Off (the terminal is not asked).
        enum class Sixel { Ask, On, Off } sixel = Sixel::Off;
        // How long Begin waits for the terminal's answer. None by default: a
        // late answer is taken whenever it comes, and a line that never
        // answers (a door's pipe) costs no wait at every start.
        int64_t askTimeoutNs = 0;
        // Where the terminal is given back after a sudden end (with SetGoodbye),
        // and what follows the host's own goodbye there.
        TerminalSession* session = nullptr;
        std::string goodbyeSuffix;
        // What lies between the connection and the terminal's bytes (telnet);
        // nullptr: a plain line.
        LineCodec* codec = nullptr;
        // A caller who reads nothing for this long is hung up (0: never).
        int64_t idleLimitNs = 60'000'000'000;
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

    // The first bytes for the terminal (the painter's), and, unless sixel is
    // Off, the questions of its cell size, its largest image and its device
    // attributes before them; then waits
    // for the answer up to the ask timeout (if any), and starts the clock from 0.
    void Begin(const std::string& prefix);
    // Paints the screen as it stands (the program's last picture).
    void PaintNow();
    // The last bytes for the terminal: an image on the screen ended and
    // cleared, the painter's end.
    std::string Goodbye() const;
    // Whether pictures are sent as sixel (so far; a late answer may turn it on).
    bool SixelOn() const { return sixel_.has_value(); }
    int SixelScale() const { return sixel_ ? sixel_->scale() : 0; }
    const std::string& Console() const { return console_; }
    bool HungUp() const { return hungUp_; }

private:
    void CheckEnd();
    void ReadInput();
    bool DeliverKeys(const std::function<bool()>& ready);
    void PaintIfDue(int64_t nowNs);
    void WaitForInput(int64_t untilNs);
    void Send(const std::string& bytes);
    void StartSixelIfAnswered();
    void PaintPicture();
    // Writes what the output takes now of the image being sent.
    void FlushImage();
    // Stops the image being sent: what is left of it is dropped, and one
    // that was begun is ended.
    void AbortImage();
    void UpdateGoodbye();

    Options options_;
    RealClock clock_;
    AnsiPainter painter_;
    KeyDecoder decoder_;
    std::optional<SixelPainter> sixel_;
    std::string image_;       // the image being sent
    size_t imageSent_ = 0;    // how much of it the output took
    std::deque<std::vector<uint8_t>> keys_;
    std::string console_;
    int64_t checkedFrame_ = -1;
    bool inputEnded_ = false;
    bool hungUp_ = false;
};

}  // namespace pc
