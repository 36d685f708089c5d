#include "cpu.h"

#include "machine.h"
#include "trace_events.h"

namespace pc {

uint8_t PortIn(uint16_t port) {
    // Status reads in a row are one poll; see Machine::ReadInputStatus.
    ServiceCall call(port == kPortInputStatus1 ? Machine::Call::StatusRead : Machine::Call::Other);
    Machine& m = call.machine;
    switch (port) {
    case kPortInputStatus1: return m.ReadInputStatus();
    case kPortDacData: return m.vga.ReadDacData();
    case kPortDacWriteIndex: return m.vga.dacWriteIndex();
    default: return 0xFF;   // nothing answers on the bus
    }
}

void PortOut(uint16_t port, uint8_t value) {
    // Data writes in a row are one DAC run, traced as one block.
    ServiceCall call(port == kPortDacData ? Machine::Call::DacDataWrite : Machine::Call::Other);
    Machine& m = call.machine;
    switch (port) {
    case kPortDacData: m.OnDacDataWrite(value); return;
    case kPortDacWriteIndex: m.vga.WriteDacWriteIndex(value); return;
    case kPortDacReadIndex:
        m.vga.WriteDacReadIndex(value);
        m.Emit(DacReadEvent("ports", value, std::nullopt));
        return;
    default: return;
    }
}

void PortOutBlock(uint16_t port, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) PortOut(port, bytes[i]);
}

void DisableInterrupts() {
    // Not a service call of its own: a DAC run may go on across it.
    M().interruptsEnabled = false;
}

void EnableInterrupts() { M().interruptsEnabled = true; }

bool IsAt286OrLater() { return true; }

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    Machine& m = M();
    if (segment == 0x0040) return m.bda.Byte(offset);
    if (segment == 0x0000 && offset >= 0x400 && offset < 0x500) return m.bda.Byte(offset - 0x400);
    if (segment == kGraphicsSegment) return m.vga.graphicsMemory()[offset];
    if (segment == kTextSegment && offset < 0x8000) return m.vga.textMemory()[offset];
    return 0;
}

uint8_t* VideoMemory(uint16_t segment) {
    if (segment == kGraphicsSegment) return M().vga.graphicsMemory();
    if (segment == kTextSegment) return M().vga.textMemory();
    return nullptr;
}

}  // namespace pc
