#include "sixel_painter.h"

#include <algorithm>
#include <cstring>

#include "sixel_encoder.h"

namespace pc {

namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight;
constexpr int kDefaultScale = 2;
// A cell size the terminal tells beyond any screen's (an answer gone wrong)
// must not make an image of gigabytes: 8 is a 2560x1600 picture.
constexpr int kMaxScale = 8;
constexpr int kMaxCellPixels = 1000;

}  // namespace

int SixelPainter::ScaleFor(int cellWidth, int cellHeight, int terminalRows, int maxWidth, int maxHeight) {
    int scale = kDefaultScale;
    if (cellWidth > kMaxCellPixels || cellHeight > kMaxCellPixels) cellWidth = cellHeight = 0;
    if (cellWidth > 0 && cellHeight > 0) {
        scale = std::min(kTextColumns * cellWidth / kGraphicsWidth, kTextRows * cellHeight / kGraphicsHeight);
        // Sixel bands are six pixels high: the last one may reach into the next row.
        auto rowsCovered = [&](int factor) {
            return ((kGraphicsHeight * factor + 5) / 6 * 6 + cellHeight - 1) / cellHeight;
        };
        if (terminalRows > 0)
            while (scale > 1 && rowsCovered(scale) >= terminalRows) --scale;
    }
    if (maxWidth > 0 && maxHeight > 0)
        scale = std::min({scale, maxWidth / kGraphicsWidth, maxHeight / kGraphicsHeight});
    return std::clamp(scale, 1, kMaxScale);
}

bool SixelPainter::Differs(const Vga& vga) const {
    if (!vga.IsGraphicsMode()) return false;
    if (!shown_ || vga.dac() != dac_) return true;
    return frame_.size() != kFrameBytes || std::memcmp(frame_.data(), vga.graphicsMemory(), kFrameBytes) != 0;
}

std::string SixelPainter::Image(const Vga& vga) {
    if (!Differs(vga)) return "";
    const uint8_t* frame = vga.graphicsMemory();
    if (frame_.size() != kFrameBytes || std::memcmp(frame_.data(), frame, kFrameBytes) != 0) {
        frame_.assign(frame, frame + kFrameBytes);
        pixels_ = SixelPixels(frame, scale_);
    }
    dac_ = vga.dac();
    shown_ = true;
    return "\x1b[1;1H" + SixelImage(SixelColours(dac_), pixels_, scale_);
}

}  // namespace pc
