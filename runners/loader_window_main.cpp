// The shipped program: one edition of the loader in a window, the one that
// LOADER_PROGRAM names (kBanneraProgram for bannera), or on a terminal
// (--terminal). It starts in the release's directory, where its tune is,
// unless --dir says otherwise.
#include <cstdio>

#include "release_directory.h"
#include "release_programs.h"
#include "standard_fds.h"
#include "terminal_main.h"
#include "window_main.h"

int main(int argc, char** argv) {
    // Before the display, the terminal, a file or a connection is opened:
    // none of them may take the number of standard output or error.
    if (!pc::EnsureStandardDescriptors()) return 1;
    const pc::Program& program = runners::LOADER_PROGRAM;
    if (pc::WantsTerminal(argc, argv)) return pc::RunInTerminal(program, argc, argv, runners::ReleaseDirectory());
    pc::WindowOptions defaults;
    defaults.dosDirectory = runners::ReleaseDirectory();
    pc::WindowCommand command = pc::ParseWindowCommand(program.name, {argv + 1, argv + argc}, defaults, true);
    if (command.exitCode) {
        std::fputs(command.text.c_str(), *command.exitCode == 0 ? stdout : stderr);
        return *command.exitCode;
    }
    return pc::RunInWindow(program, command.options);
}
