#include "dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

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
    // DOS compares names without regard to case: an existing file of any case
    // is that file. Where the host holds several, the exact name wins, then the
    // byte-wise smallest, so that directory order never decides.
    struct stat st {};
    if (::lstat((directory_ / host).c_str(), &st) == 0) {
        hostPath = directory_ / host;
        return 0;
    }
    std::error_code error;
    std::optional<std::string> chosen;
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        std::string existing = entry.path().filename().string();
        if (SameNameIgnoringCase(existing, host) && (!chosen || existing < *chosen)) chosen = existing;
    }
    if (error) return kDosPathNotFound;
    hostPath = directory_ / (chosen ? *chosen : host);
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
    int h = FreeHandle();
    if (h < 0) return kDosTooManyOpenFiles;
    // The old file is the entry of that name itself: a link of that name is
    // replaced, and what it points to is never written.
    struct stat old {};
    bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    OpenFile file{-1, kDosAccessWrite, path, {}};
    // Written beside the old file and renamed over it at the close, so that a
    // failed write never leaves a half file or loses the earlier one. Other
    // names of the same file would keep the old contents: those are written in place.
    int error = kDosAccessDenied;
    bool sideBySide = !IsReadOnly(dir) && !(replacing && old.st_nlink > 1);
    if (sideBySide) error = CreateTemporary(file, replacing ? &old : nullptr);
    if (file.fd < 0 && replacing) error = OpenInPlace(file);
    if (file.fd < 0) return error;
    files_[h] = std::move(file);
    handle = static_cast<uint16_t>(h);
    return 0;
}

// A new file beside the old one, under a hidden name of its own. It is made
// as any new file (the umask decides its mode) and takes the old file's
// owner and mode; an owner this process may not give it is an error.
int DosFiles::CreateTemporary(OpenFile& file, const struct stat* old) {
    static std::minstd_rand random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    int fd = -1;
    fs::path temporary;
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
        temporary = directory_ / ("." + file.path.filename().string() + "." + suffix);
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return DosErrorFromErrno(errno);
    }
    bool kept = true;
    if (old) {
        struct stat made {};
        kept = ::fstat(fd, &made) == 0;
        // The owner first: a change of owner clears the set-id bits of the mode.
        if (kept && (made.st_uid != old->st_uid || made.st_gid != old->st_gid))
            kept = ::fchown(fd, old->st_uid, old->st_gid) == 0;
        if (kept) kept = ::fchmod(fd, old->st_mode & 07777) == 0;
    }
    if (!kept) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return kDosAccessDenied;
    }
    file.fd = fd;
    file.temporary = temporary;
    return 0;
}

namespace {

// The old file itself for writing, never what a link of its name points to.
int OpenOldFile(const fs::path& path, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return DosErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return kDosAccessDenied;
    }
    return 0;
}

}  // namespace

// Emptied as DOS truncates it: its bytes are free again on the model drive.
bool DosFiles::EmptyInPlace(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || ::ftruncate(fd, 0) != 0) return false;
    GiveBack(st.st_size);
    return true;
}

int DosFiles::OpenInPlace(OpenFile& file) {
    int fd = -1;
    if (int error = OpenOldFile(file.path, fd)) return error;
    if (!EmptyInPlace(fd)) {
        ::close(fd);
        return kDosAccessDenied;
    }
    file.fd = fd;
    return 0;
}

