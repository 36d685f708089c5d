// An ice crystal: six faceted arms with side branches round a faceted hexagonal core.
#pragma once

#include "grid.h"
#include "palette.h"

namespace picturegen {

struct CrystalColours {
    const Ramp* ice;   // the facets
    const Ramp* halo;  // the dark glow round the arms, against the night sky
    std::uint8_t glint;
};

// Draws the crystal round (centreX, centreY), its arms `radius` elements long across (shorter down, so that it
// shows round on a 4:3 screen).
void DrawCrystal(Canvas& canvas, double centreX, double centreY, double radius, const CrystalColours& colours);

}  // namespace picturegen
