// The shipped program: one edition of the loader in a window, the one that
// LOADER_PROGRAM names (kBanneraProgram for bannera), or on a terminal
// (--terminal).
#include "release_programs.h"
#include "terminal_main.h"
#include "window_main.h"

int main(int argc, char** argv) {
    if (pc::WantsTerminal(argc, argv)) return pc::RunInTerminal(runners::LOADER_PROGRAM, argc, argv);
    return pc::RunInWindow(runners::LOADER_PROGRAM);
}
