/*
 * Splits the mode byte into number and keep-memory bit, sets the adapter, then writes the matching
 * BIOS data, cursor position and shape included.
 */
#include "video_mode.h"

namespace pc {

uint8_t ApplyVideoMode(Vga& vga, BiosDataArea& bda, uint8_t mode) {
    uint8_t number = mode & 0x7F;
    bool clear = (mode & 0x80) == 0;
    // For example, 0x93 selects mode 13h and leaves the memory as it was.
    vga.ApplyMode(number == 0x13 ? 0x13 : 0x03, clear);
    bda.SetByte(bda::kVideoMode, number);
    bda.SetWord(bda::kScreenColumns, number == 0x13 ? 40 : 80);
    bda.SetWord(bda::kVideoPageSize, number == 0x13 ? 0x0000 : 0x1000);
    bda.SetWord(bda::kCursorPosPage0, 0);
    bda.SetByte(bda::kCursorStartLine, 0x06);
    bda.SetByte(bda::kCursorEndLine, 0x07);
    bda.SetByte(bda::kScreenRowsMinus1, 24);
    bda.SetWord(bda::kCharHeight, number == 0x13 ? 8 : 16);
    return number;
}

}  // namespace pc
