// The VGA's 9x16 text font in code page 437 order (generated at build time).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

extern const std::array<std::array<uint16_t, 16>, 256> kVgaFont9x16;

}  // namespace pc
