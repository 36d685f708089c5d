#include "bios_video.h"

#include "bios_data_area.h"
#include "machine.h"
#include "video_mode.h"
#include "vga_timing.h"

namespace pc {

void BiosSetVideoMode(uint8_t mode) {
    ServiceCall call;
    Machine& m = call.machine;
    uint8_t number = ApplyVideoMode(m.vga, m.bda, mode);
    m.Emit(TraceEvent("mode").Int("mode", number));
}

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    ServiceCall call;
    Machine& m = call.machine;
    m.bda.SetByte(bda::kCursorStartLine, startLine);
    m.bda.SetByte(bda::kCursorEndLine, endLine);
    m.Emit(TraceEvent("cursor").Int("start", startLine).Int("end", endLine));
}

void BiosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb) {
    ServiceCall call;
    Machine& m = call.machine;
    for (int i = 0; i < count; ++i)
        m.vga.StoreDacEntry((first + i) & 0xFF, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    if (m.trace.Enabled()) {
        int64_t now = m.Now();
        m.Emit(TraceEvent("dac")
                   .Str("via", "bios")
                   .Int("first", first)
                   .Int("count", count)
                   .Hex("rgb", rgb, static_cast<size_t>(count) * 3)
                   .Int("frame", vga_timing::FrameAt(now))
                   .Bool("retrace", (vga_timing::StatusAt(now) & vga_timing::kVerticalRetrace) != 0)
                   .Bool("irq", m.interruptsEnabled));
    }
}

void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* rgb) {
    ServiceCall call;
    Machine& m = call.machine;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = &m.vga.dac()[static_cast<size_t>((first + i) & 0xFF) * 3];
        rgb[i * 3] = entry[0];
        rgb[i * 3 + 1] = entry[1];
        rgb[i * 3 + 2] = entry[2];
    }
    m.Emit(TraceEvent("dacread").Str("via", "bios").Int("first", first).Int("count", count));
}

}  // namespace pc
