// pcrun: runs one of the release's programs on the headless model PC.
#include "pcrun.h"
#include "release_programs.h"
#include "standard_fds.h"

int main(int argc, char** argv) {
    // Before any output file is opened: none may become standard output.
    if (!pc::EnsureStandardDescriptors()) return 1;
    return pc::Pcrun(std::vector<std::string>(argv + 1, argv + argc), runners::kReleasePrograms);
}
