#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bios_data_area.h"
#include "screen_render.h"
#include "sdl_display.h"
#include "sdl_host.h"
#include "vga.h"

namespace pc {
namespace {

TEST(DacToDisplay, AllSixtyFourLevelsFollowTheFormula) {
    for (int v = 0; v < 64; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Dac6To8(static_cast<uint8_t>(v)), (v * 255 + 31) / 63);
        // The DAC is linear: the nearest 8-bit level to v/63 of full scale.
        EXPECT_EQ(Dac6To8(static_cast<uint8_t>(v)), std::lround(v * 255.0 / 63.0));
        if (v > 0) {
            EXPECT_GT(Dac6To8(static_cast<uint8_t>(v)), Dac6To8(static_cast<uint8_t>(v - 1)));
        }
    }
    EXPECT_EQ(Dac6To8(0), 0);
    EXPECT_EQ(Dac6To8(63), 255);
    EXPECT_EQ(Dac6To8(0x2A), 170);
    EXPECT_EQ(Dac6To8(0x15), 85);
}

// The renderer behind the window and the snapshots shows every DAC level
// through the same conversion.
TEST(DacToDisplay, TheRendererUsesTheConversionForEveryLevel) {
    Vga vga;
    BiosDataArea bda;
    vga.ApplyMode(0x13, true);
    for (int v = 0; v < 64; ++v) {
        vga.StoreDacEntry(v, static_cast<uint8_t>(v), static_cast<uint8_t>(63 - v), static_cast<uint8_t>(v / 2));
        vga.graphicsMemory()[v] = static_cast<uint8_t>(v);
    }
    Frame frame;
    RenderScreen(vga, bda, 0, frame);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    for (int v = 0; v < 64; ++v) {
        uint32_t expected = (uint32_t{Dac6To8(static_cast<uint8_t>(v))} << 16) |
                            (uint32_t{Dac6To8(static_cast<uint8_t>(63 - v))} << 8) |
                            Dac6To8(static_cast<uint8_t>(v / 2));
        EXPECT_EQ(frame.pixels[v], expected) << v;
    }
}

struct LayoutCase {
    int sourceWidth, sourceHeight, areaWidth, areaHeight, maxTexture;
    DisplayLayout expected;
};

TEST(DisplayLayout, PictureIsTheLargestCentredFourByThreeWithWholeFactorsAtLeastItsSize) {
    const std::vector<LayoutCase> cases = {
        // Mode 13h in the first window: 3x4 pixels each, filtered down to 960x720.
        {320, 200, 960, 720, 0, {0, 0, 960, 720, 3, 4}},
        // Text mode in the same window: 1440x800, filtered down.
        {720, 400, 960, 720, 0, {0, 0, 960, 720, 2, 2}},
        // A wide desktop: bars left and right.
        {320, 200, 1920, 1080, 0, {240, 0, 1440, 1080, 5, 6}},
        {720, 400, 1920, 1080, 0, {240, 0, 1440, 1080, 2, 3}},
        // A tall window: bars above and below.
        {320, 200, 800, 800, 0, {0, 100, 800, 600, 3, 3}},
        // Exactly the native 4:3 size needs no enlargement in width.
        {320, 200, 320, 240, 0, {0, 0, 320, 240, 1, 2}},
        // Odd sizes round to the nearest pixel and stay centred.
        {320, 200, 1001, 700, 0, {34, 0, 933, 700, 3, 4}},
        // The renderer's texture limit caps the factors.
        {720, 400, 1920, 1080, 1024, {240, 0, 1440, 1080, 1, 2}},
        {320, 200, 3840, 2160, 2048, {480, 0, 2880, 2160, 6, 10}},
        // A window shrunk to nothing still gives a drawable picture.
        {320, 200, 0, 0, 0, {0, 0, 1, 1, 1, 1}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + " in " +
                     std::to_string(c.areaWidth) + "x" + std::to_string(c.areaHeight));
        DisplayLayout got =
            ComputeDisplayLayout(c.sourceWidth, c.sourceHeight, c.areaWidth, c.areaHeight, c.maxTexture, c.maxTexture);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.scaleX, c.expected.scaleX);
        EXPECT_EQ(got.scaleY, c.expected.scaleY);
    }
}

TEST(DisplayLayout, BothScreensShowAtFourByThree) {
    // 320x200 at pixel aspect 5:6 and 720x400 at 20:27 are both 4:3.
    for (auto [w, h] : {std::pair{320, 200}, std::pair{720, 400}}) {
        DisplayLayout layout = ComputeDisplayLayout(w, h, 1600, 1200);
        EXPECT_EQ(layout.width * 3, layout.height * 4);
        EXPECT_GE(w * layout.scaleX, layout.width);
        EXPECT_GE(h * layout.scaleY, layout.height);
        EXPECT_LT(w * (layout.scaleX - 1), layout.width);
        EXPECT_LT(h * (layout.scaleY - 1), layout.height);
    }
}

