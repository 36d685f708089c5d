#include "block_font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cp437.h"
#include "half_blocks.h"

namespace screengen {

namespace {

struct Glyph {
    char letter;
    std::vector<std::string_view> rows;  // '#' = pixel set
};

// Stems two pixels wide, bars two pixels high; mid bars straddle a text row so they come out
// as a lower and an upper half block, the rounded corners as single half blocks.
const std::vector<Glyph> kStandardGlyphs = {
    {'A', {".####.", "######", "##..##", "##..##", "######", "######", "##..##", "##..##"}},
    {'B', {"#####.", "######", "##..##", "#####.", "######", "##..##", "######", "#####."}},
    {'C', {".#####", "######", "##....", "##....", "##....", "##....", "######", ".#####"}},
    {'D', {"#####.", "######", "##..##", "##..##", "##..##", "##..##", "######", "#####."}},
    {'E', {"######", "######", "##....", "#####.", "#####.", "##....", "######", "######"}},
    {'F', {"######", "######", "##....", "#####.", "#####.", "##....", "##....", "##...."}},
    {'G', {".#####", "######", "##....", "##....", "##.###", "##..##", "######", ".####."}},
    {'H', {"##..##", "##..##", "##..##", "######", "######", "##..##", "##..##", "##..##"}},
    {'I', {"##", "##", "##", "##", "##", "##", "##", "##"}},
    {'J', {"....##", "....##", "....##", "....##", "....##", "##..##", "######", ".####."}},
    {'K', {"##..##", "##.##.", "####..", "###...", "####..", "##.##.", "##..##", "##..##"}},
    {'L', {"##....", "##....", "##....", "##....", "##....", "##....", "######", "######"}},
    {'M', {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##"}},
    {'N', {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##", "##...##"}},
    {'O', {".####.", "######", "##..##", "##..##", "##..##", "##..##", "######", ".####."}},
    {'P', {"#####.", "######", "##..##", "##..##", "######", "#####.", "##....", "##...."}},
    {'Q', {".####.", "######", "##..##", "##..##", "##..##", "##.##.", "#####.", ".##.##"}},
    {'R', {"#####.", "######", "##..##", "#####.", "####..", "##.##.", "##..##", "##..##"}},
    {'S', {".#####", "######", "##....", "#####.", ".#####", "....##", "######", "#####."}},
    {'T', {"######", "######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##.."}},
    {'U', {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "######", ".####."}},
    {'V', {"##..##", "##..##", "##..##", "##..##", "##..##", ".####.", ".####.", "..##.."}},
    {'W', {"##...##", "##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"}},
    {'X', {"##..##", "##..##", ".####.", "..##..", "..##..", ".####.", "##..##", "##..##"}},
    {'Y', {"##..##", "##..##", "##..##", "######", ".####.", "..##..", "..##..", "..##.."}},
    {'Z', {"######", "######", "...##.", "..##..", ".##...", "##....", "######", "######"}},
    {' ', {"..", "..", "..", "..", "..", "..", "..", ".."}},
};

// The group's monogram at twice the height: stems four pixels wide, diagonals stepping one
// column per text row.
const std::vector<Glyph> kTallGlyphs = {
    {'T', {"##############", "##############", "##############", ".....####.....", ".....####.....", ".....####.....",
           ".....####.....", ".....####.....", ".....####.....", ".....####.....", ".....####.....", ".....####.....",
           ".....####.....", ".....####.....", ".....####.....", ".....####....."}},
    {'V', {"####......####", "####......####", "####......####", "####......####", "####......####", "####......####",
           ".####....####.", ".####....####.", "..####..####..", "..####..####..", "...########...", "...########...",
           "....######....", "....######....", ".....####.....", ".....####....."}},
    {'X', {"####......####", "####......####", ".####....####.", ".####....####.", "..####..####..", "..####..####..",
           "...########...", "....######....", "....######....", "...########...", "..####..####..", "..####..####..",
           ".####....####.", ".####....####.", "####......####", "####......####"}},
    {' ', {"....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....",
           "....", "....", "...."}},
};

// The loaders' logo capitals, twelve pixels (six text rows) high: stems two pixels wide, one
// for the lit edge and one for the shaded, counters three wide and three high so a one-pixel
// drop shadow still leaves them open; bars two pixels high, the mid bars straddling a text row.
const std::vector<Glyph> kBoldGlyphs = {
    {'A', {".#####.", "#######", "##...##", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
           "##...##", "##...##", "##...##"}},
    {'B', {"######.", "#######", "##...##", "##...##", "##...##", "######.", "######.", "##...##", "##...##",
           "##...##", "#######", "######."}},
    {'C', {".######", "#######", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
           "##.....", "#######", ".######"}},
    {'D', {"######.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
           "##...##", "#######", "######."}},
    {'E', {"######", "######", "##....", "##....", "##....", "#####.", "#####.", "##....", "##....", "##....",
           "######", "######"}},
    {'G', {".######", "#######", "##.....", "##.....", "##.....", "##..###", "##..###", "##...##", "##...##",
           "##...##", "#######", ".#####."}},
    {'H', {"##...##", "##...##", "##...##", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
           "##...##", "##...##", "##...##"}},
    {'I', {"##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##"}},
    {'L', {"##....", "##....", "##....", "##....", "##....", "##....", "##....", "##....", "##....", "##....",
           "######", "######"}},
    {'N', {"###...##", "###...##", "####..##", "####..##", "##.##.##", "##.##.##", "##..####", "##..####", "##...###",
           "##...###", "##....##", "##....##"}},
    {'O', {".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
           "##...##", "#######", ".#####."}},
    {'P', {"######.", "#######", "##...##", "##...##", "##...##", "#######", "######.", "##.....", "##.....",
           "##.....", "##.....", "##....."}},
    {'R', {"######.", "#######", "##...##", "##...##", "##...##", "######.", "######.", "##..##.", "##...##",
           "##...##", "##...##", "##...##"}},
    {'S', {".#####.", "#######", "##...##", "##.....", "##.....", "######.", ".######", ".....##", ".....##",
           "##...##", "#######", ".#####."}},
    {'T', {"########", "########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
           "...##...", "...##...", "...##..."}},
    {'V', {"##....##", "##....##", "##....##", "##....##", "##....##", "##....##", ".##..##.", ".##..##.", "..####..",
           "..####..", "...##...", "...##..."}},
    {'X', {"##....##", "##....##", ".##..##.", ".##..##.", "..####..", "...##...", "...##...", "..####..", ".##..##.",
           ".##..##.", "##....##", "##....##"}},
    {'Y', {"##....##", "##....##", "##....##", "##....##", ".##..##.", "..####..", "...##...", "...##...", "...##...",
           "...##...", "...##...", "...##..."}},
    {' ', {"....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "...."}},
};

const Glyph& GlyphOf(const std::vector<Glyph>& glyphs, char letter) {
    for (const Glyph& g : glyphs)
        if (g.letter == letter) return g;
    std::fprintf(stderr, "screengen: the logo font has no letter '%c'\n", letter);
    std::exit(1);
}

int GlyphWidth(const Glyph& g) { return static_cast<int>(g.rows[0].size()); }

}  // namespace

LetterMask::LetterMask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(width * height), false) {}

bool LetterMask::At(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return false;
    return bits_[static_cast<std::size_t>(y * width_ + x)];
}

void LetterMask::Set(int x, int y) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) bits_[static_cast<std::size_t>(y * width_ + x)] = true;
}

LetterMask SetInLetters(std::string_view text, Lettering lettering, int gap) {
    const std::vector<Glyph>& glyphs = lettering == Lettering::kTall   ? kTallGlyphs
                                      : lettering == Lettering::kBold ? kBoldGlyphs
                                                                      : kStandardGlyphs;
    const int height = static_cast<int>(glyphs.front().rows.size());
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        width += GlyphWidth(GlyphOf(glyphs, text[i])) + (i + 1 < text.size() ? gap : 0);
    LetterMask mask(width, height);
    int x0 = 0;
    for (char letter : text) {
        const Glyph& g = GlyphOf(glyphs, letter);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < GlyphWidth(g); ++x)
                if (g.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') mask.Set(x0 + x, y);
        x0 += GlyphWidth(g) + gap;
    }
    return mask;
}

namespace {

enum class Paint { kNone, kLetter, kShadow };

Paint PaintAt(const LetterMask& mask, const LogoStyle& style, int x, int y) {
    if (mask.At(x, y)) return Paint::kLetter;
    if (mask.At(x - style.shadowRight, y - style.shadowDown)) return Paint::kShadow;
    return Paint::kNone;
}

std::optional<int> ColourOf(const LogoStyle& style, Paint paint, int y) {
    if (paint == Paint::kShadow) return style.shadowColour;
    if (paint == Paint::kNone) return std::nullopt;
    const auto last = static_cast<int>(style.rowColours.size()) - 1;
    return style.rowColours[static_cast<std::size_t>(std::clamp(y, 0, last))];
}

std::optional<Cell> RowEntry(const std::vector<std::optional<Cell>>& rows, int row) {
    const auto r = static_cast<std::size_t>(row);
    return r < rows.size() ? rows[r] : std::nullopt;
}

// The colour a shaded cell reads as from a distance: a dark shade is three quarters its
// foreground, a light one three quarters its background. A medium shade is half and half, but
// its foreground is the dots the eye follows: a half block in its background colour beside it
// reads as a flat blob of the darker colour.
int DominantColour(const Cell& shaded) {
    if (shaded.ch == cp437::kLightShade) return shaded.attr >> 4;
    return shaded.attr & 0x0F;
}

// In a row that shows its full cells shaded, a letter pixel in a half-covered cell takes the
// shade's dominant colour, so the letter's edge matches its shaded middle.
std::optional<int> EdgeColourOf(const LogoStyle& style, Paint paint, int y, const std::optional<Cell>& shaded) {
    const std::optional<int> colour = ColourOf(style, paint, y);
    if (paint != Paint::kLetter || !shaded || !colour) return colour;
    return DominantColour(*shaded);
}

bool ColumnCovered(const LetterMask& mask, int x, int row) { return mask.At(x, 2 * row) || mask.At(x, 2 * row + 1); }

// A cell the letters fill in both halves: the row's colour or shade, lit or darkened at a
// stroke's edge.
Cell FullLetterCell(const LetterMask& mask, const LogoStyle& style, int x, int row, const Cell& underneath) {
    const std::optional<Cell> shaded = RowEntry(style.shadedRows, row);
    Cell cell = shaded ? *shaded
                       : HalfBlockCell(ColourOf(style, Paint::kLetter, 2 * row),
                                       ColourOf(style, Paint::kLetter, 2 * row + 1), underneath);
    const bool leftEdge = !ColumnCovered(mask, x - 1, row);
    const bool rightEdge = !ColumnCovered(mask, x + 1, row);
    if (const std::optional<Cell> lit = RowEntry(style.litRows, row); leftEdge && lit) return *lit;
    if (const std::optional<Cell> dark = RowEntry(style.darkRows, row); rightEdge && dark) return *dark;
    if (rightEdge && cell.ch == cp437::kDarkShade) cell.ch = cp437::kMediumShade;
    else if (rightEdge && cell.ch == cp437::kMediumShade) cell.ch = cp437::kLightShade;
    return cell;
}

// A cell that the letters cover in one half only, at the outer end of a stroke that the cell
// beside it on the row covers whole: the corner a round letter turns at its foot or head.
bool IsRoundedCorner(const LetterMask& mask, int x, int row, Paint top, Paint bottom) {
    // One half letter, the other bare ground (a shadow there keeps its half block).
    if (!((top == Paint::kLetter && bottom == Paint::kNone) || (top == Paint::kNone && bottom == Paint::kLetter)))
        return false;
    auto whole = [&](int column) { return mask.At(column, 2 * row) && mask.At(column, 2 * row + 1); };
    return (whole(x + 1) && !ColumnCovered(mask, x - 1, row)) || (whole(x - 1) && !ColumnCovered(mask, x + 1, row));
}

}  // namespace

int LogoColumns(const LetterMask& mask, const LogoStyle& style) { return mask.Width() + style.shadowRight; }

int LogoRows(const LetterMask& mask, const LogoStyle& style) {
    return (mask.Height() + style.shadowDown + 1) / 2;
}

void DrawLogo(TextCanvas& canvas, int column, int row, const LetterMask& mask, const LogoStyle& style) {
    for (int r = 0; r < LogoRows(mask, style); ++r) {
        for (int x = 0; x < LogoColumns(mask, style); ++x) {
            if (!TextCanvas::Contains(column + x, row + r)) continue;
            Cell& cell = canvas.At(column + x, row + r);
            const Paint top = PaintAt(mask, style, x, 2 * r);
            const Paint bottom = PaintAt(mask, style, x, 2 * r + 1);
            const std::optional<Cell> shaded = RowEntry(style.shadedRows, r);
            if (top == Paint::kLetter && bottom == Paint::kLetter) {
                cell = FullLetterCell(mask, style, x, r, cell);
            } else if (top == Paint::kShadow && bottom == Paint::kShadow && style.shadowFill) {
                cell = *style.shadowFill;
            } else if (IsRoundedCorner(mask, x, r, top, bottom) && shaded && shaded->ch != cp437::kDarkShade &&
                       Background(cell.attr) == 0) {
                // A rounded corner in a row shaded half and half or lighter: a flat half block there
                // would stand out of the texture, so the corner is the row's texture thinned over the
                // ground, which the eye rounds off.
                cell = Cell{cp437::kLightShade, Attr(shaded->attr & 0x0F, 0)};
            } else if (top != Paint::kNone || bottom != Paint::kNone) {
                cell = HalfBlockCell(EdgeColourOf(style, top, 2 * r, shaded),
                                     EdgeColourOf(style, bottom, 2 * r + 1, shaded), cell);
            }
        }
    }
}

void DrawLogoCentred(TextCanvas& canvas, int row, const LetterMask& mask, const LogoStyle& style) {
    DrawLogo(canvas, 1 + (kColumns - LogoColumns(mask, style)) / 2, row, mask, style);
}

}  // namespace screengen
