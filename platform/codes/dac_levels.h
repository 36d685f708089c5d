// The one conversion between a 6-bit DAC value and the 8-bit level a display
// (or a PNG palette) shows for it, and its inverse. The renderer, the asset
// converter and the picture generator all use it.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// 0..63 onto 0..255, rounded: 0 -> 0, 21 -> 85, 42 -> 170, 63 -> 255.
constexpr uint8_t Dac6To8(uint8_t value) { return static_cast<uint8_t>((value * 255 + 31) / 63); }

// The 6-bit value whose level is `level`; nullopt for the 192 levels that no
// 6-bit value makes.
constexpr std::optional<uint8_t> Dac8To6(uint8_t level) {
    uint8_t value = static_cast<uint8_t>((level * 63 + 127) / 255);
    if (Dac6To8(value) != level) return std::nullopt;
    return value;
}

}  // namespace pc
