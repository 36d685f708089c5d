#include "bios_video.h"

#include "bios_data_area.h"
#include "machine.h"
#include "vga_timing.h"

namespace pc {

void BiosSetVideoMode(uint8_t mode) {
    Machine& m = M();
    m.BeginCall(Machine::Call::Other);
    uint8_t number = mode & 0x7F;
    bool clear = (mode & 0x80) == 0;
    m.vga.ApplyMode(number == 0x13 ? 0x13 : 0x03, clear);
    BiosDataArea& bda = m.bda;
    bda.SetByte(bda::kVideoMode, number);
    bda.SetWord(bda::kScreenColumns, number == 0x13 ? 40 : 80);
    bda.SetWord(bda::kVideoPageSize, number == 0x13 ? 0x0000 : 0x1000);
    bda.SetWord(bda::kCursorPosPage0, 0);
    bda.SetByte(bda::kCursorStartLine, 0x06);
    bda.SetByte(bda::kCursorEndLine, 0x07);
    bda.SetByte(bda::kScreenRowsMinus1, 24);
    bda.SetWord(bda::kCharHeight, number == 0x13 ? 8 : 16);
    m.Emit(TraceEvent("mode").Int("mode", number));
}

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    Machine& m = M();
    m.BeginCall(Machine::Call::Other);
    m.bda.SetByte(bda::kCursorStartLine, startLine);
    m.bda.SetByte(bda::kCursorEndLine, endLine);
    m.Emit(TraceEvent("cursor").Int("start", startLine).Int("end", endLine));
}

void BiosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb) {
    Machine& m = M();
    m.BeginCall(Machine::Call::Other);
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
    Machine& m = M();
    m.BeginCall(Machine::Call::Other);
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = &m.vga.dac()[static_cast<size_t>((first + i) & 0xFF) * 3];
        rgb[i * 3] = entry[0];
        rgb[i * 3 + 1] = entry[1];
        rgb[i * 3 + 2] = entry[2];
    }
    m.Emit(TraceEvent("dacread").Str("via", "bios").Int("first", first).Int("count", count));
}

}  // namespace pc
