// Processor services: port input and output, a block output to one port,
// the interrupt flag, and the processor-generation test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vga_io.h"   // the ports and segments these calls take

namespace pc {

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// REP OUTSB: `count` bytes to one port.
void PortOutBlock(uint16_t port, const uint8_t* bytes, size_t count);
void DisableInterrupts();   // CLI
void EnableInterrupts();    // STI
// The PUSH SP test: an 80286 or later pushes SP as it was before the push.
// The model is a later processor, so the test is always true here.
bool IsAt286OrLater();

// A byte of conventional memory that the model keeps: the BIOS data area
// (segment 0040h) and the two video memory segments.
uint8_t PeekByte(uint16_t segment, uint16_t offset);
// The video memory segment A000h (64 KB) or B800h (32 KB) for direct writes.
uint8_t* VideoMemory(uint16_t segment);

}  // namespace pc
