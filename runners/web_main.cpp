// The web page's program: any of the four, by the name the page starts it
// with (its first argument).
#include <cstdio>
#include <string_view>

#include "release_programs.h"
#include "run_in_page.h"

int main(int argc, char** argv) {
    const std::string_view wanted = argc > 1 ? argv[1] : "bannera";
    for (const pc::Program& program : runners::kReleasePrograms)
        if (program.name == wanted) pc::RunInPage(program);
    std::fprintf(stderr, "no program named '%.*s'\n", static_cast<int>(wanted.size()), wanted.data());
    return 2;
}
