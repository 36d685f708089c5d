#include "dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cp437.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// Characters that DOS refuses in a file name component.
bool IsForbiddenNameChar(unsigned char c) {
    if (c < 0x20) return true;
    return std::strchr(" \"[]|<>+=;,", c) != nullptr && c != 0;
}

bool IsWildcard(unsigned char c) { return c == '*' || c == '?'; }

bool IsPathPart(unsigned char c) { return c == '/' || c == '\\' || c == ':'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

int DosErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    default: return kDosAccessDenied;
    }
}

// A file or directory whose permission bits let nobody write counts as
// read-only, whoever runs the program (root included), as the DOS attribute would.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Splits a DOS name into its 8.3 form, as DOS reads it: base and extension
// cut to 8 and 3 characters. Returns 0 or the DOS error for a bad name.
int CanonicalDosName(std::string_view name, std::string& out) {
    if (name.empty()) return kDosFileNotFound;
    for (unsigned char c : name)
        if (IsPathPart(c)) return kDosPathNotFound;   // only the current directory is reachable
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty()) return kDosFileNotFound;
    for (std::string_view part : {base, extension}) {
        for (unsigned char c : part) {
            if (IsWildcard(c) || IsForbiddenNameChar(c) || c == '.') return kDosFileNotFound;
        }
    }
    out = std::string(base.substr(0, 8));
    if (!extension.empty()) out += "." + std::string(extension.substr(0, 3));
    return 0;
}

}  // namespace

std::string DosNameToHost(std::string_view name) { return Cp437ToUtf8(name); }

DosFiles::DosFiles() = default;

DosFiles::~DosFiles() {
    for (OpenFile& file : files_) {
        if (file.fd < 0) continue;
        ::close(file.fd);
        if (!file.temporary.empty()) {
            std::error_code ignored;
            fs::remove(file.temporary, ignored);
        }
    }
}

int DosFiles::Resolve(std::string_view name, fs::path& hostPath) const {
    std::string canonical;
    if (int error = CanonicalDosName(name, canonical)) return error;
    std::string host = DosNameToHost(canonical);
    // DOS compares names without regard to case: an existing file of any case is that file.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        std::string existing = entry.path().filename().string();
        if (SameNameIgnoringCase(existing, host)) {
            hostPath = entry.path();
            return 0;
        }
    }
    if (error) return kDosPathNotFound;
    hostPath = directory_ / host;
    return 0;
}

int DosFiles::FreeHandle() const {
    for (int h = kFirstFileHandle; h < kHandles; ++h)
        if (files_[h].fd < 0) return h;
    return -1;
}

DosFiles::OpenFile* DosFiles::Find(uint16_t handle) {
    if (handle < kFirstFileHandle || handle >= kHandles || files_[handle].fd < 0) return nullptr;
    return &files_[handle];
}

int DosFiles::Open(std::string_view name, int accessMode, uint16_t& handle) {
    if (accessMode < 0 || accessMode > 2) return 12;   // invalid access code
    fs::path path;
    if (int error = Resolve(name, path)) return error;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
    if (accessMode != kDosAccessRead && IsReadOnly(st)) return kDosAccessDenied;
    int h = FreeHandle();
    if (h < 0) return kDosTooManyOpenFiles;
    static const int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = ::open(path.c_str(), kFlags[accessMode] | O_CLOEXEC);
    if (fd < 0) return DosErrorFromErrno(errno);
    files_[h] = OpenFile{fd, accessMode, path, {}};
    handle = static_cast<uint16_t>(h);
    return 0;
}

int DosFiles::Create(std::string_view name, uint16_t& handle) {
    fs::path path;
    if (int error = Resolve(name, path)) return error;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || IsReadOnly(st))) return kDosAccessDenied;
    struct stat dir {};
    if (::stat(directory_.c_str(), &dir) != 0) return kDosPathNotFound;
    if (IsReadOnly(dir)) return kDosAccessDenied;
    int h = FreeHandle();
    if (h < 0) return kDosTooManyOpenFiles;
    // Written beside the old file and renamed over it at the close, so that
    // a failed write never leaves a half file or loses the earlier one.
    std::string pattern = (directory_ / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return DosErrorFromErrno(errno);
    ::fchmod(fd, 0644);
    files_[h] = OpenFile{fd, kDosAccessWrite, path, pattern};
    handle = static_cast<uint16_t>(h);
    return 0;
}

int DosFiles::Read(uint16_t handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    if (file->access == kDosAccessWrite) return kDosAccessDenied;
    while (done < count) {
        ssize_t got = ::read(file->fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return kDosAccessDenied;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return 0;
}

int DosFiles::Write(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    if (file->access == kDosAccessRead) return kDosAccessDenied;
    size_t take = count;
    if (diskFree_ >= 0 && static_cast<int64_t>(take) > diskFree_) take = static_cast<size_t>(diskFree_);
    while (done < take) {
        ssize_t put = ::write(file->fd, bytes + done, take - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;   // a full host disk is a short write, as on DOS
        done += static_cast<size_t>(put);
    }
    if (diskFree_ >= 0) diskFree_ -= static_cast<int64_t>(done);
    if (done < count) file->incomplete = true;
    return 0;
}

int DosFiles::Size(uint16_t handle, uint64_t& size) {
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return kDosAccessDenied;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

int DosFiles::Close(uint16_t handle) {
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    int result = 0;
    if (!file->temporary.empty()) {
        if (::fsync(file->fd) != 0 && errno != EINVAL) result = kDosAccessDenied;
        if (::close(file->fd) != 0) result = kDosAccessDenied;
        // A file cut off by a full disk never replaces the old one; its
        // writer was told of the short write, so the close itself succeeds.
        bool keep = result == 0 && !file->incomplete;
        if (keep && ::rename(file->temporary.c_str(), file->path.c_str()) != 0) {
            result = kDosAccessDenied;
            keep = false;
        }
        if (!keep) ::unlink(file->temporary.c_str());
    } else {
        ::close(file->fd);
    }
    *file = OpenFile{};
    return result;
}

}  // namespace pc
