// The mode 13h frame as a sixel image: the DAC's 256 entries as colour
// registers, the pixels in bands of six rows, run-length encoded, each pixel
// repeated `scale` times across and down. The colours and the pixels are
// made apart, so that a fade (new colours, same pixels) reuses the pixels.
#pragma once

#include <cstdint>
#include <string>

#include "vga.h"

namespace pc {

// A 6-bit DAC value as the percentage a sixel colour register takes: the
// display's 8-bit level for it, rounded to the nearest percent.
int SixelPercent(uint8_t dac6);

// "#n;2;r;g;b" for all 256 entries.
std::string SixelColours(const DacBytes& dac);

// The sixel data of a 320x200 frame of palette indices, shown `scale` times
// its size; no introducer, no colours.
std::string SixelPixels(const uint8_t* frame, int scale);

// A whole image: the introducer (pixels that are not set keep what is under
// them), the raster size, `colours`, `pixels` and the terminator.
std::string SixelImage(const std::string& colours, const std::string& pixels, int scale);

inline constexpr char kSixelTerminator[] = "\x1b\\";

}  // namespace pc
