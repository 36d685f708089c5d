// What the monitor shows: the VGA's video memory seen through the DAC, as
// 720x400 in text mode (9x16 cells) or 320x200 in mode 13h, unscaled.
#pragma once

#include <array>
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

// A screen as colour numbers (one byte a pixel, row-major) and the colour
// each number stands for: 16 of them in text mode, 256 in mode 13h.
// `numbers` points into the renderer or the VGA it was rendered from and is
// good until either changes.
struct ColourNumbers {
    int width = 0;
    int height = 0;
    const uint8_t* numbers = nullptr;
    int colourCount = 0;
    std::array<uint32_t, 256> colours{};   // 0x00RRGGBB
};

// Blink phases follow the frame count: characters 16 frames on and 16 off,
// the cursor 8 on and 8 off.
inline constexpr int kCharBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

void RenderScreen(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out);

// Renders one screen after another, as RenderScreen does, for a caller that
// shows every frame. In text mode it keeps the cells drawn as colour numbers
// (0-15) between calls: a frame in which only the DAC changed (a fade) costs
// a table look-up a pixel, and a changed cell, blink phase or cursor redraws
// only the cells it touches. `out` is written whole each time.
class ScreenRenderer {
public:
    void Render(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out);
    // The same screen without turning it into colours, for a caller that
    // keeps its own picture of the numbers.
    void RenderNumbers(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, ColourNumbers& out);

private:
    struct Cursor {
        bool shown = false;
        int row = -1, column = -1, first = 0, last = -1;
        bool operator==(const Cursor&) const = default;
    };
    void UpdateText(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber);
    void UpdateCells(const Vga& vga, const Cursor& cursor, bool blinkOn);
    void DrawCell(int row, int column, const Cursor& cursor, bool blinkOn);

    bool drawn_ = false;                          // whether colourNumbers_ holds cells_
    std::array<uint8_t, kTextPageBytes> cells_{}; // characters and attributes drawn
    bool blinkOn_ = false;
    Cursor cursor_;
    std::vector<uint8_t> colourNumbers_;          // 720x400, one a pixel
};

// The cursor's first and last scan line within the 16-line cell, after the
// BIOS's emulation of CGA-style shapes; false when it is hidden.
bool CursorScanLines(const BiosDataArea& bda, int& first, int& last);

}  // namespace pc
