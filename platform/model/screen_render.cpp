#include "screen_render.h"

#include "vga_font.h"

namespace pc {

namespace {

uint32_t DacColour(const DacBytes& dac, int entry) {
    const uint8_t* rgb = &dac[static_cast<size_t>(entry) * 3];
    return (static_cast<uint32_t>(Dac6To8(rgb[0])) << 16) | (static_cast<uint32_t>(Dac6To8(rgb[1])) << 8) |
           Dac6To8(rgb[2]);
}

void RenderGraphics(const Vga& vga, Frame& out) {
    out.width = kGraphicsWidth;
    out.height = kGraphicsHeight;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    std::array<uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) colours[i] = DacColour(vga.dac(), i);
    const uint8_t* memory = vga.graphicsMemory();
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = colours[memory[i]];
}

void RenderText(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out) {
    constexpr int kCellWidth = 9, kCellHeight = 16;
    out.width = kTextColumns * kCellWidth;
    out.height = kTextRows * kCellHeight;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    std::array<uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) colours[i] = DacColour(vga.dac(), vga.TextColourEntry(i));
    bool blinkOn = (frameNumber / kCharBlinkFrames) % 2 == 0;
    bool cursorOn = (frameNumber / kCursorBlinkFrames) % 2 == 0;
    int cursorFirst = 0, cursorLast = -1;
    bool cursorShown = CursorScanLines(bda, cursorFirst, cursorLast) && cursorOn;
    int cursorColumn = bda.Byte(bda::kCursorPosPage0);
    int cursorRow = bda.Byte(bda::kCursorPosPage0 + 1);
    const uint8_t* memory = vga.textMemory();
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            uint8_t character = memory[(row * kTextColumns + column) * 2];
            uint8_t attribute = memory[(row * kTextColumns + column) * 2 + 1];
            uint32_t background = colours[(attribute >> 4) & 7];
            uint32_t foreground = colours[attribute & 15];
            bool hideGlyph = (attribute & 0x80) && !blinkOn;
            bool cursorHere = cursorShown && row == cursorRow && column == cursorColumn;
            for (int y = 0; y < kCellHeight; ++y) {
                uint16_t bits = hideGlyph ? 0 : kVgaFont9x16[character][y];
                if (cursorHere && y >= cursorFirst && y <= cursorLast) bits = 0x1FF;
                uint32_t* pixel = &out.pixels[static_cast<size_t>(row * kCellHeight + y) * out.width + column * kCellWidth];
                for (int x = 0; x < kCellWidth; ++x) {
                    uint32_t on = 0u - ((bits >> (kCellWidth - 1 - x)) & 1u);
                    pixel[x] = (foreground & on) | (background & ~on);
                }
            }
        }
    }
}

}  // namespace

bool CursorScanLines(const BiosDataArea& bda, int& first, int& last) {
    int start = bda.Byte(bda::kCursorStartLine);
    int end = bda.Byte(bda::kCursorEndLine);
    if (start & 0x20) return false;
    start &= 0x1F;
    end &= 0x1F;
    // Shapes given for an 8-line cell are moved onto the 16-line cell: an
    // underline keeps its distance from the bottom, a taller shape is
    // stretched to the bottom of the cell.
    if (start <= 7 && end <= 7 && start <= end) {
        if (start >= 5) {
            start += 7;
            end += 7;
        } else {
            end += 7;
        }
    }
    if (start > 15) return false;
    first = start;
    last = end > 15 ? 15 : end;
    return first <= last;
}

void RenderScreen(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out) {
    if (vga.IsGraphicsMode())
        RenderGraphics(vga, out);
    else
        RenderText(vga, bda, frameNumber, out);
}

}  // namespace pc
