#include "video_canvas.h"

#include <algorithm>

namespace pc {

void ToCanvas(const Frame& frame, Frame& out) {
    out.width = kCanvasWidth;
    out.height = kCanvasHeight;
    out.pixels.resize(static_cast<size_t>(kCanvasWidth) * kCanvasHeight);
    if (frame.width == kCanvasWidth && frame.height == kCanvasHeight) {
        std::copy(frame.pixels.begin(), frame.pixels.end(), out.pixels.begin());
        return;
    }
    // Whole-pixel steps: each source row and column covers whole canvas ones.
    for (int y = 0; y < kCanvasHeight; ++y) {
        const uint32_t* source = &frame.pixels[static_cast<size_t>(y * frame.height / kCanvasHeight) * frame.width];
        uint32_t* row = &out.pixels[static_cast<size_t>(y) * kCanvasWidth];
        if (y > 0 && y * frame.height / kCanvasHeight == (y - 1) * frame.height / kCanvasHeight) {
            std::copy(row - kCanvasWidth, row, row);
            continue;
        }
        for (int x = 0; x < kCanvasWidth; ++x) row[x] = source[x * frame.width / kCanvasWidth];
    }
}

}  // namespace pc
