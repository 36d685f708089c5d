// Whether the tests' terminal shows one of the program's text screens, and
// what a row of it reads.
#pragma once

#include <string>

#include "ansi_screen.h"
#include "screens.h"

namespace testing_support {

// Every cell of `screen`: characters (the empty character as a space) and attributes.
inline bool Shows(const AnsiScreen& terminal, const orderdesk::TextScreen& screen) {
    for (int cell = 0; cell < 2000; ++cell) {
        const uint8_t character = screen[cell * 2] == 0 ? ' ' : screen[cell * 2];
        if (terminal.Char(cell % 80, cell / 80) != character) return false;
        if (terminal.Attribute(cell % 80, cell / 80) != screen[cell * 2 + 1]) return false;
    }
    return true;
}

inline std::string RowText(const AnsiScreen& terminal, int row, int column, int length) {
    std::string text;
    for (int at = column; at < column + length; ++at) text += static_cast<char>(terminal.Char(at, row));
    return text;
}

}  // namespace testing_support
