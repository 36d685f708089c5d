#include "screen_fader.h"

#include "cpu.h"

namespace orderdesk {

DacPalette ReferencePalette{};
DacWriter ActiveDacWriter = nullptr;

namespace {

bool InVerticalRetrace() { return (pc::PortIn(pc::kPortInputStatus1) & pc::kStatusVerticalRetrace) != 0; }

// Lets a retrace in progress end, then waits for the next one to begin, so
// that each write starts at a retrace edge and no two share a frame.
void WaitForRetraceStart() {
    while (InVerticalRetrace()) {
    }
    while (!InVerticalRetrace()) {
    }
}

}  // namespace

bool IsAt286OrLater() { return pc::IsAt286OrLater(); }

void ReadDacPorts(DacPalette& palette) {
    // The DAC steps to the next entry by itself after each blue.
    pc::PortOut(pc::kPortDacReadIndex, 0);
    for (uint8_t& component : palette) component = pc::PortIn(pc::kPortDacData);
}

void WriteDacLoop(const DacPalette& palette) {
    WaitForRetraceStart();
    pc::DisableInterrupts();
    pc::PortOut(pc::kPortDacWriteIndex, 0);
    for (uint8_t component : palette) pc::PortOut(pc::kPortDacData, component);
    pc::EnableInterrupts();
}

void WriteDacBlock(const DacPalette& palette) {
    WaitForRetraceStart();
    pc::DisableInterrupts();
    pc::PortOut(pc::kPortDacWriteIndex, 0);
    pc::PortOutBlock(pc::kPortDacData, palette.data(), palette.size());
    pc::EnableInterrupts();
}

void InitScreenFader() {
    ActiveDacWriter = IsAt286OrLater() ? &WriteDacBlock : &WriteDacLoop;
    ReadDacPorts(ReferencePalette);
}

void ScreenFadeOut() {
    // Starts from the reference, not from the DAC: a fade out always follows
    // the program start or a fade in.
    DacPalette working = ReferencePalette;
    for (int step = 0; step < kFadeOutSteps; ++step) {
        for (uint8_t& component : working)
            if (component != 0) --component;
        ActiveDacWriter(working);
    }
}

void ScreenFadeIn() {
    DacPalette working;
    ReadDacPorts(working);
    for (int step = 0; step < kFadeInSteps; ++step) {
        for (size_t i = 0; i < working.size(); ++i)
            if (working[i] != ReferencePalette[i]) ++working[i];
        ActiveDacWriter(working);
    }
}

}  // namespace orderdesk
