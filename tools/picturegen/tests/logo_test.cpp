#include "logo.h"

#include <gtest/gtest.h>

#include "palette.h"

namespace picturegen {
namespace {

// Ramps at fixed indices: green 1-24 for the face and rim, grey 30-37 for the extrusion and shadow, yellow 40-49
// for the glint, and the glint's white core at 60.
struct TestRamps {
    Ramp green{1, 24, {{0, {0, 5, 0}}, {1, {0, 63, 30}}}};
    Ramp grey{30, 8, {{0, {2, 2, 2}}, {1, {20, 20, 20}}}};
    Ramp yellow{40, 10, {{0, {40, 20, 0}}, {1, {63, 60, 24}}}};
};
constexpr std::uint8_t kWhite = 60;

LogoStyle Style(const TestRamps& ramps, bool glint) {
    return {.letterforms = Letterforms::kRounded, .face = &ramps.green, .faceCurve = {{0, 1.0}, {1, 0.5}},
            .rim = &ramps.green, .extrusion = &ramps.grey, .shadow = &ramps.grey,
            .specular = glint ? &ramps.yellow : nullptr, .specularCore = glint ? kWhite : 0};
}

TEST(LogoGlint, ClimbsToTheCoreColourOnTheEdgesFacingTheLight) {
    const TestRamps ramps;
    Canvas canvas;
    const DrawnLogo logo = DrawLogo(canvas, "DATE", 20, 20, Style(ramps, true));
    int cores = 0, yellows = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const int index = canvas.At(x, y);
            if (index != kWhite && index != ramps.yellow.Brightest()) continue;
            (index == kWhite ? cores : yellows) += 1;
            // Every glint element lies on the face's outer row, open to the upper left.
            EXPECT_TRUE(logo.face.At(x, y)) << x << "," << y;
            EXPECT_TRUE(!logo.face.At(x, y - 1) || !logo.face.At(x - 1, y) || !logo.face.At(x - 1, y - 1))
                << x << "," << y;
            // And in the left half of its letter.
            for (const LetterBox& box : logo.letters) {
                if (x >= box.left && x < box.right) {
                    EXPECT_LT(x - box.left, (box.right - box.left) / 2) << box.letter;
                }
            }
        }
    }
    EXPECT_GE(cores, 4) << "a white core on each letter";
    EXPECT_GT(yellows, cores) << "the glint widens out round its core";
}

TEST(LogoGlint, NoGlintColoursWithoutASpecular) {
    const TestRamps ramps;
    Canvas canvas;
    DrawLogo(canvas, "DATE", 20, 20, Style(ramps, false));
    for (std::uint8_t index : canvas.Cells()) {
        EXPECT_FALSE(index == kWhite || (index >= ramps.yellow.First() && index <= ramps.yellow.Last()));
    }
}

}  // namespace
}  // namespace picturegen
