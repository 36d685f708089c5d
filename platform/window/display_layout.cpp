#include "display_layout.h"

#include <algorithm>
#include <cstdint>

namespace pc {

namespace {

// Room for the title bar and frame that the window manager adds.
constexpr int kDecorationHeight = 48;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

DisplayLayout ComputeDisplayLayout(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight,
                                   int maxTextureWidth, int maxTextureHeight) {
    DisplayLayout layout;
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    if (static_cast<int64_t>(areaWidth) * 3 <= static_cast<int64_t>(areaHeight) * 4) {
        layout.width = areaWidth;
        layout.height = std::max(1, (areaWidth * 3 + 2) / 4);
    } else {
        layout.height = areaHeight;
        layout.width = std::max(1, (areaHeight * 4 + 1) / 3);
    }
    layout.x = (areaWidth - layout.width) / 2;
    layout.y = (areaHeight - layout.height) / 2;
    layout.scaleX = std::max(1, CeilDiv(layout.width, sourceWidth));
    layout.scaleY = std::max(1, CeilDiv(layout.height, sourceHeight));
    if (maxTextureWidth > 0) layout.scaleX = std::max(1, std::min(layout.scaleX, maxTextureWidth / sourceWidth));
    if (maxTextureHeight > 0) layout.scaleY = std::max(1, std::min(layout.scaleY, maxTextureHeight / sourceHeight));
    return layout;
}

WindowSize ChooseWindowSize(int usableWidth, int usableHeight) {
    const int height = usableHeight - kDecorationHeight;
    const int multiple = std::min({usableWidth / kWindowUnit.width, height / kWindowUnit.height, kMaxWindowMultiple});
    if (multiple >= 2) return {kWindowUnit.width * multiple, kWindowUnit.height * multiple};
    // Where twice the unit does not fit, one and a half times it still may.
    constexpr WindowSize kComfortable{kWindowUnit.width * 3 / 2, kWindowUnit.height * 3 / 2};
    if (usableWidth >= kComfortable.width && height >= kComfortable.height) return kComfortable;
    const int units = std::max(80, std::min(usableWidth / 4, height / 3));
    return {units * 4, units * 3};
}

}  // namespace pc
