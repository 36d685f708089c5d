#include "release_directory.h"

#include <filesystem>

#ifndef RELEASE_DATA_FROM_BIN
#define RELEASE_DATA_FROM_BIN "../share/thornvex-release"
#endif

namespace runners {

std::string ReleaseDirectory() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path here = program.parent_path();
    const fs::path installed = (here / RELEASE_DATA_FROM_BIN).lexically_normal();
    if (fs::is_directory(installed, error)) return installed.string();
    return here.string();
}

}  // namespace runners
