// The headless runner: runs one program on the model PC with a virtual
// clock and a script of keys, and records what happened.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "program.h"

namespace pc {

// What a caller inside the process may take instead of files and stdout.
struct PcrunCapture {
    std::string* stdoutText = nullptr;
    std::vector<std::string>* traceLines = nullptr;
};

// `args` are pcrun's arguments without the command's own name. Returns the
// program's exit code, 124 for a timeout or a script that ran out, 2 for bad
// arguments (with a message on stderr).
int Pcrun(const std::vector<std::string>& args, std::span<const Program> programs, const PcrunCapture& capture = {});

std::string PcrunUsage();

}  // namespace pc
