// The VGA's raster timing, the same in modes 03h and 13h as the model runs
// them: a 25.175 MHz dot clock, 800 dots a line, 449 lines a frame (70.086 Hz).
// Lines 0-399 are displayed, 412-413 are the vertical retrace.
#pragma once

#include <cstdint>

#include "vga_io.h"

namespace pc::vga_timing {

inline constexpr int64_t kDotClockHz = 25'175'000;
inline constexpr int64_t kDotsPerLine = 800;
inline constexpr int64_t kDisplayDots = 640;
inline constexpr int64_t kLinesPerFrame = 449;
inline constexpr int64_t kDisplayLines = 400;
inline constexpr int64_t kRetraceFirstLine = 412;
inline constexpr int64_t kRetraceLines = 2;
inline constexpr int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;

// Input status register 1 (port 3DAh) bits.
inline constexpr uint8_t kDisplayInactive = kStatusDisplayInactive;
inline constexpr uint8_t kVerticalRetrace = kStatusVerticalRetrace;

// Dots since start at time t (ns), and the first time (ns) at which `dot` has begun.
int64_t DotAt(int64_t ns);
int64_t TimeOfDot(int64_t dot);

int64_t FrameAt(int64_t ns);
int64_t FrameStartNs(int64_t frame);
double FrameRateHz();
double FramePeriodNs();

// Value of input status register 1 at time t (bits 0 and 3; the rest read 0).
uint8_t StatusAt(int64_t ns);

// The first time after t at which a bit of `mask` of the status register changes.
int64_t NextStatusChange(int64_t ns, uint8_t mask);

}  // namespace pc::vga_timing
