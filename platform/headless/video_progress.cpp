#include "video_progress.h"

namespace pc {

namespace {

// A capture shorter than this shows no line; a line is rewritten at most this often.
constexpr auto kFirstShown = std::chrono::milliseconds(500);
constexpr auto kRefresh = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, std::string path) : stream_(stream), path_(std::move(path)) {}

ProgressLine::~ProgressLine() {
    if (showing_) std::fputc('\n', stream_);
}

void ProgressLine::Update(int64_t frames, int64_t pcNs) {
    if (!stream_) return;
    Clock::time_point now = Clock::now();
    if (now - start_ < kFirstShown || (showing_ && now - shown_ < kRefresh)) return;
    Show(frames, pcNs);
}

void ProgressLine::End(int64_t frames, int64_t pcNs) {
    if (!showing_) return;
    Show(frames, pcNs);
    std::fputc('\n', stream_);
    showing_ = false;
}

void ProgressLine::Show(int64_t frames, int64_t pcNs) {
    Clock::time_point now = Clock::now();
    double wall = std::chrono::duration<double>(now - start_).count();
    double pc = static_cast<double>(pcNs) / 1e9;
    std::fprintf(stream_, "\rpcrun: %s: %lld frames, %.1f s of PC time, %.1fx real time ", path_.c_str(),
                 static_cast<long long>(frames), pc, wall > 0 ? pc / wall : 0.0);
    std::fflush(stream_);
    shown_ = now;
    showing_ = true;
}

}  // namespace pc
