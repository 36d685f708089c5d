// The logo alphabets: each letter is a union of polygons on a grid of units, 7 units high, drawn at any size.
// Pieces are applied in order, so a later piece can cut a counter out of an earlier one. Each picture's logo has
// its own set of letterforms.
#pragma once

#include <vector>

namespace picturegen {

inline constexpr double kBigGlyphHeight = 7.0;

// The three sets of logo letters: square-cut wedge serifs with thick stems and thin hairlines; a rounded face of
// even strokes; and a sharp face of slanted cuts and pointed stems.
enum class Letterforms { kChiselled, kRounded, kAngular };

struct GlyphPoint {
    double x;
    double y;
};

struct GlyphPiece {
    bool cuts;    // removes what it covers instead of adding it
    bool convex;  // tested edge by edge; otherwise by the even-odd rule, for a whole letter's outline
    std::vector<GlyphPoint> corners;
};

struct BigGlyph {
    double width;
    std::vector<GlyphPiece> pieces;

    // Whether the point (u, v) in glyph units lies on the letter.
    bool Covers(double u, double v) const;
};

// The glyph for an upper-case letter or a space in the given set; fails for a letter the set lacks.
const BigGlyph& BigGlyphFor(Letterforms forms, char c);

}  // namespace picturegen
