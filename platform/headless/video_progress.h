// pcrun's progress line for a video capture that takes more than a moment:
// one line on a terminal, rewritten in place, ended when the capture is.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

class ProgressLine {
public:
    // `stream` nullptr: no line at all (not a terminal, or captured).
    ProgressLine(std::FILE* stream, std::string path);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(int64_t frames, int64_t pcNs);
    // The last figures and the line's end, when a line was shown.
    void End(int64_t frames, int64_t pcNs);

private:
    using Clock = std::chrono::steady_clock;
    void Show(int64_t frames, int64_t pcNs);

    std::FILE* stream_;
    std::string path_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
    bool showing_ = false;
};

}  // namespace pc
