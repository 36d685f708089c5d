// What the door tests read off the caller's screen: orderdesk's menu whole,
// a stretch of a row, and the files a run left in its directory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ansi_screen.h"
#include "screens.h"
#include "temp_dir.h"

namespace testing_support {

// Whether the terminal shows the menu (Request Artwork chosen) in every cell's character.
inline bool ShowsMenu(const AnsiScreen& terminal) {
    for (int cell = 0; cell < 2000; ++cell) {
        const uint8_t character = orderdesk::kMenuRequestScreen[cell * 2];
        if (terminal.Char(cell % 80, cell / 80) != (character == 0 ? ' ' : character)) return false;
    }
    return true;
}

inline std::string RowText(const AnsiScreen& terminal, int row, int column, int length) {
    std::string text;
    for (int at = column; at < column + length; ++at) text += static_cast<char>(terminal.Char(at, row));
    return text;
}

// The names in the directory, hidden ones too, sorted.
inline std::vector<std::string> FilesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
