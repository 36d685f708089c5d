#include "vga_timing.h"

#include <initializer_list>

namespace pc::vga_timing {

int64_t DotAt(int64_t ns) {
    return static_cast<int64_t>(static_cast<__int128>(ns) * kDotClockHz / 1'000'000'000);
}

int64_t TimeOfDot(int64_t dot) {
    // Smallest t with DotAt(t) >= dot.
    __int128 scaled = static_cast<__int128>(dot) * 1'000'000'000;
    return static_cast<int64_t>((scaled + kDotClockHz - 1) / kDotClockHz);
}

int64_t FrameAt(int64_t ns) { return DotAt(ns) / kDotsPerFrame; }
int64_t FrameStartNs(int64_t frame) { return TimeOfDot(frame * kDotsPerFrame); }
double FrameRateHz() { return static_cast<double>(kDotClockHz) / kDotsPerFrame; }
double FramePeriodNs() { return 1e9 / FrameRateHz(); }

namespace {

uint8_t StatusAtDot(int64_t dot) {
    int64_t inFrame = dot % kDotsPerFrame;
    int64_t line = inFrame / kDotsPerLine;
    int64_t column = inFrame % kDotsPerLine;
    uint8_t status = 0;
    if (line >= kDisplayLines || column >= kDisplayDots) status |= kDisplayInactive;
    if (line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines) status |= kVerticalRetrace;
    return status;
}

}  // namespace

uint8_t StatusAt(int64_t ns) { return StatusAtDot(DotAt(ns)); }

int64_t NextStatusChange(int64_t ns, uint8_t mask) {
    int64_t dot = DotAt(ns);
    uint8_t now = StatusAtDot(dot) & mask;
    // The register changes only at the start of the display area of a line
    // or at the start of horizontal blanking, so step over those points.
    int64_t lineStart = dot - dot % kDotsPerLine;
    for (int64_t candidateLine = lineStart;; candidateLine += kDotsPerLine) {
        for (int64_t point : {candidateLine, candidateLine + kDisplayDots}) {
            if (point <= dot) continue;
            if ((StatusAtDot(point) & mask) != now) return TimeOfDot(point);
        }
    }
}

}  // namespace pc::vga_timing
