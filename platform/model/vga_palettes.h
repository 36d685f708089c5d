#pragma once

#include <array>
#include <cstdint>

namespace pc {

extern const std::array<uint8_t, 768> kDefaultPalette13h;
extern const std::array<uint8_t, 192> kDefaultPalette03h;
// Attribute controller palette registers 0-15 in text mode: the DAC entry
// that each of the 16 text colours shows.
extern const std::array<uint8_t, 16> kTextAttributePalette;

}  // namespace pc
