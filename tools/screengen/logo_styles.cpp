#include "logo_styles.h"

#include "cp437.h"

#include <cstdint>

namespace screengen {

namespace {

using cp437::kDarkShade;
using cp437::kMediumShade;

const std::optional<Cell> kSolid;

// The letters cast their shadow in dark grey.
LogoStyle WithGreyShadow(std::vector<int> rowColours, std::vector<std::optional<Cell>> shadedRows) {
    return {std::move(rowColours), std::move(shadedRows), 8};
}

using cp437::kLightShade;

Cell Shade(std::uint8_t ch, int foreground, int background) { return Cell{ch, Attr(foreground, background)}; }
Cell Solid(int colour) { return Cell{cp437::kFullBlock, Attr(colour)}; }

// Six text rows running from `top` through `light` into its dark twin `mid` and on into `dark`,
// each row's left edges one step lighter and its right edges one step darker than its middle;
// the shadow falls a pixel right and down.
LogoStyle BoldRamp(int top, int light, int mid, int dark, Cell shadowFill) {
    const std::vector<Cell> steps = {Solid(top),
                                     Solid(light),
                                     Shade(kDarkShade, light, mid),
                                     Shade(kMediumShade, light, mid),
                                     Shade(kDarkShade, mid, dark),
                                     Shade(kMediumShade, mid, dark),
                                     Shade(kLightShade, mid, dark)};
    LogoStyle style;
    style.rowColours = {top, top, light, light, light, light, light, mid, mid, mid, mid, mid};
    for (std::size_t row = 0; row < 6; ++row) {
        style.shadedRows.push_back(row < 2 ? kSolid : std::optional<Cell>(steps[row]));
        style.litRows.push_back(steps[row == 0 ? 0 : row - 1]);
        style.darkRows.push_back(row < 2 ? kSolid : std::optional<Cell>(steps[row + 1]));
    }
    style.shadowColour = 8;
    style.shadowRight = 1;
    style.shadowDown = 1;
    style.shadowFill = shadowFill;
    return style;
}

}  // namespace

LogoStyle BoldGroupGold() { return BoldRamp(15, 14, 6, 4, Solid(8)); }

LogoStyle BoldVerdantGreen() {
    // Slime is lit from above only: no lit edges, a wet glint along the top. The foot stays
    // green rather than fading into the black ground, so the letters keep their outline.
    LogoStyle style = BoldRamp(10, 10, 2, 0, Shade(kDarkShade, 8, 0));
    style.litRows.clear();
    style.shadedRows = {Shade(kDarkShade, 15, 2), kSolid, Shade(kDarkShade, 10, 2), Shade(kMediumShade, 10, 2),
                        Shade(kLightShade, 10, 2), Solid(2)};
    style.darkRows = {Shade(kDarkShade, 10, 2), Shade(kDarkShade, 10, 2), Shade(kMediumShade, 10, 2),
                      Shade(kLightShade, 10, 2), Solid(2), Shade(kDarkShade, 2, 0)};
    return style;
}

LogoStyle BoldGlacierIce() { return BoldRamp(15, 11, 3, 1, Shade(kLightShade, 9, 1)); }

LogoStyle GroupGold() {
    return WithGreyShadow({15, 15, 14, 14, 14, 6, 6, 4},
                          {kSolid, kSolid, Cell{kDarkShade, Attr(14, 6)}, Cell{kMediumShade, Attr(6, 4)}});
}

LogoStyle TallGroupGold() {
    LogoStyle style = WithGreyShadow({15, 15, 15, 15, 14, 14, 14, 14, 14, 14, 14, 14, 6, 6, 6, 4},
                                     {kSolid, kSolid, kSolid, kSolid, Shade(kDarkShade, 14, 6),
                                      Shade(kMediumShade, 14, 6), Shade(kDarkShade, 6, 4), Shade(kMediumShade, 6, 4)});
    // The strokes' left edges catch the light a step early, their right edges fall a step into shade.
    style.litRows = {kSolid, kSolid, Solid(15), Solid(15), Solid(14), Shade(kDarkShade, 14, 6),
                     Shade(kMediumShade, 14, 6), Shade(kDarkShade, 6, 4)};
    style.darkRows = {kSolid, kSolid, Shade(kDarkShade, 14, 6), Shade(kDarkShade, 14, 6), Shade(kMediumShade, 14, 6),
                      Shade(kDarkShade, 6, 4), Shade(kMediumShade, 6, 4), Shade(kLightShade, 6, 4)};
    return style;
}

LogoStyle VerdantGreen() {
    return WithGreyShadow({10, 10, 10, 10, 2, 2, 2, 2},
                          {kSolid, Cell{kDarkShade, Attr(10, 2)}, kSolid, Cell{kMediumShade, Attr(2, 0)}});
}

LogoStyle GlacierIce() {
    return WithGreyShadow({15, 15, 11, 11, 11, 3, 3, 1},
                          {kSolid, kSolid, Cell{kDarkShade, Attr(11, 3)}, Cell{kMediumShade, Attr(3, 1)}});
}

}  // namespace screengen
