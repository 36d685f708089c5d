// Where a program reaches the VGA: its I/O ports, the status bits of input
// status register 1, and the video memory segments. The model answers at
// these numbers; the programs address them.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr uint16_t kPortDacData = 0x3C9;
inline constexpr uint16_t kPortInputStatus1 = 0x3DA;

// Input status register 1 (port 3DAh).
inline constexpr uint8_t kStatusDisplayInactive = 0x01;
inline constexpr uint8_t kStatusVerticalRetrace = 0x08;

inline constexpr uint16_t kGraphicsSegment = 0xA000;   // mode 13h, 64,000 bytes
inline constexpr uint16_t kTextSegment = 0xB800;       // the colour text page

}  // namespace pc
