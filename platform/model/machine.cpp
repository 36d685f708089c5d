#include "machine.h"

#include <algorithm>
#include <cassert>

#include "vga_timing.h"
#include "video_mode.h"

namespace pc {

namespace {
Machine* current = nullptr;
}

Machine& M() {
    assert(current != nullptr && "no machine is running");
    return *current;
}

Machine::Machine(Host& h) : host(h), keyboard(bda), previous_(current) {
    current = this;
    keyboard.Reset();
    // Power-on state of a colour VGA in text mode 3.
    bda.SetWord(bda::kCrtcBase, 0x3D4);
    ApplyVideoMode(vga, bda, 0x03);
}

Machine::~Machine() { current = previous_; }

void Machine::ShowDosPrompt(std::string_view commandLine) {
    uint8_t* text = vga.textMemory();
    std::string line = "C:\\>" + std::string(commandLine);
    for (size_t i = 0; i < line.size() && i < static_cast<size_t>(kTextColumns); ++i) {
        text[i * 2] = static_cast<uint8_t>(line[i]);
        text[i * 2 + 1] = 0x07;
    }
    bda.SetByte(bda::kCursorPosPage0, 0);       // column
    bda.SetByte(bda::kCursorPosPage0 + 1, 1);   // row
}

KeyEvent Machine::ReceiveScanCode(uint8_t code) {
    KeyEvent event = keyboard.ReceiveScanCode(code);
    if (event == KeyEvent::Break) breakRaised = true;   // INT 1Bh
    return event;
}

void Machine::BeginCall(Call kind) {
    if (kind != Call::DacDataWrite) FlushDacRun();
    if (kind != Call::StatusRead) poll_.active = false;
}

void Machine::Emit(const TraceEvent& event) {
    FlushDacRun();
    trace.Emit(Now(), event);
}

void Machine::OnDacDataWrite(uint8_t value) {
    if (!dacRun_.active) {
        int64_t now = Now();
        dacRun_.active = true;
        dacRun_.first = vga.dacWriteIndex();
        dacRun_.startNs = now;
        dacRun_.inRetrace = (vga_timing::StatusAt(now) & vga_timing::kVerticalRetrace) != 0;
        dacRun_.interrupts = false;
        dacRun_.bytes.clear();
    }
    dacRun_.interrupts = dacRun_.interrupts || interruptsEnabled;
    if (trace.Enabled()) dacRun_.bytes.push_back(value);
    vga.WriteDacData(value);
}

void Machine::FlushDacRun() {
    if (!dacRun_.active) return;
    dacRun_.active = false;
    if (!trace.Enabled()) return;
    trace.Emit(dacRun_.startNs, TraceEvent("dac")
                                    .Str("via", "ports")
                                    .Int("first", dacRun_.first)
                                    .Int("count", static_cast<int64_t>((dacRun_.bytes.size() + 2) / 3))
                                    .Hex("rgb", dacRun_.bytes.data(), dacRun_.bytes.size())
                                    .Int("frame", vga_timing::FrameAt(dacRun_.startNs))
                                    .Bool("retrace", dacRun_.inRetrace)
                                    .Bool("irq", dacRun_.interrupts));
}

uint8_t Machine::ReadInputStatus() {
    // A program polls the register in a tight loop. The first read of a run
    // of reads answers at once; a read that follows one means the program is
    // waiting for a change, so time moves on to the next change, sleeping in
    // the real clock. Once the caller has let a change of the blanking bit
    // pass, it waits for the retrace bit, and only its edges wake it.
    if (!poll_.active) {
        poll_.active = true;
        poll_.timeNs = Now();
        poll_.retraceOnly = false;
        poll_.last = vga_timing::StatusAt(poll_.timeNs);
        return poll_.last;
    }
    uint8_t mask = poll_.retraceOnly ? vga_timing::kVerticalRetrace
                                     : (vga_timing::kVerticalRetrace | vga_timing::kDisplayInactive);
    int64_t next = vga_timing::NextStatusChange(poll_.timeNs, mask);
    if (next > Now()) host.WaitUntil(next, nullptr);
    // The program reads the register when it wakes: a wake that the host
    // made late sees the raster as it is by then, so a retrace it slept
    // through is over and the program waits for the next one.
    poll_.timeNs = std::max(next, Now());
    uint8_t status = vga_timing::StatusAt(poll_.timeNs);
    uint8_t changed = status ^ poll_.last;
    if ((changed & vga_timing::kDisplayInactive) != 0 && (changed & vga_timing::kVerticalRetrace) == 0)
        poll_.retraceOnly = true;
    poll_.last = status;
    return status;
}

}  // namespace pc
