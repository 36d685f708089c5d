// An output file written under a temporary name beside its own and put in
// place by a rename once it is whole: a run that fails, a full disk or an
// interruption never leaves a cut file under the name asked for, and an
// older file of that name stays as it was until the new one replaces it.
// A name that is no regular file (a device or a pipe, /dev/stdout) is
// written directly; a symbolic link to a file has that file replaced.
#pragma once

#include <string>

namespace pc {

class PendingFile {
public:
    explicit PendingFile(std::string path);
    // Removes the temporary file unless it was put in place.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The temporary file exists (or the name is written directly).
    bool ok() const { return !writePath_.empty(); }
    // Where the writer opens its file.
    const std::string& writePath() const { return writePath_; }
    const std::string& path() const { return path_; }

    // Renames the written file to its name; false when that fails (the
    // temporary is removed then).
    bool Commit();
    // Removes what was written.
    void Discard();

private:
    std::string path_;
    std::string target_;      // the file the rename replaces
    std::string writePath_;
    bool direct_ = false;
    bool done_ = false;
};

}  // namespace pc
