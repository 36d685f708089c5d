/*
 * Carries out the video services on the machine's adapter and BIOS data area and reports each as a
 * trace event. The work is done before the event is emitted.
 */
#include "bios_video.h"

#include "bios_data_area.h"
#include "machine.h"
#include "trace_events.h"
#include "video_mode.h"

namespace pc {

void BiosSetVideoMode(uint8_t mode) {
    ServiceCall call;
    Machine& m = call.machine;
    uint8_t number = ApplyVideoMode(m.vga, m.bda, mode);
    m.Emit(ModeEvent(number));
}

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    ServiceCall call;
    Machine& m = call.machine;
    m.bda.SetByte(bda::kCursorStartLine, startLine);
    m.bda.SetByte(bda::kCursorEndLine, endLine);
    m.Emit(CursorEvent(startLine, endLine));
}

void BiosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb) {
    ServiceCall call;
    Machine& m = call.machine;
    // Entry numbers wrap at 256: first 254 and count 4 store entries 254, 255, 0 and 1.
    for (int i = 0; i < count; ++i)
        m.vga.StoreDacEntry((first + i) & 0xFF, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    // Spares the hex text of up to 768 bytes for a full palette when no sink is set.
    if (m.trace.Enabled()) {
        m.Emit(DacEvent("bios", first, rgb, static_cast<size_t>(count) * 3, m.Now(), m.interruptsEnabled));
    }
}

void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* rgb) {
    ServiceCall call;
    Machine& m = call.machine;
    for (int i = 0; i < count; ++i) {
        // Wraps as the block write does; `rgb` must have room for count * 3 bytes.
        const uint8_t* entry = &m.vga.dac()[static_cast<size_t>((first + i) & 0xFF) * 3];
        rgb[i * 3] = entry[0];
        rgb[i * 3 + 1] = entry[1];
        rgb[i * 3 + 2] = entry[2];
    }
    m.Emit(DacReadEvent("bios", first, count));
}

}  // namespace pc
