// What the text console service keeps between its calls, held by the machine.
#pragma once

#include <cstdint>

namespace pc {

struct ConsoleState {
    bool started = false;
    uint8_t attribute = 0x07;        // the current text attribute
    uint8_t startAttribute = 0x07;   // found at the cursor at start-up, blink bit cleared
    int pendingScanCode = -1;        // second half of an extended key
};

}  // namespace pc
