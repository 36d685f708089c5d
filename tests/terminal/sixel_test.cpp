// The picture as sixel: the image a small terminal decodes must have the
// frame's pixels at the chosen scale and the DAC's colours in percent; the
// painter sends an image only when the frame or the colours changed.
#include <gtest/gtest.h>

#include "case_names.h"
#include "dac_levels.h"
#include "sixel_decoder.h"
#include "sixel_encoder.h"
#include "sixel_painter.h"
#include "vga.h"

namespace {

using testing_support::DecodeSixel;
using testing_support::PrintTo;
using testing_support::SixelPicture;

// A frame with shapes that cross the six-row bands at odd places, a single
// pixel, long runs and a column of every colour.
std::vector<uint8_t> PatternFrame() {
    // At scale 1 a band starts at row 102, so the strip of all 256 colours in rows 100 to 103 is
    // split between two bands. The corner gets 255 only where the 7 by 5 blocks left it free.
    std::vector<uint8_t> frame(320 * 200, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t& pixel = frame[static_cast<size_t>(y) * 320 + x];
            if (x < 256 && y >= 100 && y < 104) pixel = static_cast<uint8_t>(x);
            else if ((x / 7 + y / 5) % 3 == 0) pixel = static_cast<uint8_t>(17 + y % 4);
            else if (x > 300 && y > 190) pixel = 255;
        }
    }
    // These overwrite the pattern, so they come after the loops. At scale 1, row 5 is the lowest
    // of the first band, and row 199 the second and last picture row of the final band, which
    // starts at 198.
    frame[5 * 320 + 7] = 200;
    frame[199 * 320 + 319] = 42;
    return frame;
}

// A failed size check leaves the helper before any pixel is read, since the frame index relies on
// the sizes. At scale 3, output (8,5) comes from source (2,1). A pixel never drawn is -1 and
// counts as wrong.
void ExpectShowsFrame(const SixelPicture& picture, const std::vector<uint8_t>& frame, int scale) {
    ASSERT_EQ(picture.width, 320 * scale);
    ASSERT_EQ(picture.height, 200 * scale);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != frame[static_cast<size_t>(y / scale) * 320 + x / scale]) ++wrong;
    EXPECT_EQ(wrong, 0);
}

class Scales : public testing::TestWithParam<int> {};

TEST_P(Scales, TheImageHasTheFramesPixels) {
    const int scale = GetParam();
    const std::vector<uint8_t> frame = PatternFrame();
    pc::DacBytes dac{};
    const std::string image = pc::SixelImage(pc::SixelColours(dac), pc::SixelPixels(frame.data(), scale), scale);
    const std::optional<SixelPicture> picture = DecodeSixel(image);
    ASSERT_TRUE(picture);
    ExpectShowsFrame(*picture, frame, scale);
}

INSTANTIATE_TEST_SUITE_P(Factors, Scales, testing::Values(1, 2, 3, 4));

TEST(SixelEncoder, RunsAreCountedNotRepeated) {
    const std::vector<uint8_t> flat(320 * 200, 9);
    const std::string pixels = pc::SixelPixels(flat.data(), 2);
    // Per band: the colour and one run across the width.
    EXPECT_NE(pixels.find("#9!640~"), std::string::npos);
    // At scale 2 the 400 rows make 66 full bands and one of four rows, so 67. Colour and run take
    // seven characters, which leaves five a band for the rest.
    EXPECT_LT(pixels.size(), 67u * 12u);
}

TEST(SixelEncoder, ColoursAreTheDacsInPercentThroughTheDisplayLevel) {
    pc::DacBytes dac{};
    // Over 256 entries each component takes every level four times. The shift of 21 makes swapped
    // components show: entry 50 gets 50, 7 and 28.
    for (int entry = 0; entry < 256; ++entry)
        for (int component = 0; component < 3; ++component)
            dac[static_cast<size_t>(entry) * 3 + component] = static_cast<uint8_t>((entry + component * 21) % 64);
    const std::optional<SixelPicture> picture =
        DecodeSixel(pc::SixelImage(pc::SixelColours(dac), pc::SixelPixels(std::vector<uint8_t>(64000).data(), 1), 1));
    ASSERT_TRUE(picture);
    for (int entry = 0; entry < 256; ++entry) {
        for (int component = 0; component < 3; ++component) {
            const int level = pc::Dac6To8(dac[static_cast<size_t>(entry) * 3 + component]);
            // The nearest percent to the level the window shows.
            const int percent = picture->colours[entry][component];
            // Both sides are multiplied out, so one percent counts 255 and the bound of 128 is
            // just over half a percent. For level 85, 33 percent is off by 85 and passes, 34 is
            // off by 170. An undefined register holds -1 and is off by at least 255.
            EXPECT_LE(std::abs(percent * 255 - level * 100), 255 / 2 + 1) << entry << "/" << component;
        }
    }
    EXPECT_EQ(pc::SixelPercent(0), 0);
    EXPECT_EQ(pc::SixelPercent(63), 100);
    EXPECT_EQ(pc::SixelPercent(21), 33);   // level 85
    EXPECT_EQ(pc::SixelPercent(42), 67);   // level 170
}

