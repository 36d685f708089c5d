// The bytes on their way to the caller, held until the connection takes
// them: a bounded queue written without waiting, as much as the connection
// takes at a time, so that a slow or stalled caller never holds up the
// program. What would overflow it is refused, and the caller of Append
// repaints from its own state once there is room again.
// Thread contract: one thread (the host's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nonblocking_writer.h"

namespace pc {

class OutputQueue {
public:
    OutputQueue(int fd, size_t capacity) : writer_(fd), capacity_(capacity) {}

    // Appends all of `bytes`, or, when they would not fit, nothing (false).
    bool Append(std::string_view bytes, int64_t nowNs);
    // Writes what the connection takes now; false once it failed (gone).
    bool Flush(int64_t nowNs);
    void Clear();

    bool empty() const { return size() == 0; }
    size_t size() const { return bytes_.size() - sent_; }
    size_t capacity() const { return capacity_; }
    // Since when bytes wait with none taken (the last take, or the moment the
    // queue stopped being empty); meaningful while it is not empty.
    int64_t stalledSinceNs() const { return stalledSinceNs_; }
    // What the connection holds that the caller has not read, where its kernel tells.
    size_t Backlog() const { return writer_.Backlog(); }
    int pollFd() const { return writer_.fd(); }
    const NonBlockingWriter& writer() const { return writer_; }

private:
    NonBlockingWriter writer_;
    size_t capacity_;
    std::string bytes_;
    size_t sent_ = 0;
    int64_t stalledSinceNs_ = 0;
};

}  // namespace pc
