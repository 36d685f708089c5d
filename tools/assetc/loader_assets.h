// The loader editions' art: the rules each edition's assets must keep, and
// their conversion into constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "asset_files.h"

namespace assetc {

struct PaletteRule {
    int entries;
    uint8_t firstIndex, lastIndex;
    std::array<uint8_t, 3> firstColour, lastColour;
};

struct EditionRules {
    std::string name;       // "bannera"
    std::string symbol;     // "kBanneraAssets"
    PaletteRule palette;
    int lastColumnNonzero;  // elements of column 319 that are drawn; -1: any number
    std::vector<int> creditIndents;   // leading spaces of each credit line, in order
};

// The three editions.
const EditionRules& RulesFor(const std::string& edition);

struct TableEntry {
    uint8_t index, red, green, blue;
};

struct LoaderAssets {
    std::vector<uint8_t> picture;      // 199 x 319
    std::vector<TableEntry> table;
    std::array<uint8_t, 4000> textScreen;
    std::vector<std::string> creditLines;
};

// Derives the palette table from the picture (its nonzero indices with their
// PLTE colours) and checks every rule; throws AssetError naming the file.
LoaderAssets CheckLoaderAssets(const EditionRules& rules, const IndexedImage& picture, const std::string& pictureFile,
                               const std::array<uint8_t, 4000>& textScreen, const std::string& textScreenFile,
                               const std::vector<std::string>& credits, const std::string& creditsFile);

std::string LoaderAssetsSource(const EditionRules& rules, const LoaderAssets& assets);

}  // namespace assetc
