#include "nonblocking_writer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pc {

ssize_t WriteWithoutWaiting(int fd, bool socket, const char* bytes, size_t length) {
    if (socket) {
        const ssize_t put = ::send(fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        // A socket that is no stream socket (a board's odd handle): written as a file.
        if (put >= 0 || errno != ENOTSOCK) return put;
    }
    return ::write(fd, bytes, length);
}

NonBlockingWriter::NonBlockingWriter(int fd) : original_(fd), fd_(fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return;
    if (S_ISSOCK(info.st_mode)) {
        socket_ = true;
        return;
    }
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return;
    pipe_ = S_ISFIFO(info.st_mode);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0) {
        fd_ = own;
        own_ = true;
        return;
    }
    // No description of our own (no /proc): the shared one, given back as it was.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) restoreFlags_ = flags;
}

NonBlockingWriter::~NonBlockingWriter() {
    if (own_) ::close(fd_);
    if (restoreFlags_ >= 0) ::fcntl(original_, F_SETFL, restoreFlags_);
}

ssize_t NonBlockingWriter::Write(const char* bytes, size_t length) const {
    return WriteWithoutWaiting(fd_, socket_, bytes, length);
}

size_t NonBlockingWriter::Backlog() const {
    int waiting = 0;
    // SIOCOUTQ and TIOCOUTQ are one request; a pipe tells its content by FIONREAD.
    if (::ioctl(fd_, pipe_ ? FIONREAD : TIOCOUTQ, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<size_t>(waiting);
}

}  // namespace pc
