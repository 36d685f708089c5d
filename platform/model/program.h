// A program as the front ends start it: a name and an entry point. The list
// of the release's programs is the composition root's (runners/).
#pragma once

#include <string_view>

namespace pc {

class Machine;

struct Program {
    std::string_view name;
    int (*main)();   // the exit code of a normal end
    // The tune it plays from its directory, when it has one (a capture of a
    // run without it is silent, and pcrun says so).
    std::string_view tune = {};
};

// Runs `program` on `machine` from its DOS prompt and returns its exit code,
// whether it returned or ended at once (run-time error, break, a front end).
int RunProgram(Machine& machine, const Program& program);

}  // namespace pc
