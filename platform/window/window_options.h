// The window's own command line. A shipped program takes no arguments on the
// PC; everything on its command line belongs to the window, and the program
// still sees an empty one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct WindowOptions {
    std::string dosDirectory;   // the program's current directory; empty: the host's own
    bool fullscreen = false;
    int scale = 0;              // the window is scale x 640x480; 0: as large as fits
    bool holdLastScreen = true; // the ended program's screen stays until a key, a click or the close
    int volumePercent = 100;
};

// What the command line asks for: a run with options, or text to print and
// the exit code to end with (--help, --version, a refused option).
struct WindowCommand {
    WindowOptions options;
    std::optional<int> exitCode;   // set: print `text` and end with it, no window
    std::string text;              // to stdout when the code is 0, else to stderr
};

// The exit code of a refused option: no program of the release uses it.
constexpr int kWindowOptionError = 125;

// `args` without the command's own name. `defaults` holds the program's own
// defaults (a loader's current directory is the release's directory).
WindowCommand ParseWindowCommand(std::string_view program, const std::vector<std::string>& args,
                                 const WindowOptions& defaults, bool hasSound);

}  // namespace pc
