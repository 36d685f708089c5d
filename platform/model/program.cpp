#include "program.h"

#include "machine.h"

namespace pc {

int RunProgram(Machine& machine, const Program& program) {
    machine.ShowDosPrompt(program.name);
    int code = 0;
    try {
        code = program.main();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    }
    ServiceCall call(machine, Machine::Call::Other);
    int pendingKeys = 0;
    for (uint16_t at = machine.bda.Word(bda::kKeyBufferHead); at != machine.bda.Word(bda::kKeyBufferTail);) {
        ++pendingKeys;
        at = static_cast<uint16_t>(at + 2 == bda::kKeyBufferEnd ? bda::kKeyBufferStart : at + 2);
    }
    // What the program left in the type-ahead buffer stays there for DOS.
    machine.Emit(TraceEvent("exit").Int("code", code).Int("pendingKeys", pendingKeys));
    return code;
}

}  // namespace pc
