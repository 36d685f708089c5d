#include "host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {

// A non-blocking standard output that is full for now: sleeps until it can
// take more (or reports why not, which the next write then fails on).
bool WaitUntilWritable(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    for (;;) {
        if (::poll(&wanted, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool Host::WriteStdout(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitUntilWritable(STDOUT_FILENO)) continue;
            return false;
        }
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace pc
