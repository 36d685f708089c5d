// The canvas in the shared file's picture format: 4:2:0 YCbCr, BT.601
// limited range (what the stream is tagged as), each chroma sample from the
// average of its 2x2 block. Written out here because the general scaler,
// asked to round exactly, took about an eighth of a capture's time.
#pragma once

#include <cstdint>

namespace pc {

struct Yuv420Planes {
    uint8_t* y;
    int yStride;
    uint8_t* cb;
    int cbStride;
    uint8_t* cr;
    int crStride;
};

// `pixels`: 0x00RRGGBB words, `width` x `height`, both even.
void CanvasToYuv420(const uint32_t* pixels, int width, int height, const Yuv420Planes& out);

}  // namespace pc
