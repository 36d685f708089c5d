// The shared file's picture conversion: BT.601 limited-range values for
// known colours, each chroma sample from its own 2x2 block, and the planes'
// strides kept to.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "video_yuv.h"

namespace {

struct Planes {
    Planes(int width, int height, int pad)
        : yStride(width + pad), cStride(width / 2 + pad),
          y(static_cast<size_t>(yStride) * height, 0xEE), cb(static_cast<size_t>(cStride) * height / 2, 0xEE),
          cr(cb) {}
    pc::Yuv420Planes View() { return {y.data(), yStride, cb.data(), cStride, cr.data(), cStride}; }
    int yStride, cStride;
    std::vector<uint8_t> y, cb, cr;
};

struct Colour {
    uint32_t rgb;
    int y, cb, cr;
};

TEST(CanvasToYuv420, KnownColoursGetTheirBt601Values) {
    const Colour colours[] = {
        {0xFFFFFF, 235, 128, 128}, {0x000000, 16, 128, 128}, {0xFF0000, 81, 90, 240},
        {0x00FF00, 145, 54, 34},   {0x0000FF, 41, 240, 110}, {0xAAAAAA, 162, 128, 128},
        {0x5555FF, 106, 203, 116},
    };
    for (const Colour& colour : colours) {
        const std::vector<uint32_t> canvas(4, colour.rgb);
        Planes planes(2, 2, 0);
        pc::CanvasToYuv420(canvas.data(), 2, 2, planes.View());
        for (uint8_t luma : planes.y) EXPECT_EQ(luma, colour.y) << std::hex << colour.rgb;
        EXPECT_EQ(planes.cb[0], colour.cb) << std::hex << colour.rgb;
        EXPECT_EQ(planes.cr[0], colour.cr) << std::hex << colour.rgb;
    }
}

TEST(CanvasToYuv420, EachChromaSampleAveragesItsOwnBlockAndStridesAreKept) {
    // 6x4: blocks (red, blue / red, blue), then solid white, then black over
    // green; below them, blocks of one colour each.
    const uint32_t R = 0xFF0000, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000, G = 0x00FF00;
    const std::vector<uint32_t> canvas = {
        R, B, W, W, K, K,   //
        R, B, W, W, G, G,   //
        G, G, K, K, B, B,   //
        G, G, K, K, B, B,
    };
    Planes planes(6, 4, 3);
    pc::CanvasToYuv420(canvas.data(), 6, 4, planes.View());

    const int lumaRow0[] = {81, 41, 235, 235, 16, 16};
    const int lumaRow1[] = {81, 41, 235, 235, 145, 145};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(planes.y[x], lumaRow0[x]) << x;
        EXPECT_EQ(planes.y[planes.yStride + x], lumaRow1[x]) << x;
        EXPECT_EQ(planes.y[2 * planes.yStride + x], x < 2 ? 145 : x < 4 ? 16 : 41) << x;
    }
    // Red and blue half and half: (127.5, 0, 127.5). Black and green: (0, 127.5, 0).
    const int cb[2][3] = {{165, 128, 91}, {54, 128, 240}};
    const int cr[2][3] = {{175, 128, 81}, {34, 128, 110}};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(planes.cb[row * planes.cStride + x], cb[row][x]) << row << "," << x;
            EXPECT_EQ(planes.cr[row * planes.cStride + x], cr[row][x]) << row << "," << x;
        }
    // Nothing written past each row's width.
    for (int row = 0; row < 4; ++row)
        for (int x = 6; x < planes.yStride; ++x) EXPECT_EQ(planes.y[row * planes.yStride + x], 0xEE);
    for (int row = 0; row < 2; ++row)
        for (int x = 3; x < planes.cStride; ++x) {
            EXPECT_EQ(planes.cb[row * planes.cStride + x], 0xEE);
            EXPECT_EQ(planes.cr[row * planes.cStride + x], 0xEE);
        }
}

}  // namespace
