// The shipped program: one edition of the loader in a window.
#include "program.h"
#include "window_main.h"

int main() { return pc::RunInWindow(pc::LOADER_PROGRAM); }
