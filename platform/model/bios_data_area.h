// The BIOS data area at segment 0040h: the 256 bytes through which the BIOS
// services and the programs share state (video mode, cursor, keyboard buffer).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Offsets within segment 0040h.
namespace bda {
inline constexpr uint16_t kKeyboardFlags1 = 0x17;   // shift, ctrl, alt, locks
inline constexpr uint16_t kKeyboardFlags2 = 0x18;   // keys held down
inline constexpr uint16_t kAltKeypadValue = 0x19;   // Alt + keypad digits so far
inline constexpr uint16_t kKeyBufferHead = 0x1A;    // word: offset of next key
inline constexpr uint16_t kKeyBufferTail = 0x1C;    // word: offset of next free slot
inline constexpr uint16_t kKeyBufferStart = 0x1E;   // 16 words up to 3Dh
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kScreenColumns = 0x4A;    // word
inline constexpr uint16_t kVideoPageSize = 0x4C;    // word
inline constexpr uint16_t kCursorPosPage0 = 0x50;   // byte column, byte row
inline constexpr uint16_t kCursorEndLine = 0x60;
inline constexpr uint16_t kCursorStartLine = 0x61;
inline constexpr uint16_t kCrtcBase = 0x63;         // word: 3D4h colour, 3B4h mono
inline constexpr uint16_t kBreakFlag = 0x71;        // bit 7 set by Ctrl-Break
inline constexpr uint16_t kScreenRowsMinus1 = 0x84;
inline constexpr uint16_t kCharHeight = 0x85;       // word
inline constexpr uint16_t kKeyboardFlags3 = 0x96;   // E0/E1 prefix seen, right keys
}  // namespace bda

struct BiosDataArea {
    std::array<uint8_t, 256> bytes{};

    uint8_t Byte(uint16_t offset) const { return bytes[offset & 0xFF]; }
    void SetByte(uint16_t offset, uint8_t value) { bytes[offset & 0xFF] = value; }
    uint16_t Word(uint16_t offset) const {
        return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
    }
    void SetWord(uint16_t offset, uint16_t value) {
        SetByte(offset, static_cast<uint8_t>(value));
        SetByte(offset + 1, static_cast<uint8_t>(value >> 8));
    }
};

}  // namespace pc
