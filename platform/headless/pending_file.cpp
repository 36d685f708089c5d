#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace pc {

namespace {

// The mode a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    struct stat existing {};
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        direct_ = true;
        writePath_ = path_;
        return;
    }
    std::error_code error;
    // Through a link to the file it names, so that the link stays a link.
    fs::path target = exists ? fs::canonical(path_, error) : fs::path(path_);
    if (error) target = path_;
    target_ = target.string();
    fs::path dir = target.parent_path();
    std::string pattern = (dir / ("." + target.filename().string() + ".pcrun-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    // mkstemp makes the file private; the finished one gets the mode the old
    // file had, or a new file's.
    fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode());
    close(fd);
    writePath_ = name.data();
}

PendingFile::~PendingFile() {
    if (!done_) Discard();
}

bool PendingFile::Commit() {
    if (done_ || writePath_.empty()) return false;
    done_ = true;
    if (direct_) return true;
    if (std::rename(writePath_.c_str(), target_.c_str()) == 0) return true;
    unlink(writePath_.c_str());
    return false;
}

void PendingFile::Discard() {
    if (done_) return;
    done_ = true;
    if (!direct_ && !writePath_.empty()) unlink(writePath_.c_str());
}

}  // namespace pc
