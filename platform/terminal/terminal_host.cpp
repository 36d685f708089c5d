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
#include "vga_timing.h"

namespace pc {

namespace {

// The cell size, the text area's, the largest image; asked before the device
// attributes, so that a terminal that answers in order has told them by the
// time those come. Sent before the screen is cleared, in case a terminal
// takes one of them for something else.
constexpr char kQuestions[] = "\x1b[16t\x1b[14t\x1b[?2;1S\x1b[c";
// At most this much of an image is written at a time, once the output says
// it has room: no more than a pipe takes whole.
constexpr size_t kImageChunk = 4096;
constexpr char kClearScreen[] = "\x1b[0m\x1b[2J";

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

}  // namespace

TerminalHost::TerminalHost(Options options)
    : options_(std::move(options)),
      painter_(options_.style),
      decoder_(options_.style.charset == TerminalStyle::Charset::Utf8, options_.escapeTimeoutNs) {}

void TerminalHost::Begin(const std::string& prefix) {
    const bool ask = options_.sixel != Options::Sixel::Off;
    Send(prefix + (ask ? kQuestions : "") + painter_.Begin());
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

void TerminalHost::UpdateGoodbye() {
    if (options_.session != nullptr) options_.session->SetGoodbye(Goodbye() + options_.goodbyeSuffix);
}

void TerminalHost::PaintNow() {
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

// A new image only when the last one is out: the pictures in between are dropped.
void TerminalHost::PaintPicture() {
    if (!sixel_ || !image_.empty()) return;
    const bool wasShown = sixel_->Shown();
    image_ = sixel_->Image(M().vga);
    imageSent_ = 0;
    if (!wasShown && sixel_->Shown()) UpdateGoodbye();
    FlushImage();
}

void TerminalHost::FlushImage() {
    while (!hungUp_ && imageSent_ < image_.size()) {
        pollfd out{options_.outFd, POLLOUT, 0};
        if (::poll(&out, 1, 0) <= 0) return;
        if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            hungUp_ = true;
            return;
        }
        const size_t length = std::min(kImageChunk, image_.size() - imageSent_);
        const ssize_t put = ::write(options_.outFd, image_.data() + imageSent_, length);
        if (put > 0) {
            imageSent_ += static_cast<size_t>(put);
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        } else {
            hungUp_ = true;
            return;
        }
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

void TerminalHost::Send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (!image_.empty()) AbortImage();   // nothing goes into the middle of an image
    size_t done = 0;
    while (!hungUp_ && done < bytes.size()) {
        const ssize_t put = ::write(options_.outFd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Full for now: wait for room, unless an end was asked for meanwhile
            // (the next wait acts on it).
            pollfd out{options_.outFd, POLLOUT, 0};
            if (errno != EINTR) ::poll(&out, 1, 100);
            if (TerminalSession::EndRequested()) hungUp_ = true;
        } else {
            hungUp_ = true;   // the connection is gone (EPIPE, EIO)
        }
    }
}

void TerminalHost::CheckEnd() {
    if (hungUp_ || inputEnded_ || TerminalSession::EndRequested() || NowNs() >= options_.endAtNs) {
        hungUp_ = true;
        throw ProgramExit{kHangUpExitCode};
    }
}

void TerminalHost::ReadInput() {
    char buffer[512];
    for (;;) {
        pollfd in{options_.inFd, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & (POLLIN | POLLHUP | POLLERR)) == 0) break;
        const ssize_t got = ::read(options_.inFd, buffer, sizeof buffer);
        if (got > 0) {
            decoder_.Feed(std::string_view(buffer, static_cast<size_t>(got)), NowNs());
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
        inputEnded_ = true;   // end of input, or a tty that hung up (EIO)
        break;
    }
    for (const std::string& name : decoder_.Take(NowNs())) {
        if (std::optional<std::vector<uint8_t>> codes = ScanCodesForKeyName(name)) keys_.push_back(std::move(*codes));
    }
    StartSixelIfAnswered();
}

bool TerminalHost::DeliverKeys(const std::function<bool()>& ready) {
    while (!keys_.empty()) {
        const std::vector<uint8_t> codes = std::move(keys_.front());
        keys_.pop_front();
        for (uint8_t code : codes) M().ReceiveScanCode(code);
        if (ready && ready()) return true;
    }
    return false;
}

// The terminal shows the screen as the first wait of each emulated frame finds it.
void TerminalHost::PaintIfDue(int64_t nowNs) {
    const int64_t frame = vga_timing::FrameAt(nowNs);
    if (frame == checkedFrame_) return;
    checkedFrame_ = frame;
    PaintNow();
}

void TerminalHost::WaitForInput(int64_t untilNs) {
    // The output too while an image waits for room.
    pollfd fds[3] = {{options_.inFd, POLLIN, 0},
                     {image_.empty() ? -1 : options_.outFd, POLLOUT, 0},
                     {TerminalSession::EndSignalFd(), POLLIN, 0}};
    const nfds_t count = fds[2].fd >= 0 ? 3 : 2;
    if (untilNs == kForever) {
        ::ppoll(fds, count, nullptr, nullptr);
        return;
    }
    const int64_t wake = clock_.WakeTimeMonotonic(untilNs);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = std::max<int64_t>(0, wake - (now.tv_sec * 1'000'000'000LL + now.tv_nsec));
    const timespec timeout{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    if (::ppoll(fds, count, &timeout, nullptr) == 0) clock_.DeadlineReached(untilNs);
}

void TerminalHost::WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) {
    for (;;) {
        if (ready && ready()) return;
        ReadInput();
        if (DeliverKeys(ready)) return;
        FlushImage();
        CheckEnd();
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        PaintIfDue(now);
        // Wake for the deadline, a lone Escape's timeout, the time limit, and
        // the next frame when the screen changed after this one was painted
        // (a picture that waits for the output's room: when it has room).
        int64_t until = std::min({deadlineNs, decoder_.DeadlineNs(), options_.endAtNs});
        const Machine& m = M();
        if (painter_.Differs(m.vga, m.bda) || (sixel_ && image_.empty() && sixel_->Differs(m.vga)))
            until = std::min(until, vga_timing::FrameStartNs(checkedFrame_ + 1));
        WaitForInput(until);
    }
}

}  // namespace pc
