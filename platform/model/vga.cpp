/*
 * Keeps the adapter's state: a mode set loads palettes and may clear the memory of its own mode,
 * and the DAC ports read or write entries a byte at a time. Reading and writing have separate
 * indexes and component counters, so one does not disturb the other. Three data bytes make an
 * entry, after which the index moves on by itself.
 */
#include "vga.h"

#include <algorithm>

#include "vga_palettes.h"

namespace pc {

Vga::Vga() { ApplyMode(0x03, true); }

void Vga::ApplyMode(uint8_t mode, bool clearMemory) {
    mode_ = mode;
    attributePalette_ = kTextAttributePalette;
    // Drops a half-sent or half-read entry; the two index registers keep their values.
    writeComponent_ = 0;
    readComponent_ = 0;
    if (mode == 0x13) {
        if (clearMemory) std::fill(graphics_.begin(), graphics_.end(), 0);
        dac_ = kDefaultPalette13h;
    } else {
        if (clearMemory) {
            for (size_t i = 0; i < text_.size(); i += 2) {
                text_[i] = ' ';
                text_[i + 1] = 0x07;
            }
        }
        // A text mode set loads only the 64 entries the attribute controller can reach.
        std::copy(kDefaultPalette03h.begin(), kDefaultPalette03h.end(), dac_.begin());
    }
}

void Vga::StoreDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    // The index wraps at 256, so 256 lands on entry 0, and the masks below keep each component
    // within 0-63.
    uint8_t* entry = &dac_[static_cast<size_t>(index & 0xFF) * 3];
    entry[0] = red & 0x3F;
    entry[1] = green & 0x3F;
    entry[2] = blue & 0x3F;
}

void Vga::WriteDacWriteIndex(uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
}

void Vga::WriteDacReadIndex(uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
}

bool Vga::WriteDacData(uint8_t value) {
    // The DAC latches red and green and stores the entry with its blue.
    writeLatch_[writeComponent_] = value;
    if (++writeComponent_ < 3) return false;
    StoreDacEntry(writeIndex_, writeLatch_[0], writeLatch_[1], writeLatch_[2]);
    writeComponent_ = 0;
    // An eight-bit index, so entry 255 is followed by entry 0.
    ++writeIndex_;
    return true;
}

uint8_t Vga::ReadDacData() {
    uint8_t value = dac_[static_cast<size_t>(readIndex_) * 3 + readComponent_];
    if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
    }
    return value;
}

}  // namespace pc
