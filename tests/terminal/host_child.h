// A small program run on a TerminalHost in a child process, as the shipped
// programs run in a terminal: a session, the host on the given descriptors,
// the program's exit code as the process's. The test holds the other ends.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "machine.h"
#include "program.h"
#include "terminal_host.h"
#include "terminal_session.h"

namespace testing_support {

class HostChild {
public:
    HostChild(int inFd, int outFd, pc::TerminalHost::Options options, int (*main)(),
              const std::function<void()>& inChild = {}) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (inChild) inChild();
        options.inFd = inFd;
        options.outFd = outFd;
        int code = 0;
        {
            pc::TerminalSession session(inFd, outFd);
            options.session = &session;
            pc::TerminalHost host(options);
            session.SetGoodbye(host.Goodbye());
            host.Begin("");
            {
                pc::Machine machine(host);
                code = pc::RunProgram(machine, pc::Program{"test", main});
                if (!host.HungUp()) host.PaintNow();
            }
            session.Restore();
        }
        ::_exit(code);
    }

    ~HostChild() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // The exit code (128 + the signal of a death by signal); -1 when it did
    // not end within `seconds`. `meanwhile` runs between looks (reads the output).
    int Wait(double seconds, const std::function<void()>& meanwhile = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (meanwhile) meanwhile();
            ::usleep(5000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

}  // namespace testing_support
