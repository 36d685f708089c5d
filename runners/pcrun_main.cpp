// pcrun: runs one of the release's programs on the headless model PC.
#include "pcrun.h"
#include "release_programs.h"

int main(int argc, char** argv) {
    return pc::Pcrun(std::vector<std::string>(argv + 1, argv + argc), runners::kReleasePrograms);
}
