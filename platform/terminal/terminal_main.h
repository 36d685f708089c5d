// The program on an ANSI terminal instead of a window: `--terminal` on the
// terminal the program was started from, or `--door DROPFILE` as a door of a
// bulletin board, over the standard input and output that the board hands
// over. The shipped programs' mains send these options here.
#pragma once

#include <string>

#include "program.h"

namespace pc {

// Whether the command line asks for the terminal (its first option is
// --terminal or --door).
bool WantsTerminal(int argc, char** argv);

// Runs `program` on the terminal and returns its exit code; 125 after one
// line on stderr for a bad option or drop file. `directory`: the program's
// current directory unless --dir names one; empty for the host's own.
int RunInTerminal(const Program& program, int argc, char** argv, const std::string& directory);

}  // namespace pc
