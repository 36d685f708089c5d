// The host of a program whose screen is an ANSI terminal: a real clock, keys
// read from the terminal's input and typed on the model keyboard, and the
// text screen painted at most once an emulated frame, when it changed. What
// goes out waits in a bounded queue that the connection drains while the
// program waits, and is never waited for: the program's clock goes on
// whatever the caller reads. A screen (or a palette) is painted only when the
// line has room, so a slow line drops the states in between (the steps of a
// fade) and shows the newest. On a terminal that shows sixel images, the mode
// 13h picture too, a piece at a time on the same terms. One thread: the
// terminal is served while the program waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <optional>

#include "ansi_painter.h"
#include "host.h"
#include "key_decoder.h"
#include "live_host.h"
#include "line_codec.h"
#include "output_queue.h"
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
        // The program is ended, as by a hang-up, when the clock reaches this
        // (a door's time limit); the caller is told so in a line, if it fits.
        int64_t endAtNs = kForever;
        // What lies between the connection and the terminal's bytes (telnet);
        // nullptr: a plain line, the bytes pass as they are.
        LineCodec* codec = nullptr;
        // A caller who takes none of the pending output for this long is
        // hung up (0: never).
        int64_t idleLimitNs = 60'000'000'000;
        // Sixel pictures: Ask (when the terminal's device attributes list
        // them), On, or Off (the terminal is not asked; the setting for a
        // program without a picture, so that it sends no questions at all).
        enum class Sixel { Ask, On, Off } sixel = Sixel::Off;
        // How long Begin waits for the terminal's answer. None by default: a
        // late answer is taken whenever it comes, and a line that never
        // answers (a door's pipe) costs no wait at every start.
        int64_t askTimeoutNs = 0;
        // Where the terminal is given back after a sudden end (with SetGoodbye),
        // and what follows the host's own goodbye there.
        TerminalSession* session = nullptr;
        std::string goodbyeSuffix;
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
    // Paints the screen as it stands (the program's last picture) and gives
    // the line the time to take it: until the queue is out, the caller took
    // nothing for the idle limit, an end was asked for or the time is up.
    void PaintNow();
    // The last bytes for the terminal: an image on the screen ended and
    // cleared, the painter's end.
    std::string Goodbye() const;
    const std::string& Console() const { return console_; }
    bool HungUp() const { return hungUp_; }

private:
    void CheckEnd();
    void ReadInput();
    void TakeSignals();
    void PaintIfDue(int64_t nowNs);
    void Paint();
    // Whether the connection has room for a paint: nothing of ours waits, and
    // what its kernel holds unread (where it tells) is little.
    bool LineHasRoom() const;
    // `input`: whether input ends the wait too.
    void WaitForInput(int64_t untilNs, bool input = true);
    // Queues the bytes (through the codec unless `encode` is false: the
    // codec's own replies) and writes what the line takes.
    void Send(std::string_view bytes, bool encode = true);
    void FlushOutput();
    // Writes the queue out as the line takes it, waiting (never in a write)
    // until it is out and the line has room for a goodbye, or `untilNs`;
    // kForever: for as long as the caller takes something within the idle
    // limit and the time lasts. Never past an end signal. Whether it got out.
    bool DrainOutput(int64_t untilNs);
    // The screen drawn anew from nothing (a resize, a resume, a lost paint).
    // `retake`: the terminal was given back meanwhile (a stop), so what
    // Begin sent first goes again.
    void Repaint(bool retake);
    // Whether output waits (queued, or a paint for lack of room) and the
    // caller took none of it for the idle limit.
    bool OutputStalled(int64_t nowNs);
    void Resized(int columns, int rows);
    bool TooSmall() const;
    void StartSixelIfAnswered();
    void PaintPicture();
    // Writes what the output takes now of the image being sent.
    void FlushImage();
    // Stops the image being sent: what is left of it is dropped, and one
    // that was begun is ended.
    void AbortImage();
    // The session's goodbye, with `notice` after it (the time-up line).
    void UpdateGoodbye(std::string_view notice = {});

    Options options_;
    RealClock clock_;
    AnsiPainter painter_;
    KeyDecoder decoder_;
    std::optional<SixelPainter> sixel_;
    std::string image_;       // the image being sent
    size_t imageSent_ = 0;    // how much of it the output took
    // The most keys held for the program: a flood beyond what a typist could
    // have waiting drops the oldest, never piles up here.
    static constexpr size_t kMaxKeys = 64;
    KeyQueue keys_{kMaxKeys};
    std::string console_;
    OutputQueue out_;
    std::string prefix_;      // what Begin sent first (the alternate screen), again after a resume
    int columns_ = 0, rows_ = 0;   // the terminal's size in cells; 0: not told
    bool smallNoticeShown_ = false;
    bool lostOutput_ = false;  // a paint did not fit the queue: the next one is whole
    int64_t lastTakenNs_ = 0;      // when the caller last took output (or none waited)
    size_t lastBacklog_ = 0;
    FrameGate frame_;   // the screen is looked at once an emulated frame, when the line has room
    bool inputEnded_ = false;
    bool hungUp_ = false;
};

}  // namespace pc
