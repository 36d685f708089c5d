#include "sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display_layout.h"
#include "presentation_choice.h"

namespace pc {
namespace {

std::vector<uint32_t> Noise(int width, int height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return pixels;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The definition: the source enlarged by whole factors (nearest), sampled
// at each output pixel's centre with a linear filter, in floating point.
double Expected(const std::vector<uint32_t>& source, int width, int height, const DisplayLayout& layout, int x,
                int y, int shift) {
    auto axis = [](int o, int size, int factor, int out, int& a, int& b, double& f) {
        const int enlarged = size * factor;
        const double place = (o + 0.5) * enlarged / out - 0.5;
        const int below = static_cast<int>(std::floor(place));
        f = place - below;
        a = std::clamp(below, 0, enlarged - 1) / factor;
        b = std::clamp(below + 1, 0, enlarged - 1) / factor;
    };
    int x0, x1, y0, y1;
    double fx, fy;
    axis(x, width, layout.scaleX, layout.width, x0, x1, fx);
    axis(y, height, layout.scaleY, layout.height, y0, y1, fy);
    auto at = [&](int sx, int sy) { return Channel(source[static_cast<size_t>(sy) * width + sx], shift); };
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

struct Size {
    int sourceWidth, sourceHeight, areaWidth, areaHeight;
};

std::string Name(const Size& s) {
    return std::to_string(s.sourceWidth) + "x" + std::to_string(s.sourceHeight) + " in " +
           std::to_string(s.areaWidth) + "x" + std::to_string(s.areaHeight);
}

const std::vector<Size> kSizes = {
    {320, 200, 960, 720},    // mode 13h in the first window
    {720, 400, 960, 720},    // text mode in it
    {320, 200, 1440, 1080},  // mode 13h on a full HD desktop
    {720, 400, 1001, 700},   // an odd window
    {320, 200, 320, 240},    // no enlargement across at all
    {40, 25, 123, 77},
    {720, 400, 320, 240},    // text mode in the smallest window: fewer rows than the screen
};

TEST(SharpScaler, EachOutputPixelIsTheLinearSampleOfTheWholeFactorEnlargement) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(Name(s));
        const DisplayLayout layout = ComputeDisplayLayout(s.sourceWidth, s.sourceHeight, s.areaWidth, s.areaHeight);
        const std::vector<uint32_t> source = Noise(s.sourceWidth, s.sourceHeight, 7);
        SharpScaler scaler;
        scaler.Configure(s.sourceWidth, s.sourceHeight, layout);
        std::vector<uint32_t> out(static_cast<size_t>(layout.width) * layout.height, 0xFFFFFFFFu);
        scaler.Scale(source.data(), {0, 0, layout.width, layout.height}, out.data(), layout.width);
        int worst = 0;
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                const uint32_t got = out[static_cast<size_t>(y) * layout.width + x];
                ASSERT_EQ(got >> 24, 0u) << x << "," << y;
                for (int shift : {0, 8, 16}) {
                    const double want = Expected(source, s.sourceWidth, s.sourceHeight, layout, x, y, shift);
                    worst = std::max(worst, static_cast<int>(std::ceil(std::abs(Channel(got, shift) - want))));
                }
            }
        // Weights in 256ths and a rounding in each direction.
        EXPECT_LE(worst, 2);
    }
}

TEST(SharpScaler, AColourFillingTheScreenStaysExactlyThatColour) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(Name(s));
        const DisplayLayout layout = ComputeDisplayLayout(s.sourceWidth, s.sourceHeight, s.areaWidth, s.areaHeight);
        const std::vector<uint32_t> source(static_cast<size_t>(s.sourceWidth) * s.sourceHeight, 0x00FF7F01u);
        SharpScaler scaler;
        scaler.Configure(s.sourceWidth, s.sourceHeight, layout);
        std::vector<uint32_t> out(static_cast<size_t>(layout.width) * layout.height, 0);
        scaler.Scale(source.data(), {0, 0, layout.width, layout.height}, out.data(), layout.width);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0x00FF7F01u), static_cast<long>(out.size()));
    }
}

