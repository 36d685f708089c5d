// Small pieces shared by several screens: colour ramps on rules and shaded fades.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text_canvas.h"

namespace screengen {

// A line of text written in pieces of different colours, centred on `row`.
struct Span {
    std::string_view text;
    int colour;
};
void SpansCentred(TextCanvas& canvas, int row, const std::vector<Span>& spans);

// A horizontal line of `ch` whose colour runs through `ramp` from both ends to the middle.
void RampedRule(TextCanvas& canvas, int column, int row, int width, std::uint8_t ch, const std::vector<int>& ramp);

// Cells fading from solid `colour` into black through the three shades (B2h B1h B0h), to the
// right when `width` > 0, to the left when < 0. Longer runs repeat shades.
void ShadeFade(TextCanvas& canvas, int column, int row, int width, int colour);

// A drip (or icicle) hanging from the cell above (column, row): solid, then thinning shades,
// the colour stepping down `colours` as it goes; one cell long, an upper half block.
void Drip(TextCanvas& canvas, int column, int row, int length, const std::vector<int>& colours);

// A rule across columns `left` to `right` whose ends fade out through dashes, a bullet and a dot,
// with "[ title ]" in the middle (no brackets when the title is empty).
void TitledRule(TextCanvas& canvas, int left, int right, int row, std::string_view title, int lineColour,
                int titleColour, int bracketColour);

// A bar of colour 0-7 with `title` on it, its ends fading out through the three shades.
void HeaderBar(TextCanvas& canvas, int column, int row, int width, std::string_view title, int barColour,
               int titleColour);

}  // namespace screengen
