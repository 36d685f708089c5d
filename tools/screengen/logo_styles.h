// The colour ramps of the logos: the group's gold and the two boards' green and ice.
#pragma once

#include "block_font.h"

namespace screengen {

LogoStyle GroupGold();      // white over yellow, dithered down to brown and red
LogoStyle TallGroupGold();  // the same ramp for the tall lettering
LogoStyle VerdantGreen();   // light green dithered into green, the foot fading into black
LogoStyle GlacierIce();

// The same ramps for the bold lettering, lit on the left edges of the strokes.
LogoStyle BoldGroupGold();
LogoStyle BoldVerdantGreen();
LogoStyle BoldGlacierIce();     // white snow over light cyan, dithered down to cyan and blue

}  // namespace screengen
