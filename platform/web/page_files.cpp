/*
 * Finds new or changed files by comparing directory listings: the constructor takes the first as
 * already known, and each Look sends the page what differs from the versions remembered.
 */
#include "page_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "page_bridge.h"

namespace pc {

// List reads directory_, so that member must stay declared before seen_.
PageFiles::PageFiles(std::filesystem::path directory) : directory_(std::move(directory)), seen_(List()) {}

void PageFiles::Look() {
    for (const auto& [name, version] : List()) {
        auto it = seen_.find(name);
        if (it != seen_.end() && it->second == version) continue;
        seen_[name] = version;
        std::ifstream in(directory_ / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        page::FileSaved(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

std::map<std::string, PageFiles::Version> PageFiles::List() const {
    std::map<std::string, Version> files;
    DIR* dir = ::opendir(directory_.c_str());
    // A directory that cannot be opened counts as empty, and Look then sends nothing.
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // The dot test skips "." and ".." as well as files still under a temporary name.
        if (name.starts_with(".") || ::stat((directory_ / name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files[name] = Version{info.st_ino, info.st_size,
                              static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }
    ::closedir(dir);
    return files;
}

}  // namespace pc
