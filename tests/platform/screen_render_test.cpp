// The text screen as the monitor shows it, from a plain per-pixel rule:
// font bits in the foreground colour, the rest in the background colour
// (three bits), blinking glyphs gone in the off half of their period, the
// cursor's scan lines lit in the on half of its. A renderer that keeps its
// work between frames must show, frame after frame, what that rule gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bios_data_area.h"
#include "dac_levels.h"
#include "screen_render.h"
#include "vga.h"
#include "vga_font.h"

namespace pc {
namespace {

uint32_t TextColour(const Vga& vga, int colour) {
    const uint8_t* rgb = &vga.dac()[static_cast<size_t>(vga.TextColourEntry(colour)) * 3];
    return uint32_t{Dac6To8(rgb[0])} << 16 | uint32_t{Dac6To8(rgb[1])} << 8 | Dac6To8(rgb[2]);
}

// The pixel at (x, y) of the 720x400 text screen at `frame`.
uint32_t ExpectedTextPixel(const Vga& vga, const BiosDataArea& bda, int64_t frame, int x, int y) {
    const int column = x / 9, row = y / 16, line = y % 16, dot = x % 9;
    const uint8_t character = vga.textMemory()[(row * kTextColumns + column) * 2];
    const uint8_t attribute = vga.textMemory()[(row * kTextColumns + column) * 2 + 1];
    bool lit = (kVgaFont9x16[character][line] >> (8 - dot)) & 1;
    if ((attribute & 0x80) && (frame / 16) % 2 == 1) lit = false;
    int first = 0, last = 0;
    const bool cursorHere = CursorScanLines(bda, first, last) && (frame / 8) % 2 == 0 &&
                            bda.Byte(bda::kCursorPosPage0) == column && bda.Byte(bda::kCursorPosPage0 + 1) == row &&
                            line >= first && line <= last;
    if (cursorHere) lit = true;
    return TextColour(vga, lit ? attribute & 15 : (attribute >> 4) & 7);
}

// The first pixel where `frame` differs from the rule, or "" when none does.
std::string FirstDifference(const Vga& vga, const BiosDataArea& bda, int64_t frameNumber, const Frame& frame) {
    if (frame.width != 720 || frame.height != 400 || frame.pixels.size() != 720u * 400u)
        return "size " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 720; ++x) {
            const uint32_t expected = ExpectedTextPixel(vga, bda, frameNumber, x, y);
            const uint32_t got = frame.pixels[static_cast<size_t>(y) * 720 + x];
            if (got != expected)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                       " instead of " + std::to_string(expected);
        }
    return "";
}

class TextScreenTest : public ::testing::Test {
public:
    // Every character in every attribute somewhere, blinking ones among them,
    // and a cursor of two scan lines at column 5, row 3.
    void SetUp() override {
        vga.ApplyMode(0x03, true);
        for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
            vga.textMemory()[cell * 2] = static_cast<uint8_t>(cell * 7);
            vga.textMemory()[cell * 2 + 1] = static_cast<uint8_t>(cell * 13 + cell / 256);
        }
        bda.SetByte(bda::kCursorStartLine, 0x06);
        bda.SetByte(bda::kCursorEndLine, 0x07);
        MoveCursor(5, 3);
    }
    void MoveCursor(int column, int row) {
        bda.SetByte(bda::kCursorPosPage0, static_cast<uint8_t>(column));
        bda.SetByte(bda::kCursorPosPage0 + 1, static_cast<uint8_t>(row));
    }
    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        vga.textMemory()[(row * kTextColumns + column) * 2] = character;
        vga.textMemory()[(row * kTextColumns + column) * 2 + 1] = attribute;
    }

    Vga vga;
    BiosDataArea bda;
};

// Frames 0, 8, 16 and 24 hold the four combinations of the cursor's and the
// characters' blink phases.
TEST_F(TextScreenTest, RenderScreenFollowsTheRuleInEveryBlinkPhase) {
    for (int64_t frame : {0, 8, 16, 24, 31}) {
        SCOPED_TRACE(frame);
        Frame out;
        RenderScreen(vga, bda, frame, out);
        EXPECT_EQ(FirstDifference(vga, bda, frame, out), "");
    }
}

// One renderer through a run of changes, each of which its kept cells must
// notice: output compared with the rule after every step. The frames passed
// in are reused, as the window reuses its own.
TEST_F(TextScreenTest, ARendererKeptAcrossFramesShowsEveryChange) {
    struct Step {
        const char* what;
        int64_t frame;
        std::function<void(TextScreenTest&)> change;
    };
    const std::vector<Step> steps = {
        {"first frame", 0, [](TextScreenTest&) {}},
        {"only the DAC", 1, [](TextScreenTest& t) { t.vga.StoreDacEntry(t.vga.TextColourEntry(7), 10, 20, 30); }},
        {"a typed character", 2, [](TextScreenTest& t) { t.Put(40, 12, 'A', 0x1E); }},
        {"an attribute alone", 3, [](TextScreenTest& t) { t.Put(40, 12, 'A', 0x2E); }},
        {"cursor off phase", 8, [](TextScreenTest&) {}},
        {"cursor on, characters off", 16, [](TextScreenTest&) {}},
        {"a blinking cell typed while off", 17, [](TextScreenTest& t) { t.Put(0, 0, 0xDB, 0x8C); }},
        {"characters on again", 32, [](TextScreenTest&) {}},
        {"the cursor moved", 33, [](TextScreenTest& t) { t.MoveCursor(79, 24); }},
        {"the cursor's shape", 34, [](TextScreenTest& t) { t.bda.SetByte(bda::kCursorStartLine, 0x00); }},
        {"the cursor hidden", 35, [](TextScreenTest& t) { t.bda.SetByte(bda::kCursorStartLine, 0x20); }},
        {"the cursor shown off the screen", 36,
         [](TextScreenTest& t) {
             t.bda.SetByte(bda::kCursorStartLine, 0x06);
             t.MoveCursor(80, 25);
         }},
        {"the cursor back on the screen", 37, [](TextScreenTest& t) { t.MoveCursor(0, 24); }},
        {"the attribute mapping's colours", 38,
         [](TextScreenTest& t) {
             for (int c = 0; c < 16; ++c) t.vga.StoreDacEntry(t.vga.TextColourEntry(c), 63, 0, static_cast<uint8_t>(c));
         }},
    };
    ScreenRenderer renderer;
    Frame frames[2];
    int use = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        renderer.Render(vga, bda, step.frame, frames[use]);
        ASSERT_EQ(FirstDifference(vga, bda, step.frame, frames[use]), "");
        use = 1 - use;
    }
}

// Text written while mode 13h was shown is there when text mode returns.
TEST_F(TextScreenTest, ARendererShowsTextChangedWhileAPictureWasShown) {
    ScreenRenderer renderer;
    Frame out;
    renderer.Render(vga, bda, 0, out);
    vga.ApplyMode(0x13, true);
    vga.graphicsMemory()[0] = 15;
    renderer.Render(vga, bda, 1, out);
    EXPECT_EQ(out.width, 320);
    EXPECT_EQ(out.pixels[0], 0xFFFFFFu);
    vga.ApplyMode(0x03, true);
    Put(10, 10, 'Z', 0x4F);
    renderer.Render(vga, bda, 2, out);
    EXPECT_EQ(FirstDifference(vga, bda, 2, out), "");
}

}  // namespace
}  // namespace pc
