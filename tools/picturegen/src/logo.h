// Big extruded logo lettering: a chrome face with a lit rim, a diagonal extrusion and a drop shadow.
#pragma once

#include <string_view>
#include <vector>

#include "big_font.h"
#include "grid.h"
#include "palette.h"

namespace picturegen {

struct LogoStyle {
    Letterforms letterforms = Letterforms::kChiselled;
    int unitWidth = 7;   // pixels per glyph unit across
    int unitHeight = 6;  // pixels per glyph unit down (pixels show taller than wide)
    int letterGap = 3;   // pixels between letters
    int rimWidth = 2;    // the bevelled rim of each stroke, in pixels
    int depth = 4;       // extrusion length: one pixel right and one down per step
    int shadowDx = 3;  // drop shadow offset
    int shadowDy = 3;
    const Ramp* face = nullptr;
    Curve faceCurve;  // brightness of the face from the top (t = 0) to the bottom (t = 1) of the letters
    const Ramp* rim = nullptr;
    const Ramp* extrusion = nullptr;
    double extrusionLevel = 1.0;  // scales the extrusion's brightness, for a ramp that is shared with the face
    const Ramp* extrusionBack = nullptr;  // when set, the extrusion's last step, its back edge, in this ramp
    const Ramp* shadow = nullptr;
    // When set, the most brightly lit rim elements, on the outer row of the upper-left edges, show this ramp's top
    // end: a specular glint along the rim, brightest where the edge faces the light squarely.
    const Ramp* specular = nullptr;
    int specularCore = 0;  // when nonzero, the index at the glint's peak (white, say)
    Curve shadowCurve = {{0, 1.0}, {1, 0.0}};  // shadow brightness from the letters' top to their bottom
};

struct LetterBox {
    char letter;
    int left;
    int top;
    int right;  // exclusive
    int bottom;  // exclusive
};

struct DrawnLogo {
    Mask face;
    Mask solid;  // the face and its extrusion
    std::vector<LetterBox> letters;
};

int LogoWidth(std::string_view text, const LogoStyle& style);
int LogoHeight(const LogoStyle& style);

// Draws the text with its top-left letter corner at (left, top).
DrawnLogo DrawLogo(Canvas& canvas, std::string_view text, int left, int top, const LogoStyle& style);

}  // namespace picturegen
