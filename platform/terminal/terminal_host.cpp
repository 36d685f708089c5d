#include "terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "keyboard_keys.h"
#include "machine.h"
#include "sixel_encoder.h"
#include "terminal_session.h"

namespace pc {

namespace {

// The cell size, the text area's, the largest image; asked before the device
// attributes, so that a terminal that answers in order has told them by the
// time those come. Sent before the screen is cleared, in case a terminal
// takes one of them for something else.
constexpr char kQuestions[] = "\x1b[16t\x1b[14t\x1b[?2;1S\x1b[c";
// At most this much of an image goes into the queue at a time, once the line
// has room: no more than a pipe takes whole.
constexpr size_t kImageChunk = 4096;
constexpr char kClearScreen[] = "\x1b[0m\x1b[2J";
// Several whole screens of the most costly kind (every cell with its own
// colours, as UTF-8); what is refused beyond it is painted again whole.
constexpr size_t kQueueCapacity = 256 * 1024;
// A paint goes out only when the connection holds no more than this unread
// (where its kernel tells): about a second at 9,600 bit/s, so that a slow
// line shows the newest screen, not a backlog of old ones.
constexpr size_t kLineRoom = 1024;
// The most read in one turn of a wait: a flood stays in the kernel.
constexpr size_t kReadPerTurn = 1024;
// Input does not wake a wait this close to its deadline: reading it then
// would end the wait late (a flood would make every wait late).
constexpr int64_t kInputSlackNs = 2'000'000;
constexpr char kTimeUp[] = "Your time is up.\r\n";
// How long the time limit waits for the line to take the last screen and that line.
constexpr int64_t kTimeUpGraceNs = 250'000'000;

// A tty's size in cells, and in pixels where the terminal tells its tty (0 elsewhere).
struct TerminalSize {
    int columns = 0, rows = 0;
    int width = 0, height = 0;
};

TerminalSize SizeOf(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

TerminalHost::TerminalHost(Options options)
    : options_(std::move(options)),
      painter_(options_.style),
      decoder_(options_.style.charset == TerminalStyle::Charset::Utf8, options_.escapeTimeoutNs),
      out_(options_.outFd, kQueueCapacity) {}

void TerminalHost::Begin(const std::string& prefix) {
    prefix_ = prefix;
    TerminalSize size = SizeOf(options_.outFd);
    if (size.columns <= 0) size = SizeOf(options_.inFd);
    columns_ = size.columns;
    rows_ = size.rows;
    if (options_.codec != nullptr) Send(options_.codec->Opening(), false);
    const bool ask = options_.sixel != Options::Sixel::Off;
    Send(prefix + (ask ? kQuestions : "") + painter_.Begin());
    if (TooSmall()) Repaint(false);
    if (ask) {
        const int64_t until = clock_.Now() + options_.askTimeoutNs;
        while (!hungUp_ && !inputEnded_ && !TerminalSession::EndRequested() && !decoder_.reports().attributesAnswered &&
               clock_.Now() < until) {
            WaitForInput(std::min(until, decoder_.DeadlineNs()));
            ReadInput();
        }
        StartSixelIfAnswered();
    }
    UpdateGoodbye();
    clock_.Restart();
}

void TerminalHost::StartSixelIfAnswered() {
    if (sixel_ || options_.sixel == Options::Sixel::Off) return;
    const TerminalReports& reports = decoder_.reports();
    if (options_.sixel == Options::Sixel::Ask && !reports.sixel) return;
    const TerminalSize size = SizeOf(options_.outFd);
    // The cell size as the terminal told it, else from its text area's (a
    // window whose size in cells is unknown taken as 80x25), else from the tty's.
    int cellWidth = reports.cellWidth, cellHeight = reports.cellHeight;
    if ((cellWidth <= 0 || cellHeight <= 0) && reports.areaWidth > 0) {
        cellWidth = reports.areaWidth / (size.columns > 0 ? size.columns : kTextColumns);
        cellHeight = reports.areaHeight / (size.rows > 0 ? size.rows : kTextRows);
    }
    if ((cellWidth <= 0 || cellHeight <= 0) && size.width > 0 && size.height > 0 && size.columns > 0 && size.rows > 0) {
        cellWidth = size.width / size.columns;
        cellHeight = size.height / size.rows;
    }
    sixel_.emplace(
        SixelPainter::ScaleFor(cellWidth, cellHeight, size.rows, reports.maxImageWidth, reports.maxImageHeight));
}

std::string TerminalHost::Goodbye() const {
    // The terminator too, for an image that an end cut short (after a whole
    // one, terminals take it as nothing).
    if (sixel_ && sixel_->Shown()) return std::string(kSixelTerminator) + kClearScreen + painter_.End();
    return painter_.End();
}

void TerminalHost::UpdateGoodbye(std::string_view notice) {
    if (options_.session != nullptr)
        options_.session->SetGoodbye(Goodbye() + options_.goodbyeSuffix + std::string(notice));
}

bool TerminalHost::TooSmall() const {
    return columns_ > 0 && rows_ > 0 && (columns_ < kTextColumns || rows_ < kTextRows);
}

void TerminalHost::Repaint(bool retake) {
    AbortImage();
    std::string bytes = retake ? prefix_ : "";
    bytes += painter_.Begin();
    if (TooSmall()) {
        // Row 25 would be drawn over row 24, or cut: nothing is painted until it is large enough.
        bytes += "\x1b[H\x1b[?7hThe screen needs 80x25, this one is " + std::to_string(columns_) + "x" +
                 std::to_string(rows_) + ": make it larger.\x1b[?7l";
    }
    lostOutput_ = false;
    Send(bytes);
    if (sixel_) sixel_->Forget();
    UpdateGoodbye();
}

void TerminalHost::Resized(int columns, int rows) {
    if (columns <= 0 || rows <= 0) return;
    columns_ = columns;
    rows_ = rows;
    Repaint(false);
}

void TerminalHost::Paint() {
    if (TooSmall()) return;
    if (lostOutput_) Repaint(false);
    const Machine& m = M();
    if (sixel_ && sixel_->Shown() && !m.vga.IsGraphicsMode()) {
        // Out of the picture: the text screen is drawn over a cleared screen.
        AbortImage();
        Send(kClearScreen);
        sixel_->Forget();
        painter_.Invalidate();
        UpdateGoodbye();
    }
    Send(painter_.Paint(m.vga, m.bda));
    PaintPicture();
}

void TerminalHost::PaintNow() {
    AbortImage();
    if (!hungUp_) Paint();
    AbortImage();   // the last picture is cleared by the goodbye anyway
    // The line's time to take it, as long as the caller reads.
    DrainOutput(kForever);
}

bool TerminalHost::DrainOutput(int64_t untilNs) {
    const bool bounded = untilNs != kForever;
    for (;;) {
        FlushOutput();
        const int64_t now = NowNs();
        if (hungUp_ || TerminalSession::EndRequested() || now >= untilNs) return false;
        int64_t wake = untilNs;
        pollfd fds[2] = {{out_.pollFd(), POLLOUT, 0}, {TerminalSession::WakeFd(), POLLIN, 0}};
        if (out_.empty()) {
            // A bounded drain waits a little for room for the goodbye too.
            if (!bounded || ::poll(fds, 1, 0) > 0) return true;
        } else if (!bounded) {
            const int64_t idleEnd =
                options_.idleLimitNs > 0 ? out_.stalledSinceNs() + options_.idleLimitNs : kForever;
            if (now >= options_.endAtNs || now >= idleEnd) return false;
            wake = std::min(options_.endAtNs, idleEnd);
        }
        const int64_t leftMs = std::clamp<int64_t>((wake - now) / 1'000'000 + 1, 1, 1000);
        ::poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(leftMs));
    }
}

bool TerminalHost::LineHasRoom() const { return out_.empty() && out_.Backlog() <= kLineRoom; }

// A new image only when the last one is out: the pictures in between are dropped.
void TerminalHost::PaintPicture() {
    if (!sixel_ || !image_.empty() || !LineHasRoom()) return;
    const bool wasShown = sixel_->Shown();
    image_ = sixel_->Image(M().vga);
    imageSent_ = 0;
    if (!wasShown && sixel_->Shown()) UpdateGoodbye();
    FlushImage();
}

void TerminalHost::FlushImage() {
    while (!hungUp_ && imageSent_ < image_.size() && LineHasRoom()) {
        const size_t length = std::min(kImageChunk, image_.size() - imageSent_);
        const std::string_view piece = std::string_view(image_).substr(imageSent_, length);
        if (!out_.Append(options_.codec != nullptr ? options_.codec->Encode(piece) : std::string(piece), NowNs())) return;
        imageSent_ += length;
        FlushOutput();
    }
    if (imageSent_ >= image_.size()) {
        image_.clear();
        imageSent_ = 0;
    }
}

void TerminalHost::AbortImage() {
    const bool begun = imageSent_ > 0;
    image_.clear();
    imageSent_ = 0;
    if (begun) Send(kSixelTerminator);
}

bool TerminalHost::WriteStdout(std::string_view bytes) {
    console_.append(bytes);
    return true;
}

void TerminalHost::Send(std::string_view bytes, bool encode) {
    if (bytes.empty() || hungUp_) return;
    if (!image_.empty()) AbortImage();   // nothing goes into the middle of an image
    const bool fits = encode && options_.codec != nullptr ? out_.Append(options_.codec->Encode(bytes), NowNs())
                                                          : out_.Append(bytes, NowNs());
    // What did not fit is painted again whole once the queue has room.
    if (!fits) lostOutput_ = true;
    FlushOutput();
}

void TerminalHost::FlushOutput() {
    if (!hungUp_ && !out_.Flush(NowNs())) hungUp_ = true;   // the connection is gone (EPIPE, EIO)
}

bool TerminalHost::OutputStalled(int64_t nowNs) {
    const Machine& m = M();
    const bool queued = !out_.empty();
    const size_t backlog = out_.Backlog();
    const bool waiting = queued || (backlog > kLineRoom && (painter_.Differs(m.vga, m.bda) || !image_.empty()));
    if (!waiting) {
        lastTakenNs_ = nowNs;
    } else {
        // The caller took something: the queue was written, or the kernel's backlog went down.
        if (queued) lastTakenNs_ = std::max(lastTakenNs_, out_.stalledSinceNs());
        if (backlog < lastBacklog_) lastTakenNs_ = nowNs;
    }
    lastBacklog_ = backlog;
    return waiting && options_.idleLimitNs > 0 && nowNs - lastTakenNs_ >= options_.idleLimitNs;
}

void TerminalHost::CheckEnd() {
    const int64_t now = NowNs();
    const bool timeUp = now >= options_.endAtNs;
    if (hungUp_ || inputEnded_ || TerminalSession::EndRequested() || timeUp || OutputStalled(now)) {
        if (timeUp && !hungUp_ && !inputEnded_) {
            // What is on its way, and the line that tells why the call ends
            // after it, if the caller takes them soon.
            AbortImage();
            DrainOutput(now + kTimeUpGraceNs);
            if (options_.session != nullptr) {
                UpdateGoodbye(kTimeUp);
            } else {
                Send(std::string(painter_.End()) + "\r\n" + kTimeUp);
            }
        }
        hungUp_ = true;
        throw ProgramExit{kHangUpExitCode};
    }
}

void TerminalHost::TakeSignals() {
    const bool resumed = TerminalSession::TakeResume();
    const bool resized = TerminalSession::TakeResize();
    if (!resumed && !resized) return;
    TerminalSession::DrainWake();
    if (resized) {
        TerminalSize size = SizeOf(options_.outFd);
        if (size.columns <= 0) size = SizeOf(options_.inFd);
        if (size.columns > 0 && size.rows > 0) {
            columns_ = size.columns;
            rows_ = size.rows;
        }
    }
    Repaint(resumed);
}

void TerminalHost::ReadInput() {
    char buffer[512];
    size_t taken = 0;
    while (taken < kReadPerTurn) {
        pollfd in{options_.inFd, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & (POLLIN | POLLHUP | POLLERR)) == 0) break;
        const ssize_t got = ::read(options_.inFd, buffer, sizeof buffer);
        if (got > 0) {
            taken += static_cast<size_t>(got);
            std::string_view bytes(buffer, static_cast<size_t>(got));
            std::string decoded;
            if (options_.codec != nullptr) {
                std::string reply;
                LineEvents events;
                decoded = options_.codec->Decode(bytes, reply, events);
                bytes = decoded;
                if (!reply.empty()) Send(reply, false);
                if (events.columns > 0 && events.rows > 0) Resized(events.columns, events.rows);
            }
            decoder_.Feed(bytes, NowNs());
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
        inputEnded_ = true;   // end of input, or a tty that hung up (EIO)
        break;
    }
    for (const std::string& name : decoder_.Take(NowNs())) {
        // Keys beyond what a typist could have waiting are a flood: the
        // queue drops the oldest, so that the last ones typed still count.
        if (std::optional<std::vector<uint8_t>> codes = ScanCodesForKeyName(name))
            keys_.Push(KeyInput{std::move(*codes), false, 0, std::nullopt});
    }
    StartSixelIfAnswered();
}

// The terminal shows the screen as the first wait of each emulated frame
// finds it, when the line has room; else a later frame's wait tries again
// (the gate is asked only when a paint can go out).
void TerminalHost::PaintIfDue(int64_t nowNs) {
    if (!LineHasRoom() || !frame_.Due(nowNs)) return;
    Paint();
}

void TerminalHost::WaitForInput(int64_t untilNs, bool input) {
    // The output too while bytes wait for room.
    pollfd fds[3] = {{input ? options_.inFd : -1, POLLIN, 0},
                     {out_.empty() ? -1 : out_.pollFd(), POLLOUT, 0},
                     {TerminalSession::WakeFd(), POLLIN, 0}};
    const nfds_t count = fds[2].fd >= 0 ? 3 : 2;
    if (untilNs == kForever) {
        ::ppoll(fds, count, nullptr, nullptr);
        return;
    }
    const int64_t wake = clock_.WakeTimeMonotonic(untilNs);
    const int64_t left = std::max<int64_t>(0, wake - MonotonicNs());
    const timespec timeout{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    if (::ppoll(fds, count, &timeout, nullptr) == 0) clock_.DeadlineReached(untilNs);
}

void TerminalHost::WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) {
    for (bool first = true;; first = false) {
        if (ready && ready()) return;
        TakeSignals();
        // Woken at the deadline: back to the program at once, the input is
        // read at its next wait (a flood read now would make it late).
        if (first || NowNs() < deadlineNs) {
            ReadInput();
            if (keys_.Deliver(M(), ready)) return;
        }
        FlushOutput();
        FlushImage();
        CheckEnd();
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        PaintIfDue(now);
        // Wake for the deadline, a lone Escape's timeout, the time limit, the
        // idle limit while output waits, and the next frame when the screen
        // changed after this one was painted (or waits for the line's room).
        int64_t until = std::min({deadlineNs, decoder_.DeadlineNs(), options_.endAtNs});
        if (options_.idleLimitNs > 0 && (!out_.empty() || !LineHasRoom()))
            until = std::min(until, lastTakenNs_ + options_.idleLimitNs);
        const Machine& m = M();
        if (!TooSmall() &&
            (painter_.Differs(m.vga, m.bda) || !image_.empty() || (sixel_ && image_.empty() && sixel_->Differs(m.vga))))
            until = std::min(until, FrameGate::NextFrameAfterNs(NowNs()));
        // Close to the deadline, input does not wake the wait.
        WaitForInput(until, until - NowNs() > kInputSlackNs);
    }
}

}  // namespace pc
