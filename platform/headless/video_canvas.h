// One picture size for a whole video, whatever the modes the run goes
// through: 720x400, the text mode's own raster, shown at 4:3 by a sample
// aspect of 20:27. Text frames are copied as they are; a mode 13h frame's
// lines are doubled, as the VGA scans them, and its 320 pixels take the
// width the monitor gives them, 2.25 text dots each: 3, 2, 2, 2 columns in
// turn, every one in the pixel's exact colour (no blending), so that every
// pixel of both modes survives in the video.
#pragma once

#include "screen_render.h"

namespace pc {

inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 400;
inline constexpr int kCanvasAspectNum = 20;   // sample aspect: 720x400 at 4:3
inline constexpr int kCanvasAspectDen = 27;

// The frame on the canvas; `out` keeps its storage from call to call.
void ToCanvas(const Frame& frame, Frame& out);

}  // namespace pc
