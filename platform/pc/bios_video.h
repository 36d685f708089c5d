// The video BIOS (INT 10h) services that the programs use.
#pragma once

#include <cstdint>

namespace pc {

// AH=00h. Bit 7 of the mode keeps the video memory; otherwise it is cleared.
// Sets the mode byte at 0040:0049 and loads the mode's default palette.
void BiosSetVideoMode(uint8_t mode);
// AH=01h: CH = start line (bit 5 hides the cursor), CL = end line.
void BiosSetCursorShape(uint8_t startLine, uint8_t endLine);
// AX=1012h: `count` entries from `first`, three 6-bit bytes an entry.
void BiosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb);
// AX=1017h.
void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* rgb);

}  // namespace pc