// What a window shows after a change that only the changed part was redone
// for must be what redoing the whole picture shows.
TEST(SharpScaler, RedoingTheChangedPartGivesTheWholePictureAnew) {
    struct Change {
        const char* what;
        PixelRect rect;
    };
    const std::vector<Change> changes = {
        {"one pixel", {101, 57, 1, 1}},        {"a text cell", {9 * 30, 16 * 10, 9, 16}},
        {"the top row", {0, 0, 320, 1}},       {"the last column", {319, 0, 1, 200}},
        {"the last pixel", {319, 199, 1, 1}},  {"the first pixel", {0, 0, 1, 1}},
    };
    for (const Size& s : {kSizes[0], kSizes[1], kSizes[3], kSizes[6]}) {
        const DisplayLayout layout = ComputeDisplayLayout(s.sourceWidth, s.sourceHeight, s.areaWidth, s.areaHeight);
        SharpScaler scaler;
        scaler.Configure(s.sourceWidth, s.sourceHeight, layout);
        const PixelRect whole{0, 0, layout.width, layout.height};
        for (const Change& change : changes) {
            SCOPED_TRACE(Name(s) + ", " + change.what);
            // In a picture with a margin around it, as in a window with bars.
            const int pitch = layout.width + 5;
            std::vector<uint32_t> before = Noise(s.sourceWidth, s.sourceHeight, 3);
            std::vector<uint32_t> after = before;
            const std::vector<uint32_t> fresh = Noise(s.sourceWidth, s.sourceHeight, 11);
            for (int y = change.rect.y; y < change.rect.y + change.rect.height; ++y)
                for (int x = change.rect.x; x < change.rect.x + change.rect.width; ++x)
                    after[static_cast<size_t>(y) * s.sourceWidth + x] = fresh[static_cast<size_t>(y) * s.sourceWidth + x];
            ASSERT_EQ(ChangedArea(before.data(), after.data(), s.sourceWidth, s.sourceHeight).width, change.rect.width);

            std::vector<uint32_t> partly(static_cast<size_t>(pitch) * layout.height, 0xABCDEFu);
            std::vector<uint32_t> wholly = partly;
            scaler.Scale(before.data(), whole, partly.data(), pitch);
            const PixelRect area = scaler.OutputOf(change.rect);
            scaler.Scale(after.data(), area, partly.data(), pitch);
            scaler.Scale(after.data(), whole, wholly.data(), pitch);
            EXPECT_EQ(partly, wholly);
            // Only the neighbourhood of the change is redone.
            EXPECT_LE(area.width, change.rect.width * layout.width / s.sourceWidth + 4);
            EXPECT_LE(area.height, change.rect.height * layout.height / s.sourceHeight + 4);
        }
    }
}

