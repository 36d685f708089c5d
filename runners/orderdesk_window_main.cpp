// The shipped program: the request form in a window.
#include "release_programs.h"
#include "window_main.h"

int main() { return pc::RunInWindow(runners::kOrderdeskProgram); }
