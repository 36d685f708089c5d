// What the video BIOS's mode set (INT 10h AH=00h) does to the adapter and to
// the BIOS data area, for the service and for the machine's power-on.
#pragma once

#include <cstdint>

#include "bios_data_area.h"
#include "vga.h"

namespace pc {

// Bit 7 of `mode` keeps the video memory; otherwise it is cleared. Mode 13h
// is 320x200x256, every other mode the colour text mode 3. Returns the mode
// number without bit 7, as stored at 0040:0049.
uint8_t ApplyVideoMode(Vga& vga, BiosDataArea& bda, uint8_t mode);

}  // namespace pc
