// The probe program in its window, taking the window's options as the shipped programs do.
#include <cstdio>

#include "probe_program.h"
#include "window_main.h"
#include "window_options.h"

int main(int argc, char** argv) {
    pc::WindowCommand command = pc::ParseWindowCommand("winprobe", {argv + 1, argv + argc}, {}, false);
    if (command.exitCode) {
        std::fputs(command.text.c_str(), *command.exitCode == 0 ? stdout : stderr);
        return *command.exitCode;
    }
    return pc::RunInWindow(probe::kWinprobeProgram, command.options);
}