TEST(ChangedArea, TheSmallestRectangleAroundTheDifferences) {
    constexpr int kWidth = 20, kHeight = 10;
    struct Case {
        std::vector<std::pair<int, int>> changed;
        PixelRect expected;
    };
    const std::vector<Case> cases = {
        {{}, {0, 0, 0, 0}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{19, 9}}, {19, 9, 1, 1}},
        {{{5, 2}, {7, 6}}, {5, 2, 3, 5}},
        {{{12, 1}, {3, 8}}, {3, 1, 10, 8}},
        {{{0, 4}, {19, 4}}, {0, 4, 20, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> before(kWidth * kHeight, 0x101010u);
        std::vector<uint32_t> after = before;
        for (auto [x, y] : c.changed) after[static_cast<size_t>(y) * kWidth + x] = 0x101011u;
        const PixelRect got = ChangedArea(before.data(), after.data(), kWidth, kHeight);
        SCOPED_TRACE(std::to_string(c.changed.size()) + " changed");
        EXPECT_EQ(got.Empty(), c.expected.Empty());
        if (c.expected.Empty()) continue;
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

TEST(ChangedBands, EachBandsOwnRectangleInTheWholePicture) {
    constexpr int kWidth = 20, kHeight = 10, kBand = 4;   // bands of rows 0-3, 4-7 and 8-9
    struct Case {
        std::vector<std::pair<int, int>> changed;
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {{}, {{}, {}, {}}},
        {{{3, 1}, {10, 2}}, {{3, 1, 8, 2}, {}, {}}},
        // A change on each side of a band's edge is two rectangles, not one.
        {{{2, 3}, {15, 4}}, {{2, 3, 1, 1}, {15, 4, 1, 1}, {}}},
        {{{0, 0}, {19, 9}}, {{0, 0, 1, 1}, {}, {19, 9, 1, 1}}},
        {{{5, 8}, {6, 9}}, {{}, {}, {5, 8, 2, 2}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> before(kWidth * kHeight, 0);
        std::vector<uint32_t> after = before;
        for (auto [x, y] : c.changed) after[static_cast<size_t>(y) * kWidth + x] = 0x3F0000u;
        const std::vector<PixelRect> got = ChangedBands(before.data(), after.data(), kWidth, kHeight, kBand);
        SCOPED_TRACE(std::to_string(c.changed.size()) + " changed");
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].Empty(), c.expected[i].Empty());
            if (c.expected[i].Empty()) continue;
            EXPECT_EQ(got[i].x, c.expected[i].x);
            EXPECT_EQ(got[i].y, c.expected[i].y);
            EXPECT_EQ(got[i].width, c.expected[i].width);
            EXPECT_EQ(got[i].height, c.expected[i].height);
        }
    }
}

TEST(JoinBands, NeighboursJoinWhereLittleIsAddedAndNeverAcrossAnUnchangedBand) {
    struct Case {
        const char* what;
        std::vector<PixelRect> bands, expected;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {{}, {}}, {}},
        {"a whole picture", {{0, 0, 320, 16}, {0, 16, 320, 16}, {0, 32, 320, 8}}, {{0, 0, 320, 40}}},
        {"an unchanged band between", {{0, 0, 320, 16}, {}, {0, 32, 320, 16}}, {{0, 0, 320, 16}, {0, 32, 320, 16}}},
        {"far apart across", {{0, 0, 10, 16}, {300, 16, 10, 16}}, {{0, 0, 10, 16}, {300, 16, 10, 16}}},
        {"a little wider below", {{10, 0, 100, 16}, {10, 16, 110, 16}}, {{10, 0, 110, 32}}},
        {"one part of a band", {{}, {5, 20, 9, 4}, {}}, {{5, 20, 9, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PixelRect> got = JoinBands(c.bands);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.expected[i].x) << i;
            EXPECT_EQ(got[i].y, c.expected[i].y) << i;
            EXPECT_EQ(got[i].width, c.expected[i].width) << i;
            EXPECT_EQ(got[i].height, c.expected[i].height) << i;
        }
    }
}

// A fade of text on black, redone in joined bands as the window redoes it:
// blocks of colour brighten, the black between them stays; the parts
// together must give what redoing the whole picture gives.
TEST(ChangedBands, RedoingEachBandsPartGivesTheWholePictureAnew) {
    for (const Size& s : {kSizes[0], kSizes[1], kSizes[3], kSizes[6]}) {
        SCOPED_TRACE(Name(s));
        const DisplayLayout layout = ComputeDisplayLayout(s.sourceWidth, s.sourceHeight, s.areaWidth, s.areaHeight);
        SharpScaler scaler;
        scaler.Configure(s.sourceWidth, s.sourceHeight, layout);
        auto picture = [&](uint32_t colour) {
            std::vector<uint32_t> pixels(static_cast<size_t>(s.sourceWidth) * s.sourceHeight, 0);
            for (int y = 0; y < s.sourceHeight; ++y)
                for (int x = 0; x < s.sourceWidth; ++x)
                    if ((y / 16) % 3 != 1 && (x / 9 + y / 16) % 4 == 0 && x % 9 < 7)
                        pixels[static_cast<size_t>(y) * s.sourceWidth + x] = colour * (1 + (x + y) % 3);
            return pixels;
        };
        const std::vector<uint32_t> before = picture(0x010203u), after = picture(0x040506u);
        const PixelRect whole{0, 0, layout.width, layout.height};
        std::vector<uint32_t> partly(static_cast<size_t>(layout.width) * layout.height, 0xABCDEFu);
        std::vector<uint32_t> wholly = partly;
        scaler.Scale(before.data(), whole, partly.data(), layout.width);
        int skippedBands = 0;
        const std::vector<PixelRect> bands =
            ChangedBands(before.data(), after.data(), s.sourceWidth, s.sourceHeight, 16);
        for (const PixelRect& band : bands) skippedBands += band.Empty();
        for (const PixelRect& part : JoinBands(bands))
            scaler.Scale(after.data(), scaler.OutputOf(part), partly.data(), layout.width);
        scaler.Scale(after.data(), whole, wholly.data(), layout.width);
        EXPECT_EQ(partly, wholly);
        EXPECT_GT(skippedBands, 0);
    }
}

TEST(PresentationPath, NamesAndTheRenderDriverInTheEnvironment) {
    PresentationPath path = PresentationPath::Accelerated;
    EXPECT_TRUE(ParsePresentationPath("auto", path));
    EXPECT_EQ(path, PresentationPath::Automatic);
    EXPECT_TRUE(ParsePresentationPath("software", path));
    EXPECT_EQ(path, PresentationPath::Software);
    EXPECT_TRUE(ParsePresentationPath("accelerated", path));
    EXPECT_EQ(path, PresentationPath::Accelerated);
    EXPECT_FALSE(ParsePresentationPath("opengl", path));
    EXPECT_FALSE(ParsePresentationPath("", path));
    EXPECT_EQ(path, PresentationPath::Accelerated);

    const char* saved = std::getenv("SDL_RENDER_DRIVER");
    const std::string savedValue = saved ? saved : "";
    struct Case {
        const char* driver;   // nullptr: not set
        PresentationPath requested, expected;
    };
    const std::vector<Case> cases = {
        {nullptr, PresentationPath::Automatic, PresentationPath::Automatic},
        {"", PresentationPath::Automatic, PresentationPath::Automatic},
        {"software", PresentationPath::Automatic, PresentationPath::Software},
        {"SOFTWARE", PresentationPath::Automatic, PresentationPath::Software},
        {"opengl", PresentationPath::Automatic, PresentationPath::Accelerated},
        {"opengles2", PresentationPath::Automatic, PresentationPath::Accelerated},
        // A path asked for outright goes before the environment.
        {"software", PresentationPath::Accelerated, PresentationPath::Accelerated},
        {"opengl", PresentationPath::Software, PresentationPath::Software},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "(unset)");
        if (c.driver) setenv("SDL_RENDER_DRIVER", c.driver, 1);
        else unsetenv("SDL_RENDER_DRIVER");
        EXPECT_EQ(PathFromEnvironment(c.requested), c.expected);
    }
    if (saved) setenv("SDL_RENDER_DRIVER", savedValue.c_str(), 1);
    else unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
}  // namespace pc
