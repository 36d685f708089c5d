// The entry point of every shipped program: the program on the model PC in
// a window of its own, from start to its own end.
#pragma once

#include "program.h"
#include "window_options.h"

namespace pc {

// Returns the program's exit code, or 1 after one line on stderr when no
// window can be opened (no display).
int RunInWindow(const Program& program, const WindowOptions& options = {});

}  // namespace pc
