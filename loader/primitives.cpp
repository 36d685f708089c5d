#include "primitives.h"

#include <cmath>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "console.h"
#include "cpu.h"

namespace loader {

namespace {

constexpr int kFadeSteps = 52;
constexpr unsigned kFadeStepDelayMs = 8;

// One block read of the DAC from entry 0, for both members of the family.
void ReadDacEntries(uint8_t* destination, uint16_t entries) { pc::BiosReadDacBlock(0, entries, destination); }

// One fade for both members: `Entries` entries from 0, 52 block writes, each
// followed by the fixed delay.
template <size_t Entries>
void FadeDacEntries(const std::array<uint8_t, Entries * 3>& palette, bool fadeOut) {
    DacPalette scratch{};
    for (int step = 0; step < kFadeSteps; ++step) {
        for (size_t k = 0; k < Entries * 3; ++k) scratch[k] = FadeStepValue(palette[k], step, fadeOut);
        pc::BiosSetDacBlock(0, Entries, scratch.data());
        pc::ConsoleDelay(kFadeStepDelayMs);
    }
}

}  // namespace

uint8_t FadeStepValue(uint8_t c, int step, bool fadeOut) {
    double factor = step / 51.0;
    if (fadeOut) factor = 1.0 - factor;
    return static_cast<uint8_t>(std::lround(c * factor));
}

void SetVideoMode(uint8_t mode) { pc::BiosSetVideoMode(mode); }

void ReadDac64(TextPalette& destination) { ReadDacEntries(destination.data(), 64); }
void ReadDac256(DacPalette& destination) { ReadDacEntries(destination.data(), 256); }

void FadeDac64(TextPalette palette, bool fadeOut) { FadeDacEntries<64>(palette, fadeOut); }
void FadeDac256(DacPalette palette, bool fadeOut) { FadeDacEntries<256>(palette, fadeOut); }

void BlackOutDac() {
    while ((pc::PortIn(pc::kPortInputStatus1) & pc::kStatusVerticalRetrace) == 0) {
    }
    while ((pc::PortIn(pc::kPortInputStatus1) & pc::kStatusVerticalRetrace) != 0) {
    }
    pc::PortOut(pc::kPortDacWriteIndex, 0);
    for (int i = 0; i < 768; ++i) pc::PortOut(pc::kPortDacData, 0);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::PortOut(pc::kPortDacWriteIndex, index);
    pc::PortOut(pc::kPortDacData, red);
    pc::PortOut(pc::kPortDacData, green);
    pc::PortOut(pc::kPortDacData, blue);
}

void WaitKey() { pc::BiosReadKey(); }

void ApplyPaletteTable(PaletteTable table) {
    for (const PaletteEntry& entry : table) SetDacEntry(entry.index, entry.red, entry.green, entry.blue);
}

}  // namespace loader
