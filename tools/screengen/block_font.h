// The logo lettering: block capitals drawn in half blocks, with a colour ramp from the top
// of the letters to their foot and a drop shadow.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text_canvas.h"

namespace screengen {

// Which pixels a piece of lettering covers.
class LetterMask {
public:
    LetterMask(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool At(int x, int y) const;
    void Set(int x, int y);

private:
    int width_;
    int height_;
    std::vector<bool> bits_;
};

// Standard capitals are 8 pixels high (four text rows); the bold set 12 (six rows); the tall
// set, only T, V and X, 16.
enum class Lettering { kStandard, kBold, kTall };

// Lays out `text` (capitals and spaces) with `gap` pixels between letters. Aborts on a
// character the font lacks.
LetterMask SetInLetters(std::string_view text, Lettering lettering = Lettering::kStandard, int gap = 1);

struct LogoStyle {
    // Colour of each pixel row of the letters, top to bottom; the last one repeats below.
    std::vector<int> rowColours;
    // For text rows that the letters fill completely, an optional shaded cell in place of the solid one.
    std::vector<std::optional<Cell>> shadedRows;
    // The drop shadow falls `shadowRight` pixels to the right and `shadowDown` down.
    int shadowColour = 8;
    // Full cells at the left edge of a stroke catch the light, those at its right edge turn
    // from it; without an entry the right edge shows the row's shade one step thinner.
    std::vector<std::optional<Cell>> litRows = {};
    std::vector<std::optional<Cell>> darkRows = {};
    int shadowRight = 1;
    int shadowDown = 1;
    // A cell that is shadow in both halves; without it, a full block in the shadow colour.
    std::optional<Cell> shadowFill = std::nullopt;
};

// Width and height in text cells that DrawLogo covers, shadow included.
int LogoColumns(const LetterMask& mask, const LogoStyle& style = LogoStyle{});
int LogoRows(const LetterMask& mask, const LogoStyle& style = LogoStyle{});

// Draws the lettering with its top-left pixel in the upper half of cell (column, row).
void DrawLogo(TextCanvas& canvas, int column, int row, const LetterMask& mask, const LogoStyle& style);
void DrawLogoCentred(TextCanvas& canvas, int row, const LetterMask& mask, const LogoStyle& style);

}  // namespace screengen
