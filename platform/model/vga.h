// The VGA adapter: video memory, the DAC with its index registers, the text
// attribute mapping and the mode the BIOS set. Pure hardware state; the
// timing of the status register lives in vga_timing.h.
#pragma once

#include <array>
#include <cstdint>

#include "vga_io.h"

namespace pc {

inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextPageBytes = kTextColumns * kTextRows * 2;

using DacBytes = std::array<uint8_t, 768>;

class Vga {
public:
    Vga();

    uint8_t mode() const { return mode_; }
    bool IsGraphicsMode() const { return mode_ == 0x13; }

    // What a BIOS mode set does to the adapter (no BIOS data area changes).
    void ApplyMode(uint8_t mode, bool clearMemory);

    // The 768 DAC bytes (6-bit values), entry order, red green blue.
    const DacBytes& dac() const { return dac_; }
    void StoreDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue);

    // DAC ports. Returns true from WriteDacData when the byte completed an entry.
    void WriteDacWriteIndex(uint8_t index);
    void WriteDacReadIndex(uint8_t index);
    bool WriteDacData(uint8_t value);
    uint8_t ReadDacData();
    uint8_t dacWriteIndex() const { return writeIndex_; }

    uint8_t* graphicsMemory() { return graphics_.data(); }
    const uint8_t* graphicsMemory() const { return graphics_.data(); }
    uint8_t* textMemory() { return text_.data(); }
    const uint8_t* textMemory() const { return text_.data(); }

    // The DAC entry that text colour 0-15 shows.
    uint8_t TextColourEntry(int colour) const { return attributePalette_[colour & 15]; }

private:
    uint8_t mode_ = 0x03;
    DacBytes dac_{};
    std::array<uint8_t, 0x10000> graphics_{};
    std::array<uint8_t, 0x8000> text_{};
    std::array<uint8_t, 16> attributePalette_{};

    uint8_t writeIndex_ = 0;
    int writeComponent_ = 0;
    std::array<uint8_t, 3> writeLatch_{};
    uint8_t readIndex_ = 0;
    int readComponent_ = 0;
};

}  // namespace pc
