// pcrun: runs one of the release's programs on the headless model PC.
#include "pcrun.h"

int main(int argc, char** argv) {
    const pc::Program programs[] = {pc::kBanneraProgram, pc::kBannerbProgram, pc::kBannercProgram,
                                    pc::kOrderdeskProgram};
    return pc::Pcrun(std::vector<std::string>(argv + 1, argv + argc), programs);
}
