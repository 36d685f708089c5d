#include "output_queue.h"

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {
// At most this much in one write: a pipe's page-sized atomic writes, a
// socket's usual segment sizes, and no long stay in a tty's driver.
constexpr size_t kWriteChunk = 16384;
}  // namespace

bool OutputQueue::Append(std::string_view bytes, int64_t nowNs) {
    if (bytes.empty()) return true;
    if (bytes.size() > capacity_ - size()) return false;
    if (empty()) {
        bytes_.clear();
        sent_ = 0;
        stalledSinceNs_ = nowNs;
    }
    bytes_.append(bytes);
    return true;
}

bool OutputQueue::Flush(int64_t nowNs) {
    while (!empty()) {
        const size_t length = std::min(kWriteChunk, size());
        const ssize_t put = writer_.Write(bytes_.data() + sent_, length);
        if (put > 0) {
            sent_ += static_cast<size_t>(put);
            stalledSinceNs_ = nowNs;
            continue;
        }
        if (put == 0) break;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        return false;   // the connection is gone (EPIPE, EIO, a reset)
    }
    if (empty()) {
        bytes_.clear();
        sent_ = 0;
    } else if (sent_ > bytes_.size() / 2) {
        bytes_.erase(0, sent_);
        sent_ = 0;
    }
    return true;
}

void OutputQueue::Clear() {
    bytes_.clear();
    sent_ = 0;
}

}  // namespace pc