TEST(WindowSize, LargestWholeMultipleThatFitsElseComfortableElseTheLargestFourByThree) {
    struct Case {
        int usableWidth, usableHeight;
        WindowSize expected;
    };
    const std::vector<Case> cases = {
        // Whole multiples of 640x480, the title bar's 48 rows kept free.
        {1280, 1024, {1280, 960}}, {1920, 1080, {1280, 960}}, {1920, 1008, {1280, 960}},
        {1920, 1007, {960, 720}},  {2560, 1440, {1280, 960}}, {3840, 2160, {2560, 1920}},
        {1279, 1024, {960, 720}},  {8000, 8000, {3840, 2880}},
        // Twice does not fit: 960x720 where it does, else the largest 4:3.
        {1024, 768, {960, 720}},   {800, 600, {736, 552}},    {640, 480, {576, 432}},
        {1280, 700, {868, 651}},   {200, 100, {320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight));
        WindowSize got = ChooseWindowSize(c.usableWidth, c.usableHeight);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

class ShownScreenTest : public ::testing::Test {
protected:
    void TextMode() {
        vga.ApplyMode(0x03, true);
        bda.SetByte(bda::kCursorStartLine, 0x06);
        bda.SetByte(bda::kCursorEndLine, 0x07);
    }
    void HideCursor() { bda.SetByte(bda::kCursorStartLine, 0x20); }

    Vga vga;
    BiosDataArea bda;
    ShownScreen shown;
};

TEST_F(ShownScreenTest, NothingRecordedDiffers) {
    EXPECT_TRUE(shown.Differs(vga, bda));
    shown.Record(vga, bda);
    EXPECT_FALSE(shown.Differs(vga, bda));
    shown.Forget();
    EXPECT_TRUE(shown.Differs(vga, bda));
}

TEST_F(ShownScreenTest, EachPartOfThePictureCounts) {
    struct Change {
        std::string what;
        void (*apply)(Vga&, BiosDataArea&);
    };
    const std::vector<Change> changes = {
        {"last pixel", [](Vga& v, BiosDataArea&) { v.graphicsMemory()[319 + 199 * 320] = 9; }},
        {"first pixel", [](Vga& v, BiosDataArea&) { v.graphicsMemory()[0] = 1; }},
        {"last DAC byte", [](Vga& v, BiosDataArea&) { v.StoreDacEntry(255, 1, 2, 3); }},
        {"mode", [](Vga& v, BiosDataArea&) { v.ApplyMode(0x03, false); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        vga.ApplyMode(0x13, true);
        shown.Record(vga, bda);
        change.apply(vga, bda);
        EXPECT_TRUE(shown.Differs(vga, bda));
    }
    // Memory past the visible 64,000 bytes is not shown.
    vga.ApplyMode(0x13, true);
    shown.Record(vga, bda);
    vga.graphicsMemory()[64000] = 7;
    EXPECT_FALSE(shown.Differs(vga, bda));
    // Nothing blinks in mode 13h.
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 5), -1);
}

TEST_F(ShownScreenTest, TextPageCursorAndShapeCount) {
    TextMode();
    shown.Record(vga, bda);
    vga.textMemory()[kTextPageBytes - 1] = 0x1F;
    EXPECT_TRUE(shown.Differs(vga, bda));
    shown.Record(vga, bda);
    vga.textMemory()[kTextPageBytes] = 'x';   // beyond page 0
    EXPECT_FALSE(shown.Differs(vga, bda));
    bda.SetByte(bda::kCursorPosPage0, 4);
    EXPECT_TRUE(shown.Differs(vga, bda));
    shown.Record(vga, bda);
    bda.SetByte(bda::kCursorEndLine, 0x03);
    EXPECT_TRUE(shown.Differs(vga, bda));
}

TEST_F(ShownScreenTest, AVisibleCursorBlinksEveryEightFrames) {
    TextMode();
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 0), kCursorBlinkFrames);
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, kCursorBlinkFrames - 1), kCursorBlinkFrames);
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 13), 2 * kCursorBlinkFrames);
}

TEST_F(ShownScreenTest, AHiddenCursorOrOneOffTheScreenDoesNotBlink) {
    TextMode();
    HideCursor();
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 0), -1);
    TextMode();
    bda.SetByte(bda::kCursorPosPage0 + 1, kTextRows);
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 0), -1);
}

TEST_F(ShownScreenTest, BlinkingCharactersChangeEverySixteenFrames) {
    TextMode();
    HideCursor();
    vga.textMemory()[2 * 1000 + 1] = 0x8E;
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, 3), kCharBlinkFrames);
    EXPECT_EQ(ShownScreen::NextBlinkFrame(vga, bda, kCharBlinkFrames), 2 * kCharBlinkFrames);
}

}  // namespace
}  // namespace pc