struct ScaleCase {
    const char* name;
    int cellWidth, cellHeight, rows;
    int scale;
    int maxWidth = 0, maxHeight = 0;
};

class ScaleFor : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleFor, IsTheLargestWholeFactorThatFits) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(pc::SixelPainter::ScaleFor(c.cellWidth, c.cellHeight, c.rows, c.maxWidth, c.maxHeight), c.scale);
}

// The factors follow from 80 by 25 cells over 320 by 200, the smaller ratio rounded down: 10x20
// cells give 800x500, 2.5 both ways, so 2. With 8x16 cells factor 2 is 25 rows high, yet is
// expected at 27 rows and not at 26. The limit of 1000 turns 4 into 3, as 1280 is too wide and 960
// is not.
INSTANTIATE_TEST_SUITE_P(
    Cells, ScaleFor,
    testing::Values(ScaleCase{"UnknownIsTwo", 0, 0, 0, 2}, ScaleCase{"Vga9x16", 9, 16, 0, 2},
                    ScaleCase{"Narrow8x16", 8, 16, 0, 2}, ScaleCase{"Wide10x20", 10, 20, 0, 2},
                    ScaleCase{"Big12x24", 12, 24, 0, 3}, ScaleCase{"HiDpi16x32", 16, 32, 0, 4},
                    ScaleCase{"TallCellsWidthDecides", 8, 40, 0, 2}, ScaleCase{"Tiny4x8", 4, 8, 0, 1},
                    ScaleCase{"SmallerThanThePictureIsOne", 3, 6, 0, 1},
                    ScaleCase{"ExactlyTwentyFiveRowsWouldScroll", 8, 16, 25, 1},
                    ScaleCase{"TallerWindowKeepsTwo", 8, 16, 30, 2},
                    ScaleCase{"TwentySixRowsStillScrolls", 8, 16, 26, 1},
                    ScaleCase{"TwentySevenRowsFit", 8, 16, 27, 2},
                    ScaleCase{"LargestImageLimits", 16, 32, 0, 3, 1000, 1000},
                    ScaleCase{"LargestImageLimitsTheDefault", 0, 0, 0, 1, 600, 400},
                    ScaleCase{"LargestImageAboveTheFit", 9, 16, 0, 2, 4096, 4096},
                    ScaleCase{"HugeCellsStopAtEight", 400, 800, 0, 8},
                    ScaleCase{"CellsBeyondAnyScreenAreUnknown", 2'000'000'000, 2'000'000'000, 0, 2}),
    testing_support::CaseName());

TEST(SixelPainter, SendsOnlyWhenTheFrameOrItsColoursChange) {
    pc::Vga vga;
    pc::SixelPainter painter(2);
    EXPECT_FALSE(painter.Differs(vga));
    EXPECT_EQ(painter.Image(vga), "");   // text mode: no picture
    vga.ApplyMode(0x13, true);
    // Offset 321 is source pixel (1,1), which at scale 2 covers output columns and rows 2 and 3;
    // the check at (2,2) below reads it.
    vga.graphicsMemory()[321] = 5;
    ASSERT_TRUE(painter.Differs(vga));
    const std::string first = painter.Image(vga);
    EXPECT_TRUE(first.starts_with("\x1b[1;1H\x1bP"));   // at the top left
    EXPECT_TRUE(painter.Shown());
    EXPECT_FALSE(painter.Differs(vga));
    EXPECT_EQ(painter.Image(vga), "");

    vga.StoreDacEntry(5, 63, 0, 0);   // a fade step: same pixels, new colours
    const std::string faded = painter.Image(vga);
    const std::optional<SixelPicture> picture = DecodeSixel(faded);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->At(2, 2), 5);
    EXPECT_EQ(picture->colours[5], (std::array<int, 3>{100, 0, 0}));
    // In a colour definition a semicolon follows the register number, so `#0!` skips the
    // definitions, which do differ, and finds the first counted run of colour 0.
    EXPECT_EQ(faded.substr(faded.find("#0!")), first.substr(first.find("#0!")));   // the same pixel data

    vga.graphicsMemory()[0] = 7;
    const std::optional<SixelPicture> drawn = DecodeSixel(painter.Image(vga));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->At(0, 0), 7);
    EXPECT_EQ(drawn->At(1, 1), 7);

    painter.Forget();   // the screen was cleared: the same picture is sent again
    EXPECT_TRUE(painter.Differs(vga));
    EXPECT_NE(painter.Image(vga), "");
}

}  // namespace
