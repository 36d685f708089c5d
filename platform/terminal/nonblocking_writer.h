// Writes to the caller's connection that never wait: what the connection does
// not take at once is left to the writer's caller. A tty or a pipe is opened
// anew as a description of our own, made non-blocking, so that the shell or
// the board that shares the original one never finds it changed; a socket is
// written with MSG_DONTWAIT; a regular file as it is (it never waits).
// Thread contract: made and destroyed on one thread; WriteWithoutWaiting is
// async-signal-safe.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace pc {

class NonBlockingWriter {
public:
    explicit NonBlockingWriter(int fd);
    ~NonBlockingWriter();
    NonBlockingWriter(const NonBlockingWriter&) = delete;
    NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;

    // As write(): the bytes taken, or -1 with errno (EAGAIN when full).
    ssize_t Write(const char* bytes, size_t length) const;
    // What to poll for POLLOUT (the same connection as the fd given).
    int fd() const { return fd_; }
    bool socket() const { return socket_; }
    // The bytes the connection holds that its reader has not read yet, where
    // the kernel tells (a socket's unsent bytes, a pipe's content, a serial
    // line's output queue); 0 where it does not (a pseudo-terminal).
    size_t Backlog() const;

private:
    int original_;
    int fd_;
    bool socket_ = false;
    bool pipe_ = false;
    bool own_ = false;          // fd_ is a description of our own
    int restoreFlags_ = -1;     // the original's flags, when we had to change them
};

// write() or send(MSG_DONTWAIT) as `socket` says; async-signal-safe.
ssize_t WriteWithoutWaiting(int fd, bool socket, const char* bytes, size_t length);

}  // namespace pc