// Bytes the rest of a file could still take if it went on in place of the
// old one: the free space with the old file's and the temporary's bytes
// given back, less what the temporary holds.
int64_t DosFiles::RoomInPlace(const OpenFile& file) const {
    struct stat old {};
    struct stat temporary {};
    if (::lstat(file.path.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || ::fstat(file.fd, &temporary) != 0) return 0;
    int64_t room = std::numeric_limits<int64_t>::max();
    if (diskFree_ >= 0) room = diskFree_ + old.st_size;
    struct statvfs host {};
    if (::fstatvfs(file.fd, &host) == 0) {
        int64_t free = static_cast<int64_t>(host.f_bavail) * static_cast<int64_t>(host.f_frsize);
        room = std::min<int64_t>(room, free + (old.st_blocks + temporary.st_blocks) * 512 - temporary.st_size);
    }
    return room;
}

// Goes on writing in place of the old file: what the temporary holds is
// moved into it and the temporary is dropped. False when the old file
// cannot be opened (the temporary then stays as it was) or emptied.
bool DosFiles::MoveIntoPlace(OpenFile& file) {
    std::string written;
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t got = ::pread(file.fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        written.append(chunk, static_cast<size_t>(got));
        at += got;
    }
    OpenFile inPlace{-1, file.access, file.path, {}};
    if (OpenOldFile(file.path, inPlace.fd) != 0) return false;
    // The temporary goes first, so that its room is there for the old file.
    ::close(file.fd);
    ::unlink(file.temporary.c_str());
    GiveBack(static_cast<int64_t>(written.size()));
    inPlace.incomplete = true;   // until it holds what the temporary held
    if (!EmptyInPlace(inPlace.fd)) {
        file = std::move(inPlace);
        return false;
    }
    bool diskFull = false;
    size_t done = WriteSome(inPlace, reinterpret_cast<const uint8_t*>(written.data()), written.size(), diskFull);
    inPlace.incomplete = file.incomplete || done < written.size();
    file = std::move(inPlace);
    return true;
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

// Writes at the file's position; the model drive counts only the bytes that
// make the file longer. Stops at a full disk (model or host).
size_t DosFiles::WriteSome(OpenFile& file, const uint8_t* bytes, size_t count, bool& diskFull) {
    size_t take = count;
    off_t start = 0;
    off_t size = 0;
    if (diskFree_ >= 0) {
        struct stat st {};
        start = ::lseek(file.fd, 0, SEEK_CUR);
        size = ::fstat(file.fd, &st) == 0 ? st.st_size : 0;
        int64_t room = diskFree_ + std::max<int64_t>(0, size - start);
        if (static_cast<int64_t>(take) > room) {
            take = static_cast<size_t>(room);
            diskFull = true;
        }
    }
    size_t done = 0;
    while (done < take) {
        ssize_t put = ::write(file.fd, bytes + done, take - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) diskFull = true;
        if (put <= 0) break;   // a full host disk is a short write, as on DOS
        done += static_cast<size_t>(put);
    }
    if (diskFree_ >= 0) diskFree_ -= std::max<int64_t>(0, start + static_cast<off_t>(done) - size);
    return done;
}

int DosFiles::Write(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    if (file->access == kDosAccessRead) return kDosAccessDenied;
    bool diskFull = false;
    done = WriteSome(*file, bytes, count, diskFull);
    // No room for a second copy: the old file's bytes make the room, as on DOS.
    if (done < count && diskFull && !file->temporary.empty() &&
        RoomInPlace(*file) >= static_cast<int64_t>(count - done) && MoveIntoPlace(*file))
        done += WriteSome(*file, bytes + done, count - done, diskFull);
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
        struct stat written {};
        ::fstat(file->fd, &written);
        if (::fsync(file->fd) != 0 && errno != EINVAL) result = kDosAccessDenied;
        if (::close(file->fd) != 0) result = kDosAccessDenied;
        // A file cut off by a full disk never replaces the old one; its
        // writer was told of the short write, so the close itself succeeds.
        bool keep = result == 0 && !file->incomplete;
        struct stat old {};
        bool replacing = ::lstat(file->path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
        if (keep && ::rename(file->temporary.c_str(), file->path.c_str()) != 0) {
            result = kDosAccessDenied;
            keep = false;
        }
        if (keep && replacing) GiveBack(old.st_size);
        if (!keep) {
            ::unlink(file->temporary.c_str());
            GiveBack(written.st_size);
        }
    } else {
        ::close(file->fd);
    }
    *file = OpenFile{};
    return result;
}

}  // namespace pc
