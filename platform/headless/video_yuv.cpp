#include "video_yuv.h"

#include <cstddef>

namespace pc {

namespace {

// BT.601 in 16-bit fixed point, scaled to 219 (luma) and 224 (chroma) steps.
constexpr int kYr = 16829, kYg = 33039, kYb = 6416;
constexpr int kCbR = -9714, kCbG = -19070, kCbB = 28784;
constexpr int kCrR = 28784, kCrG = -24103, kCrB = -4681;

constexpr int Red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
constexpr int Green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
constexpr int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

constexpr uint8_t Luma(uint32_t p) {
    return static_cast<uint8_t>((kYr * Red(p) + kYg * Green(p) + kYb * Blue(p) + (16 << 16) + (1 << 15)) >> 16);
}

// From sums of four samples: two more bits of scale.
constexpr uint8_t Chroma(int r, int g, int b, int kr, int kg, int kb) {
    return static_cast<uint8_t>((kr * r + kg * g + kb * b + (128 << 18) + (1 << 17)) >> 18);
}

}  // namespace

void CanvasToYuv420(const uint32_t* pixels, int width, int height, const Yuv420Planes& out) {
    for (int y = 0; y < height; y += 2) {
        const uint32_t* top = pixels + static_cast<std::ptrdiff_t>(y) * width;
        const uint32_t* bottom = top + width;
        uint8_t* lumaTop = out.y + static_cast<std::ptrdiff_t>(y) * out.yStride;
        uint8_t* lumaBottom = lumaTop + out.yStride;
        uint8_t* cb = out.cb + static_cast<std::ptrdiff_t>(y / 2) * out.cbStride;
        uint8_t* cr = out.cr + static_cast<std::ptrdiff_t>(y / 2) * out.crStride;
        uint32_t solid = ~0u;   // the colour of the last 2x2 block found all one colour
        uint8_t solidY = 0, solidCb = 0, solidCr = 0;
        for (int x = 0; x < width; x += 2) {
            const uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
            if (a == b && a == c && a == d) {
                if (a != solid) {
                    solid = a;
                    solidY = Luma(a);
                    solidCb = Chroma(4 * Red(a), 4 * Green(a), 4 * Blue(a), kCbR, kCbG, kCbB);
                    solidCr = Chroma(4 * Red(a), 4 * Green(a), 4 * Blue(a), kCrR, kCrG, kCrB);
                }
                lumaTop[x] = lumaTop[x + 1] = lumaBottom[x] = lumaBottom[x + 1] = solidY;
                cb[x / 2] = solidCb;
                cr[x / 2] = solidCr;
                continue;
            }
            lumaTop[x] = Luma(a);
            lumaTop[x + 1] = Luma(b);
            lumaBottom[x] = Luma(c);
            lumaBottom[x + 1] = Luma(d);
            const int r = Red(a) + Red(b) + Red(c) + Red(d);
            const int g = Green(a) + Green(b) + Green(c) + Green(d);
            const int bl = Blue(a) + Blue(b) + Blue(c) + Blue(d);
            cb[x / 2] = Chroma(r, g, bl, kCbR, kCbG, kCbB);
            cr[x / 2] = Chroma(r, g, bl, kCrR, kCrG, kCrB);
        }
    }
}

}  // namespace pc
