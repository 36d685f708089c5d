#include "program.h"

#include "machine.h"
#include "trace_events.h"

namespace pc {

int RunProgram(Machine& machine, const Program& program, DosPrompt prompt) {
    if (prompt == DosPrompt::Shown) machine.ShowDosPrompt(program.name);
    int code = 0;
    try {
        code = program.main();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    }
    ServiceCall call(machine, Machine::Call::Other);
    // What the program left in the type-ahead buffer stays there for DOS.
    machine.Emit(ExitEvent(code, KeyBufferCount(machine.bda)));
    return code;
}

}  // namespace pc
