// The entry point of the web page: one program on the model PC in the page,
// from its start to its end, after which its last screen stays.
#pragma once

#include "program.h"

namespace pc {

// The program's current directory in the page's file system, where the build
// puts the tunes and where the request file is written.
inline constexpr const char* kPageProgramDirectory = "/dos";

// Never returns: the page goes on calling into the machine (keys, sound).
[[noreturn]] void RunInPage(const Program& program);

}  // namespace pc
