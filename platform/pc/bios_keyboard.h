// The keyboard BIOS (INT 16h) service that the programs use.
#pragma once

#include <cstdint>

namespace pc {

// AH=00h: waits for a key and removes it from the type-ahead buffer. The
// word holds the scan code in its high byte and the character in its low byte.
uint16_t BiosReadKey();

}  // namespace pc
