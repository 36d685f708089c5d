#include "program.h"
#include "window_main.h"

int main() { return pc::RunInWindow(pc::kOrderdeskProgram); }
