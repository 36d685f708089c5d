// The model PC as one object: its devices and the BIOS and DOS state that the
// services share. One machine is current at a time; the services that the
// programs call reach it through M().
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bios_data_area.h"
#include "console_state.h"
#include "dos_files.h"
#include "dos_memory.h"
#include "host.h"
#include "keyboard_handler.h"
#include "trace.h"
#include "vga.h"

namespace pc {

// A device that a program's library adds to the machine (the module player):
// the machine owns it and ends it before its own devices and state. What this
// buys: the player lives in a room above the model, so the model cannot name
// its type; through this base the machine still destroys it, with its sound
// thread, at the right moment, and a program without music carries none.
class OptionalDevice {
public:
    virtual ~OptionalDevice() = default;
};

class Machine {
public:
    explicit Machine(Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host;
    Trace trace;
    BiosDataArea bda;
    Vga vga;
    KeyboardHandler keyboard;
    ConsoleState console;
    DosFiles files;
    DosMemory memory;

    bool interruptsEnabled = true;
    // Raised by the BIOS through INT 1Bh on Ctrl-Break; the console acts on it.
    bool breakRaised = false;

    // The module player's state, made at its first call; none in a program
    // without music. Declared after the devices, so it goes before them.
    std::unique_ptr<OptionalDevice> player;

    int64_t Now() const { return host.NowNs(); }

    // The DOS prompt from which the program was started: text mode 3, a
    // command line, the cursor on the line below.
    void ShowDosPrompt(std::string_view commandLine);

    // A scan code from the keyboard (front ends and scripts).
    KeyEvent ReceiveScanCode(uint8_t code);

    // Every service call goes through here first (through a ServiceCall), so
    // that a run of DAC data writes or of status reads is known to have ended.
    enum class Call { Other, DacDataWrite, StatusRead };
    void BeginCall(Call kind);
    void Emit(const TraceEvent& event);

    // Port-level work that needs the clock and the trace.
    void OnDacDataWrite(uint8_t value);
    uint8_t ReadInputStatus();

private:
    void FlushDacRun();

    struct DacRun {
        bool active = false;
        int first = 0;
        int64_t startNs = 0;
        bool interrupts = false;
        std::basic_string<uint8_t> bytes;
    } dacRun_;

    struct StatusPoll {
        bool active = false;
        int64_t timeNs = 0;
        uint8_t last = 0;
        bool retraceOnly = false;
    } poll_;

    Machine* previous_ = nullptr;
};

// The current machine. A Machine makes itself current while it exists.
Machine& M();

// One service call on a machine, held for the call's length: taking it ends
// whatever run of DAC data writes or status reads the program was in, unless
// the call continues that run.
class ServiceCall {
public:
    explicit ServiceCall(Machine::Call kind = Machine::Call::Other) : ServiceCall(M(), kind) {}
    ServiceCall(Machine& on, Machine::Call kind) : machine(on) { machine.BeginCall(kind); }
    ServiceCall(const ServiceCall&) = delete;
    ServiceCall& operator=(const ServiceCall&) = delete;

    Machine& machine;
};

}  // namespace pc
