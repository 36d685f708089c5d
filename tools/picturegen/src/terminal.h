// The board's terminal: a monitor on a stand, its green screen showing the connect message.
#pragma once

#include "grid.h"
#include "palette.h"

namespace picturegen {

struct TerminalColours {
    const Ramp* grey;      // the case
    const Ramp* phosphor;  // the screen
    const Ramp* darkGrey;  // the cast shadow
    const Ramp* glow;      // the power lamp
    std::uint8_t white;
};

// Draws the terminal with the upper-left corner of its case at (left, top); it is 84 wide and 84 high.
void DrawTerminal(Canvas& canvas, int left, int top, const TerminalColours& colours);

}  // namespace picturegen
