// A rendered frame as a PNG file, through libpng: pcrun's snapshots and the
// screen generator's previews. A room of its own, so that the model and the
// front ends without files of their own (the window, the web page) carry no
// libpng.
#pragma once

#include <string>

#include "screen_render.h"

namespace pc {

// An 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path);

}  // namespace pc
