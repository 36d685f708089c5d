#include "cpu.h"

#include "machine.h"

namespace pc {

uint8_t PortIn(uint16_t port) {
    Machine& m = M();
    switch (port) {
    case kPortInputStatus1:
        m.BeginCall(Machine::Call::StatusRead);
        return m.ReadInputStatus();
    case kPortDacData:
        m.BeginCall(Machine::Call::Other);
        return m.vga.ReadDacData();
    case kPortDacWriteIndex:
        m.BeginCall(Machine::Call::Other);
        return m.vga.dacWriteIndex();
    default:
        m.BeginCall(Machine::Call::Other);
        return 0xFF;   // nothing answers on the bus
    }
}

void PortOut(uint16_t port, uint8_t value) {
    Machine& m = M();
    switch (port) {
    case kPortDacData:
        m.BeginCall(Machine::Call::DacDataWrite);
        m.OnDacDataWrite(value);
        return;
    case kPortDacWriteIndex:
        m.BeginCall(Machine::Call::Other);
        m.vga.WriteDacWriteIndex(value);
        return;
    case kPortDacReadIndex:
        m.BeginCall(Machine::Call::Other);
        m.vga.WriteDacReadIndex(value);
        m.Emit(TraceEvent("dacread").Str("via", "ports").Int("first", value));
        return;
    default:
        m.BeginCall(Machine::Call::Other);
        return;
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
