#include "big_font.h"

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "failure.h"

namespace picturegen {

namespace {

// Letters in a small drawing language: pieces separated by ';', each a letter and numbers.
//   R x0 y0 x1 y1     add a rectangle               r x0 y0 x1 y1     cut a rectangle
//   P x y x y ...     add a convex polygon          p x y x y ...     cut a convex polygon
//   Q x y x y ...     add any simple outline        q x y x y ...     cut one
//   O x0 y0 x1 y1 k   add a rectangle whose corners are rounded with radius k     o ... cut one
struct GlyphSource {
    char letter;
    double width;
    const char* drawing;
};

// Thick stems, thin bars, and serifs cut as wedges that narrow into the stroke.
constexpr GlyphSource kChiselled[] = {
    {'T', 5.4, "Q 0 0 5.4 0 5.4 1.7 4.8 0.9 3.4 0.9 3.4 6.2 4.4 7 1 7 2 6.2 2 0.9 0.6 0.9 0 1.7"},
    {'H', 5.6, "Q 0 0 2.4 0 1.9 0.8 1.9 3.1 3.7 3.1 3.7 0.8 3.2 0 5.6 0 5.1 0.8 5.1 6.2 5.6 7 3.2 7 3.7 6.2 3.7 3.9 "
               "1.9 3.9 1.9 6.2 2.4 7 0 7 0.5 6.2 0.5 0.8"},
    {'O', 5.6, "Q 1.4 0 4.2 0 5.6 1.4 5.6 5.6 4.2 7 1.4 7 0 5.6 0 1.4; q 1.8 0.8 3.8 0.8 4.3 1.5 4.3 5.5 3.8 6.2 "
               "1.8 6.2 1.3 5.5 1.3 1.5"},
    {'R', 5.6, "Q 0 0 4.2 0 5.2 0.9 5.2 3 4.3 3.9 4.9 6.2 5.6 7 3.4 7 3.7 6.4 2.6 3.9 1.9 3.9 1.9 6.2 2.4 7 0 7 0.5 6.2 "
               "0.5 0.8; q 1.9 0.8 3.7 0.8 3.9 1.1 3.9 2.8 3.7 3.1 1.9 3.1"},
    {'N', 5.8, "Q 0 0 2.1 0 4.5 4.5 4.5 0.8 3.9 0 5.8 0 5.3 0.8 5.3 7 4.3 7 1.4 2.3 1.4 6.2 1.9 7 0 7 0.5 6.2 0.5 0.8"},
    {'V', 6, "Q 0 0 2.6 0 2.1 0.7 3.3 5 4.5 0.7 4 0 6 0 5.3 0.7 3.6 7 2.6 7 0.7 0.7"},
    {'E', 5.2, "Q 0 0 5 0 5 1.8 4.5 1.8 4.2 0.8 1.9 0.8 1.9 3.1 3.6 3.1 3.9 2.6 3.9 4.4 3.6 3.9 1.9 3.9 1.9 6.2 4.3 6.2 "
               "4.6 5 5.2 5 5.2 7 0 7 0.5 6.2 0.5 0.8"},
    {'X', 6, "P 0.4 0.7 2 0.7 5.6 7 4 7; P 4.2 0.7 5 0.7 1.6 7 0.8 7; P 0 0 2.5 0 2.1 0.7 0.3 0.7; "
             "P 3.7 0 6 0 5.5 0.7 4 0.7; P 0.6 6.3 2 6.3 2.3 7 0 7; P 3.9 6.3 5.4 6.3 6 7 3.5 7"},
    {' ', 2.5, ""},
};

// Even strokes, one and a third units thick, with rounded outer corners and square joins.
constexpr GlyphSource kRounded[] = {
    {'A', 5, "O 0 0 5 7 1.8; o 1.35 1.35 3.65 3 0.45; r 1.35 4.3 3.65 7.1"},
    {'B', 5, "O 0 0 4.7 3.8 1.1; O 0 3.3 5 7 1.3; R 0 0 1.5 7; o 1.35 1.35 3.35 2.5 0.35; o 1.35 4.6 3.65 5.65 0.35"},
    {'D', 5, "O 0 0 5 7 2; R 0 0 2 7; o 1.35 1.35 3.65 5.65 0.6"},
    {'E', 5, "O 0 0 5 7 1.8; r 1.35 1.35 5.1 2.95; r 1.35 4.3 5.1 5.65; r 4.1 2.9 5.1 4.4"},
    {'N', 5, "O 0 0 1.35 7 0.5; O 3.65 0 5 7 0.5; P 0 0.7 0.7 0 1.6 0 5 5.3 5 6.3 4.3 7 3.4 7 0 1.7"},
    {'T', 5, "O 0 0 5 1.35 0.6; O 1.82 0 3.18 7 0.6"},
    {'R', 5, "O 0 0 5 4.4 1.5; R 0 0 1.5 7; O 0 3 1.35 7 0.5; o 1.35 1.35 3.65 3.05 0.45; P 2.3 4.1 3.7 4.1 5 6.4 5 7 3.6 7"},
    {'Y', 5, "O 0 0 1.35 3 0.5; O 3.65 0 5 3 0.5; O 0 0.5 5 4.5 1.6; o 1.35 -1 3.65 3.15 0.5; O 1.82 3.5 3.18 7 0.6"},
    {'S', 5, "O 0 0 5 3.95 1.3; r 1.35 1.35 3.65 2.95; r 3.65 2.15 5.1 2.95; O 0 3.05 5 7 1.3; r 1.35 4.3 3.65 5.65; "
             "r -0.1 4.3 1.35 4.85"},
    {'V', 5, "O 0 0 1.35 4.8 0.5; O 3.65 0 5 4.8 0.5; P 0 4.4 1.35 4.1 2.5 5.6 2.5 7 1.9 7 0 5; "
             "P 3.65 4.1 5 4.4 5 5 3.1 7 2.5 7 2.5 5.6"},
    {' ', 2.5, ""},
};

// Slanted cuts at the stroke ends, a long chamfer on the upper-left and lower-right corners, and stems that end
// in a point.
constexpr GlyphSource kAngular[] = {
    {'O', 5, "Q 1.6 0 5 0 5 5.4 3.4 7 0 7 0 1.6; q 2.1 1.2 3.8 1.2 3.8 4.9 2.9 5.8 1.2 5.8 1.2 2.1"},
    {'C', 5, "Q 1.6 0 5 0 4.2 1.2 2.1 1.2 1.2 2.1 1.2 5.8 4.2 5.8 5 7 0 7 0 1.6"},
    {'G', 5, "Q 1.6 0 5 0 4.2 1.2 2.1 1.2 1.2 2.1 1.2 5.8 3.8 5.8 3.8 4.4 2.6 4.4 2.6 3.3 5 3.3 5 5.4 3.4 7 0 7 0 1.6"},
    {'L', 4.6, "Q 0 0.8 1.2 0 1.2 5.8 4.6 5.8 3.8 7 0 7"},
    {'A', 5, "Q 1.6 0 5 0 5 7 3.8 6.2 3.8 4.2 1.2 4.2 1.2 6.2 0 7 0 1.6; q 2.1 1.2 3.8 1.2 3.8 3 1.2 3 1.2 2.1"},
    {'I', 1.3, "Q 0 0.8 1.3 0 1.3 6.2 0.65 7 0 6.2"},
    {'E', 5, "Q 1.6 0 5 0 4.2 1.2 2.1 1.2 1.2 2.1 1.2 2.9 3.8 2.9 3.1 4.1 1.2 4.1 1.2 5.8 4.2 5.8 5 7 0 7 0 1.6"},
    {'R', 5, "Q 0 0 3.4 0 5 1.6 5 3.2 3.8 4.2 5 7 3.6 7 2.5 4.4 1.2 4.4 1.2 6.2 0.6 7 0 6.2; "
             "q 1.2 1.2 3.3 1.2 3.8 1.7 3.8 2.8 3.3 3.2 1.2 3.2"},
    {'P', 5, "Q 0 0 3.4 0 5 1.6 5 3.2 3.8 4.4 1.2 4.4 1.2 6.2 0.6 7 0 6.2; q 1.2 1.2 3.3 1.2 3.8 1.7 3.8 2.8 3.3 3.2 1.2 3.2"},
    {'N', 5, "Q 0 0.8 1.2 0 3.8 4.6 3.8 0 5 0 5 6.2 3.8 7 1.2 2.4 1.2 7 0 7"},
    {'T', 5, "Q 0 0 5 0 4.2 1.2 3.1 1.2 3.1 6.2 2.5 7 1.9 6.2 1.9 1.2 0.8 1.2"},
    {' ', 2.5, ""},
};

// A rounded rectangle as a convex polygon, each corner a quarter circle of six segments.
std::vector<GlyphPoint> RoundedRectangle(double x0, double y0, double x1, double y1, double radius) {
    constexpr int kSegments = 6;
    const struct { double cx, cy, from; } corners[] = {
        {x1 - radius, y0 + radius, -0.5}, {x1 - radius, y1 - radius, 0.0},
        {x0 + radius, y1 - radius, 0.5},  {x0 + radius, y0 + radius, 1.0},
    };
    std::vector<GlyphPoint> points;
    for (const auto& corner : corners) {
        for (int i = 0; i <= kSegments; ++i) {
            const double angle = (corner.from + 0.5 * i / kSegments) * std::numbers::pi;
            points.push_back({corner.cx + radius * std::cos(angle), corner.cy + radius * std::sin(angle)});
        }
    }
    return points;
}

GlyphPiece ParsePiece(const std::string& text, char letter) {
    std::istringstream in(text);
    char kind = 0;
    in >> kind;
    std::vector<double> numbers;
    for (double n; in >> n;) numbers.push_back(n);
    const char upper = static_cast<char>(kind & ~0x20);
    const bool outline = upper == 'P' || upper == 'Q';
    const bool known = outline || upper == 'R' || upper == 'O';
    const std::size_t wanted = upper == 'R' ? 4 : 5;
    if (!known || (outline && (numbers.size() < 6 || numbers.size() % 2 != 0)) ||
        (!outline && numbers.size() != wanted) || !in.eof()) {
        Fail(std::string("bad piece \"") + text + "\" in logo letter " + letter);
    }
    GlyphPiece piece{kind != upper, upper != 'Q', {}};
    if (upper == 'R') {
        const double x0 = numbers[0], y0 = numbers[1], x1 = numbers[2], y1 = numbers[3];
        piece.corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    } else if (upper == 'O') {
        piece.corners = RoundedRectangle(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]);
    } else {
        for (std::size_t i = 0; i < numbers.size(); i += 2) piece.corners.push_back({numbers[i], numbers[i + 1]});
    }
    return piece;
}

BigGlyph Parse(const GlyphSource& source) {
    BigGlyph glyph{source.width, {}};
    std::istringstream in(source.drawing);
    for (std::string piece; std::getline(in, piece, ';');) {
        if (piece.find_first_not_of(' ') != std::string::npos) glyph.pieces.push_back(ParsePiece(piece, source.letter));
    }
    return glyph;
}

template <std::size_t N>
std::map<char, BigGlyph> ParseAll(const GlyphSource (&sources)[N]) {
    std::map<char, BigGlyph> glyphs;
    for (const GlyphSource& source : sources) glyphs.emplace(source.letter, Parse(source));
    return glyphs;
}

const std::map<char, BigGlyph>& Alphabet(Letterforms forms) {
    static const std::map<char, BigGlyph> chiselled = ParseAll(kChiselled);
    static const std::map<char, BigGlyph> rounded = ParseAll(kRounded);
    static const std::map<char, BigGlyph> angular = ParseAll(kAngular);
    switch (forms) {
        case Letterforms::kChiselled: return chiselled;
        case Letterforms::kRounded: return rounded;
        case Letterforms::kAngular: return angular;
    }
    Fail("unknown set of logo letters");
}

// Inside a convex polygon when the point is on the same side of every edge, whichever way the corners run.
bool InsideConvex(const std::vector<GlyphPoint>& corners, double u, double v) {
    bool anyLeft = false;
    bool anyRight = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const GlyphPoint& a = corners[i];
        const GlyphPoint& b = corners[(i + 1) % corners.size()];
        const double cross = (b.x - a.x) * (v - a.y) - (b.y - a.y) * (u - a.x);
        anyLeft = anyLeft || cross > 0;
        anyRight = anyRight || cross < 0;
    }
    return !(anyLeft && anyRight);
}

// Inside any simple outline when a ray to the right crosses its edges an odd number of times.
bool InsideOutline(const std::vector<GlyphPoint>& corners, double u, double v) {
    bool inside = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const GlyphPoint& a = corners[i];
        const GlyphPoint& b = corners[(i + 1) % corners.size()];
        if ((a.y <= v) == (b.y <= v)) continue;
        if (u < a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

}  // namespace

bool BigGlyph::Covers(double u, double v) const {
    bool covered = false;
    for (const GlyphPiece& piece : pieces) {
        const bool inside = piece.convex ? InsideConvex(piece.corners, u, v) : InsideOutline(piece.corners, u, v);
        if (inside) covered = !piece.cuts;
    }
    return covered;
}

const BigGlyph& BigGlyphFor(Letterforms forms, char c) {
    const std::map<char, BigGlyph>& alphabet = Alphabet(forms);
    const auto found = alphabet.find(c);
    if (found == alphabet.end()) Fail(std::string("this set of logo letters has no letter '") + c + "'");
    return found->second;
}

}  // namespace picturegen
