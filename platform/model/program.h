// A program as the front ends start it: a name and an entry point. The list
// of the release's programs is the composition root's (runners/).
#pragma once

#include <string_view>

namespace pc {

class Machine;

struct Program {
    std::string_view name;
    int (*main)();   // the exit code of a normal end
    // Whether it shows a mode 13h picture: a terminal is asked about sixel
    // images only for a program that has one to show.
    bool hasPicture = true;
    // The tune it plays from its directory, when it has one (a capture of a
    // run without it is silent, and pcrun says so).
    std::string_view tune = {};
};

// Whether the run begins with the DOS prompt line that started the program
// (as on the PC), or on a clear screen (a door: the caller never saw DOS).
enum class DosPrompt { Shown, Left };

// Runs `program` on `machine` (from its DOS prompt, unless left out) and
// returns its exit code, whether it returned or ended at once (run-time
// error, break, a front end).
int RunProgram(Machine& machine, const Program& program, DosPrompt prompt = DosPrompt::Shown);

}  // namespace pc
