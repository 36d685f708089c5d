// The shipped program: the request form in a window, or on a terminal
// (--terminal, --door DROPFILE). It writes its request files into the
// directory it is started in, or the one --dir names, and says where each went.
#include <cstdio>

#include "release_programs.h"
#include "standard_fds.h"
#include "terminal_main.h"
#include "window_main.h"

int main(int argc, char** argv) {
    // Before the display, the terminal, a file or a connection is opened:
    // none of them may take the number of standard output or error.
    if (!pc::EnsureStandardDescriptors()) return 1;
    const pc::Program& program = runners::kOrderdeskProgram;
    if (pc::WantsTerminal(argc, argv)) return pc::RunInTerminal(program, argc, argv, "");
    pc::WindowCommand command = pc::ParseWindowCommand(program.name, {argv + 1, argv + argc}, {}, false);
    if (command.exitCode) {
        std::fputs(command.text.c_str(), *command.exitCode == 0 ? stdout : stderr);
        return *command.exitCode;
    }
    return pc::RunInWindow(program, command.options);
}
