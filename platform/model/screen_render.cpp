#include "screen_render.h"

#include <bit>
#include <cstring>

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

// Pixels are written several at a time through 64-bit words, lowest byte first.
static_assert(std::endian::native == std::endian::little);

constexpr int kCellWidth = 9, kCellHeight = 16;
constexpr int kTextWidth = kTextColumns * kCellWidth, kTextHeight = kTextRows * kCellHeight;

// For the eight left pixels of a glyph row (its bits 8 to 1, leftmost
// first), eight bytes that are 0xFF where the pixel is lit, leftmost in the
// lowest byte: a cell row becomes one 64-bit select between two colours.
constexpr std::array<uint64_t, 256> MakeLitMasks() {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) masks[static_cast<size_t>(bits)] |= uint64_t{0xFF} << (8 * x);
    return masks;
}
constexpr std::array<uint64_t, 256> kLitMasks = MakeLitMasks();

}  // namespace

void ScreenRenderer::DrawCell(int row, int column, const Cursor& cursor, bool blinkOn) {
    const int cell = row * kTextColumns + column;
    const uint8_t character = cells_[static_cast<size_t>(cell) * 2];
    const uint8_t attribute = cells_[static_cast<size_t>(cell) * 2 + 1];
    const uint8_t background = (attribute >> 4) & 7;
    const uint8_t foreground = attribute & 15;
    const bool hideGlyph = (attribute & 0x80) && !blinkOn;
    const bool cursorHere = cursor.shown && row == cursor.row && column == cursor.column;
    const uint64_t fill = background * 0x0101010101010101ull;
    const uint64_t flip = static_cast<uint8_t>(foreground ^ background) * 0x0101010101010101ull;
    uint8_t* pixel = &colourNumbers_[static_cast<size_t>(row * kCellHeight) * kTextWidth + column * kCellWidth];
    for (int y = 0; y < kCellHeight; ++y, pixel += kTextWidth) {
        unsigned bits = hideGlyph ? 0 : kVgaFont9x16[character][y];
        if (cursorHere && y >= cursor.first && y <= cursor.last) bits = 0x1FF;
        const uint64_t eight = fill ^ (flip & kLitMasks[(bits >> 1) & 0xFF]);
        std::memcpy(pixel, &eight, sizeof eight);
        pixel[8] = (bits & 1) ? foreground : background;
    }
}

// Redraws the cells whose character or attribute changed, the blinking ones
// when the blink phase changed, and the cells the cursor left and entered.
void ScreenRenderer::UpdateCells(const Vga& vga, const Cursor& cursor, bool blinkOn) {
    const uint8_t* memory = vga.textMemory();
    if (!drawn_) {
        colourNumbers_.resize(static_cast<size_t>(kTextWidth) * kTextHeight);
        std::memcpy(cells_.data(), memory, cells_.size());
        for (int row = 0; row < kTextRows; ++row)
            for (int column = 0; column < kTextColumns; ++column) DrawCell(row, column, cursor, blinkOn);
        drawn_ = true;
        blinkOn_ = blinkOn;
        cursor_ = cursor;
        return;
    }
    const bool blinkChanged = blinkOn != blinkOn_;
    const bool cursorChanged = !(cursor == cursor_);
    if (!blinkChanged && !cursorChanged && std::memcmp(cells_.data(), memory, cells_.size()) == 0) return;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const size_t at = static_cast<size_t>(row * kTextColumns + column) * 2;
            bool redraw = memory[at] != cells_[at] || memory[at + 1] != cells_[at + 1];
            redraw = redraw || (blinkChanged && (memory[at + 1] & 0x80));
            redraw = redraw || (cursorChanged && ((row == cursor.row && column == cursor.column) ||
                                                  (row == cursor_.row && column == cursor_.column)));
            if (!redraw) continue;
            cells_[at] = memory[at];
            cells_[at + 1] = memory[at + 1];
            DrawCell(row, column, cursor, blinkOn);
        }
    }
    blinkOn_ = blinkOn;
    cursor_ = cursor;
}

void ScreenRenderer::UpdateText(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber) {
    Cursor cursor;
    cursor.shown = CursorScanLines(bda, cursor.first, cursor.last) && (frameNumber / kCursorBlinkFrames) % 2 == 0;
    if (cursor.shown) {
        cursor.column = bda.Byte(bda::kCursorPosPage0);
        cursor.row = bda.Byte(bda::kCursorPosPage0 + 1);
    } else {
        cursor = {};
    }
    UpdateCells(vga, cursor, (frameNumber / kCharBlinkFrames) % 2 == 0);
}

void ScreenRenderer::Render(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, Frame& out) {
    if (vga.IsGraphicsMode()) {
        RenderGraphics(vga, out);
        return;
    }
    UpdateText(vga, bda, frameNumber);
    std::array<uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = DacColour(vga.dac(), vga.TextColourEntry(i));
    out.width = kTextWidth;
    out.height = kTextHeight;
    out.pixels.resize(colourNumbers_.size());
    // Two pixels a look-up: every pair of colour numbers has its two colours.
    std::array<uint64_t, 256> pairs;
    for (int pair = 0; pair < 256; ++pair)
        pairs[static_cast<size_t>(pair)] =
            colours[static_cast<size_t>(pair & 15)] | uint64_t{colours[static_cast<size_t>(pair >> 4)]} << 32;
    const uint8_t* number = colourNumbers_.data();
    uint8_t* pixel = reinterpret_cast<uint8_t*>(out.pixels.data());
    for (size_t i = 0; i < colourNumbers_.size(); i += 2, pixel += 8)
        std::memcpy(pixel, &pairs[static_cast<size_t>(number[i] | number[i + 1] << 4)], 8);
}

void ScreenRenderer::RenderNumbers(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber,
                                   ColourNumbers& out) {
    if (vga.IsGraphicsMode()) {
        out.width = kGraphicsWidth;
        out.height = kGraphicsHeight;
        out.numbers = vga.graphicsMemory();
        out.colourCount = 256;
        for (int i = 0; i < 256; ++i) out.colours[static_cast<size_t>(i)] = DacColour(vga.dac(), i);
        return;
    }
    UpdateText(vga, bda, frameNumber);
    out.width = kTextWidth;
    out.height = kTextHeight;
    out.numbers = colourNumbers_.data();
    out.colourCount = 16;
    for (int i = 0; i < 16; ++i) out.colours[static_cast<size_t>(i)] = DacColour(vga.dac(), vga.TextColourEntry(i));
}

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
    if (vga.IsGraphicsMode()) {
        RenderGraphics(vga, out);
        return;
    }
    ScreenRenderer renderer;
    renderer.Render(vga, bda, frameNumber, out);
}

}  // namespace pc
