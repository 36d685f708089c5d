// The group's crest: a gold-rimmed shield, quartered, with a cut gem at its centre, over two crossed thorned stems.
#pragma once

#include "grid.h"
#include "palette.h"

namespace picturegen {

struct CrestColours {
    const Ramp* gold;
    const Ramp* brown;
    const Ramp* darkGrey;
    std::uint8_t white;
};

// Draws the crest with the upper-left corner of the shield at (left, top); at scale 1 it is 60 wide and 76 high,
// and its shadow falls 3 elements further right and down.
void DrawCrest(Canvas& canvas, int left, int top, double scale, const CrestColours& colours);

}  // namespace picturegen
