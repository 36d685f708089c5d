// A program of the release as the front ends start it.
#pragma once

#include <string_view>

namespace pc {

class Machine;

struct Program {
    std::string_view name;
    int (*main)();   // the exit code of a normal end
};

// Runs `program` on `machine` from its DOS prompt and returns its exit code,
// whether it returned or ended at once (run-time error, break, a front end).
int RunProgram(Machine& machine, const Program& program);

// The release's programs, for the runners that can start any of them.
extern const Program kBanneraProgram;
extern const Program kBannerbProgram;
extern const Program kBannercProgram;
extern const Program kOrderdeskProgram;

}  // namespace pc
