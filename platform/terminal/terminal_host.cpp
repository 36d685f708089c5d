#include "terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "keyboard_keys.h"
#include "machine.h"
#include "terminal_session.h"
#include "vga_timing.h"

namespace pc {

TerminalHost::TerminalHost(Options options)
    : options_(std::move(options)),
      painter_(options_.style),
      decoder_(options_.style.charset == TerminalStyle::Charset::Utf8, options_.escapeTimeoutNs) {}

void TerminalHost::Begin(const std::string& prefix) { Send(prefix + painter_.Begin()); }

void TerminalHost::PaintNow() {
    const Machine& m = M();
    Send(painter_.Paint(m.vga, m.bda));
}

bool TerminalHost::WriteStdout(std::string_view bytes) {
    console_.append(bytes);
    return true;
}

void TerminalHost::Send(const std::string& bytes) {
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
    pollfd fds[2] = {{options_.inFd, POLLIN, 0}, {TerminalSession::EndSignalFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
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
        CheckEnd();
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        PaintIfDue(now);
        // Wake for the deadline, a lone Escape's timeout, the time limit, and
        // the next frame when the screen changed after this one was painted.
        int64_t until = std::min({deadlineNs, decoder_.DeadlineNs(), options_.endAtNs});
        const Machine& m = M();
        if (painter_.Differs(m.vga, m.bda)) until = std::min(until, vga_timing::FrameStartNs(checkedFrame_ + 1));
        WaitForInput(until);
    }
}

}  // namespace pc
