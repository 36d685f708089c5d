// The shipped program: one edition of the loader in a window, the one that
// LOADER_PROGRAM names (kBanneraProgram for bannera).
#include "release_programs.h"
#include "window_main.h"

int main() { return pc::RunInWindow(runners::LOADER_PROGRAM); }
