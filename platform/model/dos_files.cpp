#include "dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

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


FileCallHook fileCallHook = nullptr;

// Every system call that changes a file or a name goes through here first.
bool Before(const char* call) { return !fileCallHook || fileCallHook(call); }

// The hidden name of a copy of `name`: a dot, the name, a dot and six letters
// or digits, the form in which a killed writer may leave one behind.
constexpr size_t kSuffixLength = 6;
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string HiddenName(const std::string& name) {
    thread_local std::minstd_rand random(std::random_device{}());
    std::string suffix(kSuffixLength, ' ');
    for (char& c : suffix) c = kSuffixLetters[random() % (sizeof kSuffixLetters - 1)];
    return "." + name + "." + suffix;
}

bool IsHiddenNameOf(const std::string& entry, const std::string& name) {
    if (entry.size() != name.size() + 2 + kSuffixLength || entry[0] != '.') return false;
    if (entry.compare(1, name.size(), name) != 0 || entry[1 + name.size()] != '.') return false;
    for (size_t i = name.size() + 2; i < entry.size(); ++i)
        if (!std::strchr(kSuffixLetters, entry[i]) || entry[i] == 0) return false;
    return true;
}

// A writer holds a lock on its copy from its creation to the rename, so a
// copy that nobody holds is one whose writer was killed.
bool LockCopy(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

void RemoveLeftCopies(const fs::path& directory, const std::string& name) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        const fs::path path = entry.path();
        if (!IsHiddenNameOf(path.filename().string(), name)) continue;
        // A copy takes its old file's mode, which may let its owner only write.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Still the same file under that name once locked: nobody renamed it meanwhile.
        if (LockCopy(fd) && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            Before("unlink");
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

// Writes all of `bytes` at `offset`, or as much as the host takes.
size_t WriteAllAt(int fd, const char* bytes, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        Before("pwrite");
        ssize_t put = ::pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    return done;
}

bool ReadAll(int fd, std::string& out) {
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(chunk, static_cast<size_t>(got));
        at += got;
    }
}

// The old file itself for writing, never what a link of its name points to.
int OpenOldFile(const fs::path& path, int& fd) {
    Before("open");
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

// An unnamed file can be given a name through /proc only.
bool UnnamedFilesCanBeNamed() {
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

}  // namespace

std::string DosNameToHost(std::string_view name) { return Cp437ToUtf8(name); }

void SetFileCallHook(FileCallHook hook) { fileCallHook = hook; }

DosFiles::DosFiles() = default;

DosFiles::~DosFiles() {
    for (OpenFile& file : files_) {
        if (file.fd < 0) continue;
        if (file.copy) DropCopy(file);
        else ::close(file.fd);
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
    OpenFile& file = files_[h];
    file = OpenFile{};
    file.fd = fd;
    file.access = accessMode;
    file.path = path;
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
    RemoveLeftCopies(directory_, path.filename().string());
    // The old file is the entry of that name itself: a link of that name is
    // replaced, and what it points to is never written.
    struct stat old {};
    bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    OpenFile file{};
    file.access = kDosAccessWrite;
    file.path = path;
    file.created = true;
    // Written beside the old file and renamed over it at the close, so that a
    // failed write never leaves a half file or loses the earlier one. Other
    // names of the same file would keep the old contents: those are written in place.
    int error = kDosAccessDenied;
    bool sideBySide = !IsReadOnly(dir) && !(replacing && old.st_nlink > 1);
    if (sideBySide) error = CreateCopy(file, replacing ? &old : nullptr);
    if (file.fd < 0 && replacing) error = OpenInPlace(file);
    if (file.fd < 0) return error;
    files_[h] = std::move(file);
    handle = static_cast<uint16_t>(h);
    return 0;
}

// A new file beside the old one: unnamed until the close where the host
// allows it (so a killed writer leaves nothing), else under a hidden name of
// its own. It is made as any new file (the umask decides its mode) and takes
// the old file's owner and mode; an owner this process may not give it is an error.
int DosFiles::CreateCopy(OpenFile& file, const struct stat* old) {
    int fd = -1;
    if (UnnamedFilesCanBeNamed() && Before("open-unnamed"))
        fd = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    fs::path temporary;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = directory_ / HiddenName(file.path.filename().string());
        Before("open");
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return DosErrorFromErrno(errno);
    }
    file.fd = fd;
    file.temporary = temporary;
    file.copy = true;
    // Where the host has no such locks, left copies are never removed:
    // nothing tells them from a live writer's.
    LockCopy(fd);
    bool kept = true;
    if (old) {
        struct stat made {};
        kept = ::fstat(fd, &made) == 0;
        // The owner first: a change of owner clears the set-id bits of the mode.
        if (kept && (made.st_uid != old->st_uid || made.st_gid != old->st_gid)) {
            Before("fchown");
            kept = ::fchown(fd, old->st_uid, old->st_gid) == 0;
        }
        if (kept) {
            Before("fchmod");
            kept = ::fchmod(fd, old->st_mode & 07777) == 0;
        }
    }
    if (!kept) {
        DropCopy(file);
        file.temporary.clear();
        file.copy = false;
        return kDosAccessDenied;
    }
    return 0;
}

// A copy given up: an unnamed one goes with its descriptor.
void DosFiles::DropCopy(OpenFile& file) {
    Before("close");
    ::close(file.fd);
    if (!file.temporary.empty()) {
        Before("unlink");
        ::unlink(file.temporary.c_str());
    }
    GiveBack(file.charged);
    file.fd = -1;
    file.charged = 0;
}

// The old file, left as it is until the close writes the new contents over it.
int DosFiles::OpenInPlace(OpenFile& file) {
    int fd = -1;
    if (int error = OpenOldFile(file.path, fd)) return error;
    file.fd = fd;
    file.inPlace = true;
    file.holding = true;
    return 0;
}

// Bytes the whole new file may take where it goes in place of the old one:
// the free room with the old file's and the copy's bytes given back.
int64_t DosFiles::RoomInPlace(const OpenFile& file) const {
    struct stat old {};
    bool present = file.inPlace ? ::fstat(file.fd, &old) == 0 : ::lstat(file.path.c_str(), &old) == 0;
    if (!present || !S_ISREG(old.st_mode)) return 0;
    struct stat copy {};
    if (file.copy && ::fstat(file.fd, &copy) != 0) return 0;
    int64_t room = std::numeric_limits<int64_t>::max();
    if (diskFree_ >= 0) room = diskFree_ + file.charged + old.st_size;
    struct statvfs host {};
    if (::fstatvfs(file.fd, &host) == 0) {
        int64_t free = static_cast<int64_t>(host.f_bavail) * static_cast<int64_t>(host.f_frsize);
        room = std::min<int64_t>(room, free + (old.st_blocks + copy.st_blocks) * 512);
    }
    return room;
}

// Keeps bytes in memory for the close, as far as the whole file still fits in place.
size_t DosFiles::Hold(OpenFile& file, const uint8_t* bytes, size_t count) {
    struct stat copy {};
    if (file.copy && ::fstat(file.fd, &copy) != 0) return 0;
    const int64_t room = RoomInPlace(file) - copy.st_size - static_cast<int64_t>(file.held.size());
    const size_t take = static_cast<size_t>(std::clamp<int64_t>(room, 0, static_cast<int64_t>(count)));
    file.held.append(reinterpret_cast<const char*>(bytes), take);
    return take;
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
        Before("write");
        ssize_t put = ::write(file.fd, bytes + done, take - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) diskFull = true;
        if (put <= 0) break;   // a full host disk is a short write, as on DOS
        done += static_cast<size_t>(put);
    }
    if (diskFree_ >= 0) {
        const int64_t grown = std::max<int64_t>(0, start + static_cast<off_t>(done) - size);
        diskFree_ -= grown;
        file.charged += grown;
    }
    return done;
}

int DosFiles::Write(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    if (file->access == kDosAccessRead) return kDosAccessDenied;
    if (!file->holding) {
        bool diskFull = false;
        done = WriteSome(*file, bytes, count, diskFull);
        // No room for the rest of a second copy: it waits in memory to go in
        // place of the old file, whose bytes make the room, as on DOS.
        if (done < count && diskFull && file->copy && RoomInPlace(*file) > 0) file->holding = true;
    }
    if (file->holding) done += Hold(*file, bytes + done, count - done);
    if (done < count) file->incomplete = true;
    return 0;
}

int DosFiles::Size(uint16_t handle, uint64_t& size) {
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return kDosAccessDenied;
    size = file->held.size() + (file->inPlace ? 0 : static_cast<uint64_t>(st.st_size));
    return 0;
}

int DosFiles::Close(uint16_t handle) {
    OpenFile* file = Find(handle);
    if (!file) return kDosInvalidHandle;
    int result = 0;
    if (file->created) {
        result = CloseCreated(*file);
    } else {
        ::close(file->fd);
    }
    *file = OpenFile{};
    return result;
}

// A file cut off by a full disk never replaces the old one; its writer was
// told of the short write, so the close itself succeeds.
int DosFiles::CloseCreated(OpenFile& file) {
    struct stat old {};
    const bool replacing = ::lstat(file.path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int64_t oldSize = replacing ? old.st_size : 0;
    if (file.incomplete) {
        if (file.copy) DropCopy(file);
        else ::close(file.fd);
        return 0;
    }
    if (file.inPlace) {
        int result = PutInPlace(file, file.held);
        ::close(file.fd);
        return result;
    }
    // The held bytes go to the copy where the host still has room for them
    // (on the model drive it has: the model counts them in place of the old file).
    const size_t held = file.held.size();
    if (held > 0) {
        struct stat copy {};
        if (::fstat(file.fd, &copy) != 0 || WriteAllAt(file.fd, file.held.data(), held, copy.st_size) < held) {
            std::string whole;
            if (!ReadAll(file.fd, whole)) {
                DropCopy(file);
                return kDosAccessDenied;
            }
            whole.resize(static_cast<size_t>(copy.st_size));
            whole += file.held;
            DropCopy(file);
            int fd = -1;
            if (int error = OpenOldFile(file.path, fd)) return error;
            file.fd = fd;
            int result = PutInPlace(file, whole);
            ::close(fd);
            return result;
        }
    }
    Before("fsync");
    int result = ::fsync(file.fd) != 0 && errno != EINVAL ? kDosAccessDenied : 0;
    fs::path named = file.temporary;
    // An unnamed copy gets its hidden name only now, locked, for the rename.
    for (int attempt = 0; result == 0 && named.empty(); ++attempt) {
        fs::path candidate = directory_ / HiddenName(file.path.filename().string());
        const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
        Before("linkat");
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
            named = candidate;
        else if (errno != EEXIST || attempt == 100)
            result = kDosAccessDenied;
    }
    if (result == 0) {
        Before("rename");
        if (::rename(named.c_str(), file.path.c_str()) != 0) result = kDosAccessDenied;
    }
    if (result != 0) {
        if (!named.empty()) file.temporary = named;
        DropCopy(file);
        return result;
    }
    Before("close");
    if (::close(file.fd) != 0) result = kDosAccessDenied;
    GiveBack(oldSize - static_cast<int64_t>(held));
    written_.push_back(file.path);
    return result;
}

// The new contents over the old file, in one write where the host takes it
// so (a killed writer leaves the old file or the new one), then cut to their
// length where the old file was longer. A lock keeps another writer of the
// same file from mixing its bytes in.
int DosFiles::PutInPlace(OpenFile& file, const std::string& contents) {
    struct stat old {};
    if (::fstat(file.fd, &old) != 0) return kDosAccessDenied;
    while (::flock(file.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    int result = 0;
    if (WriteAllAt(file.fd, contents.data(), contents.size(), 0) < contents.size()) result = kDosAccessDenied;
    if (result == 0 && old.st_size > static_cast<off_t>(contents.size())) {
        Before("ftruncate");
        if (::ftruncate(file.fd, static_cast<off_t>(contents.size())) != 0) result = kDosAccessDenied;
    }
    if (result == 0) {
        Before("fsync");
        if (::fsync(file.fd) != 0 && errno != EINVAL) result = kDosAccessDenied;
    }
    ::flock(file.fd, LOCK_UN);
    if (result != 0) return result;
    GiveBack(old.st_size - static_cast<int64_t>(contents.size()));
    written_.push_back(file.path);
    return 0;
}

}  // namespace pc
