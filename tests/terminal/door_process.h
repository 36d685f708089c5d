// A shipped program (orderdesk unless told) started as a door or on a
// terminal, its standard input and output a pair of pipes or a
// pseudo-terminal held by the test: keys go in, what it sends is read into a
// small ANSI terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ansi_screen.h"

namespace testing_support {

class DoorProcess {
public:
    enum class Link { Pipes, Pty };

    // `size`: the pseudo-terminal's size (cells and pixels), when given.
    // `ownSession`: the child leads a session of its own; else only a process
    // group of its own in the test's session, so that a stop signal stops it
    // as in a shell's job (a group without a parent in its session ignores them).
    DoorProcess(Link link, const std::string& dir, const std::vector<std::string>& args,
                const std::string& programName = "orderdesk", const winsize* size = nullptr, bool ownSession = true)
        : link_(link) {
        int childIn = -1, childOut = -1;
        if (link == Link::Pipes) {
            int in[2], out[2];
            if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
            childIn = in[0];
            childOut = out[1];
            writeFd_ = in[1];
            readFd_ = out[0];
        } else {
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
            slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ::tcgetattr(slave_, &before_);
            if (size != nullptr) ::ioctl(slave_, TIOCSWINSZ, size);
            childIn = childOut = slave_;
            writeFd_ = readFd_ = master_;
        }
        const std::string program = std::string(BUILD_DIR) + "/release/" + programName;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (ownSession) ::setsid();
            else ::setpgid(0, 0);
            ::dup2(childIn, 0);
            ::dup2(childOut, 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        if (link == Link::Pipes) {
            ::close(childIn);
            ::close(childOut);
        }
    }

    ~DoorProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {writeFd_ == master_ ? -1 : writeFd_, readFd_ == master_ ? -1 : readFd_, master_, slave_})
            if (fd >= 0) ::close(fd);
    }

    void Send(const std::string& bytes) {
        if (writeFd_ < 0) return;
        [[maybe_unused]] ssize_t put = ::write(writeFd_, bytes.data(), bytes.size());
    }

    // What the program has not read yet of what was sent to it; pipes only.
    size_t Unread() const {
        int waiting = 0;
        return ::ioctl(writeFd_, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<size_t>(waiting) : 0;
    }

    // As much of `bytes` as the line takes now; what it took.
    size_t SendWithoutWaiting(const std::string& bytes) {
        if (writeFd_ < 0) return 0;
        const ssize_t put = ::send(writeFd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (put >= 0) return static_cast<size_t>(put);
        // Not a socket: the pipe made non-blocking for the call.
        const int flags = ::fcntl(writeFd_, F_GETFL);
        ::fcntl(writeFd_, F_SETFL, flags | O_NONBLOCK);
        const ssize_t again = ::write(writeFd_, bytes.data(), bytes.size());
        ::fcntl(writeFd_, F_SETFL, flags);
        return again > 0 ? static_cast<size_t>(again) : 0;
    }

    // Reads what the door sends until `done` holds (checked after every read) or `seconds` pass.
    bool ReadUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            ReadSome(100);
        }
        return true;
    }

    // The caller hangs up: the pipe of its keys closes; a tty gets SIGHUP.
    void HangUp() {
        if (link_ == Link::Pipes) {
            ::close(writeFd_);
            writeFd_ = -1;
        } else {
            ::kill(pid_, SIGHUP);
        }
    }

    // The exit code, reading on meanwhile (unless `read` is false: a caller
    // who reads nothing); -1 when it did not end in `seconds`.
    int Wait(double seconds = 20, bool read = true) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (read && ReadSome(0)) {}
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (read) ReadSome(50);
            else ::usleep(10'000);
        }
        return -1;
    }

    // Reads until nothing more came for `quietSeconds` and `done` holds, or `seconds` pass.
    bool ReadUntilQuiet(double quietSeconds, const std::function<bool()>& done, double seconds = 20) {
        size_t seen = sent.size();
        auto changed = std::chrono::steady_clock::now();
        return ReadUntil(
            [&] {
                if (sent.size() != seen) {
                    seen = sent.size();
                    changed = std::chrono::steady_clock::now();
                }
                return done() && std::chrono::steady_clock::now() - changed >= std::chrono::duration<double>(quietSeconds);
            },
            seconds);
    }

    pid_t pid() const { return pid_; }

    // Reads what is there, at most `limit` bytes (a slow reader); the bytes read.
    size_t ReadAtMost(size_t limit) {
        pollfd wanted{readFd_, POLLIN, 0};
        if (::poll(&wanted, 1, 0) <= 0 || (wanted.revents & POLLIN) == 0) return 0;
        char buffer[4096];
        const ssize_t got = ::read(readFd_, buffer, std::min(limit, sizeof buffer));
        if (got <= 0) return 0;
        sent.append(buffer, static_cast<size_t>(got));
        screen.Feed(std::string_view(buffer, static_cast<size_t>(got)));
        return static_cast<size_t>(got);
    }

    // The exit code once it ended, without reading; -1 while it runs.
    int Exited() {
        int status = 0;
        if (exited_ || ::waitpid(pid_, &status, WNOHANG) != pid_) return exited_ ? exitCode_ : -1;
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_;
    }
    void Signal(int signal) { ::kill(pid_, signal); }

    // The terminal's window changes size, as a terminal tells its tty; pty only.
    void Resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(slave_, TIOCSWINSZ, &size);
        ::kill(pid_, SIGWINCH);
    }

    // Whether it stopped (a stop signal) within `seconds`, reading meanwhile.
    bool WaitStopped(double seconds = 5) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) {
                while (ReadSome(0)) {}
                return true;
            }
            ReadSome(20);
        }
        return false;
    }

    // The least the pipe of what the program sends holds (a slow line); pipes only.
    void ShrinkOutputPipe() { ::fcntl(readFd_, F_SETPIPE_SZ, 4096); }

    termios SlaveSettings() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now;
    }
    const termios& settingsBefore() const { return before_; }

    AnsiScreen screen{false};
    std::string sent;

private:
    // Whether anything was read within `timeoutMs`.
    bool ReadSome(int timeoutMs) {
        pollfd wanted{readFd_, POLLIN, 0};
        if (::poll(&wanted, 1, timeoutMs) <= 0 || (wanted.revents & POLLIN) == 0) {
            if (wanted.revents & (POLLHUP | POLLERR)) ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return false;
        }
        char buffer[4096];
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        if (got <= 0) return false;
        sent.append(buffer, static_cast<size_t>(got));
        screen.Feed(std::string_view(buffer, static_cast<size_t>(got)));
        return true;
    }

    Link link_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    int writeFd_ = -1, readFd_ = -1, master_ = -1, slave_ = -1;
    termios before_{};
};

}  // namespace testing_support
