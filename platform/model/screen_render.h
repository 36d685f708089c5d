// What the monitor shows: the VGA's video memory seen through the DAC, as
// 720x400 in text mode (9x16 cells) or 320x200 in mode 13h, unscaled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bios_data_area.h"
#include "dac_levels.h"
#include "vga.h"

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, row-major
};

// Blink phases follow the frame count: characters 16 frames on and 16 off,
// the cursor 8 on and 8 off.
inline constexpr int kCharBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

void RenderScreen(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out);

// The cursor's first and last scan line within the 16-line cell, after the
// BIOS's emulation of CGA-style shapes; false when it is hidden.
bool CursorScanLines(const BiosDataArea& bda, int& first, int& last);

// An 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path);

}  // namespace pc
