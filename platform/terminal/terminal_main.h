// The program on an ANSI terminal instead of a window: `--terminal` on the
// terminal the program was started from, or `--door DROPFILE` as a door of a
// bulletin board, over the standard input and output that the board hands
// over. The shipped programs' mains send these options here.
#pragma once

#include "program.h"

namespace pc {

// Whether the command line asks for the terminal (its first option is
// --terminal or --door).
bool WantsTerminal(int argc, char** argv);

// Runs `program` on the terminal and returns its exit code; 2 after one line
// on stderr for a bad option or drop file.
int RunInTerminal(const Program& program, int argc, char** argv);

}  // namespace pc
