// The program's directory in the page's file system: each file the program
// closed there since the last look goes to the page (as a download, and into
// the browser's storage). Created files appear under their name only at their
// close (DosFiles writes them under a temporary dot name until then), each
// as a new file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace pc {

class PageFiles {
public:
    // What is in the directory at the start is not offered (the tunes).
    explicit PageFiles(std::filesystem::path directory);
    // Offers every file that is new or changed since the last look.
    void Look();

private:
    struct Version {
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        friend bool operator==(const Version&, const Version&) = default;
    };
    std::map<std::string, Version> List() const;

    std::filesystem::path directory_;
    std::map<std::string, Version> seen_;
};

}  // namespace pc
