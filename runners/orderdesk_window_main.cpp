// The shipped program: the request form in a window, or on a terminal
// (--terminal, --door DROPFILE).
#include "release_programs.h"
#include "terminal_main.h"
#include "window_main.h"

int main(int argc, char** argv) {
    if (pc::WantsTerminal(argc, argv)) return pc::RunInTerminal(runners::kOrderdeskProgram, argc, argv);
    return pc::RunInWindow(runners::kOrderdeskProgram);
}
