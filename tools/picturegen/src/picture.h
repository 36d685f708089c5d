// A finished loader picture and the rules its edition's palette table must meet.
#pragma once

#include <optional>
#include <string_view>

#include "grid.h"
#include "palette.h"

namespace picturegen {

struct Picture {
    Canvas canvas;
    PaletteMap palette;
};

struct PictureRules {
    int usedCount;      // distinct nonzero indices the picture uses
    int lowest;         // the lowest of them and its colour
    Rgb6 lowestColour;
    int highest;        // the highest of them and its colour
    Rgb6 highestColour;
    std::optional<int> whiteIndex;       // an index that must hold white
    std::optional<int> lastColumnCount;  // nonzero elements in the right-most column, when fixed
};

struct Edition {
    std::string_view name;
    PictureRules rules;
    Picture (*make)();
};

Picture MakeBannera();
Picture MakeBannerb();
Picture MakeBannerc();

}  // namespace picturegen
