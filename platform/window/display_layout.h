// Where the picture goes in the window and how big the first window is.
#pragma once

namespace pc {

// Where the picture goes in a drawing area: the largest 4:3 rectangle,
// centred, with black bars around it. The unscaled screen is first enlarged
// by whole factors with nearest-neighbour sampling to at least that size
// (within the renderer's texture limits; 0 means none), then filtered
// linearly down to it, which keeps the pixels sharp without blur.
struct DisplayLayout {
    int x = 0, y = 0, width = 0, height = 0;
    int scaleX = 1, scaleY = 1;
};
DisplayLayout ComputeDisplayLayout(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight,
                                   int maxTextureWidth = 0, int maxTextureHeight = 0);

// The first window for a desktop's usable area, as large as fits with room
// for the title bar: the largest whole multiple of 640x480 from twice it (up
// to six times, as --scale), else 960x720, else the largest 4:3 size.
struct WindowSize {
    int width = 0, height = 0;
};
constexpr WindowSize kWindowUnit{640, 480};
constexpr int kMaxWindowMultiple = 6;
WindowSize ChooseWindowSize(int usableWidth, int usableHeight);

}  // namespace pc
