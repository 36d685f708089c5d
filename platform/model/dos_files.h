// DOS's file table over one host directory, the program's current
// directory: open, create, write, close, with DOS's error codes. Nothing is
// ever reached outside that directory. The calls that programs make on it
// are in the pc room (dos_services.h).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos_codes.h"

namespace pc {

class DosFiles {
public:
    static constexpr int kHandles = 20;        // per process; 0-4 are the standard devices
    static constexpr int kFirstFileHandle = 5;

    DosFiles();
    ~DosFiles();   // closes what is open; a created file that was never closed is dropped
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    void SetDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }
    const std::filesystem::path& directory() const { return directory_; }
    // Bytes the model drive takes before it is full; negative: no limit.
    void SetDiskFree(int64_t bytes) { diskFree_ = bytes; }
    int64_t diskFree() const { return diskFree_; }

    // INT 21h 3Dh: open an existing file. 0 and the handle, or a DOS error.
    int Open(std::string_view name, int accessMode, uint16_t& handle);
    // INT 21h 3Ch: create or truncate for writing. The new contents are
    // written beside an old file of that name and replace it when the handle
    // is closed, and only if no write to it fell short: a file cut off by a
    // full disk is dropped at the close, and the old file stays whole. Where
    // there is no second copy to be had (no room for it, a directory that
    // takes no new name, an old file with other links or an owner this
    // process cannot give) the writes are held in memory and put in place of
    // the old file at the close; a write that takes them past the old file's
    // room and the free room fails short, as DOS's would. A replaced file
    // keeps its mode and owner; a new one gets the umask's. Hidden copies
    // that a killed writer of this name left behind are removed first.
    int Create(std::string_view name, uint16_t& handle);
    // INT 21h 3Fh / 40h: bytes moved; a short write means the disk is full.
    int Read(uint16_t handle, uint8_t* bytes, size_t count, size_t& done);
    int Write(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done);
    int Close(uint16_t handle);
    // The size of an open file (INT 21h 42h to the end and back).
    int Size(uint16_t handle, uint64_t& size);

    // The host path a DOS name stands for in the current directory, or a DOS
    // error. Of names that differ only in case, the exact one is taken, or
    // else the byte-wise smallest.
    int Resolve(std::string_view name, std::filesystem::path& hostPath) const;

    // The host paths of the files created and closed complete, in order:
    // what a front end tells its user the program left behind.
    const std::vector<std::filesystem::path>& WrittenFiles() const { return written_; }

private:
    struct OpenFile {
        int fd = -1;                      // the file; for a created one its copy, or the old file in place
        int access = 0;
        std::filesystem::path path;       // the file's name in the directory
        std::filesystem::path temporary;  // a copy's name until it is closed (empty: unnamed or none)
        bool copy = false;                // fd is a new copy beside the old file
        bool inPlace = false;             // fd is the old file, written over at the close
        bool holding = false;             // the writes wait in `held` for the close
        std::string held;
        int64_t charged = 0;              // what the copy takes on the model drive
        bool incomplete = false;          // a write was cut short
        bool created = false;             // by Create, not Open
    };
    OpenFile* Find(uint16_t handle);
    int FreeHandle() const;
    int CreateCopy(OpenFile& file, const struct stat* old);
    int OpenInPlace(OpenFile& file);
    int64_t RoomInPlace(const OpenFile& file) const;
    size_t Hold(OpenFile& file, const uint8_t* bytes, size_t count);
    size_t WriteSome(OpenFile& file, const uint8_t* bytes, size_t count, bool& diskFull);
    int CloseCreated(OpenFile& file);
    int PutInPlace(OpenFile& file, const std::string& contents);
    void DropCopy(OpenFile& file);
    void GiveBack(int64_t bytes) {
        if (diskFree_ >= 0) diskFree_ += bytes;
    }

    std::filesystem::path directory_ = ".";
    int64_t diskFree_ = -1;
    std::array<OpenFile, kHandles> files_{};
    std::vector<std::filesystem::path> written_;
};

// Tests only: called before every system call that changes a file or a
// name in the directory, with the call's name, so that a test can end the
// process at any of them. Returning false for "open-unnamed" makes the
// files act as on a host without unnamed files (the call is not made).
using FileCallHook = bool (*)(const char* call);
void SetFileCallHook(FileCallHook hook);

// Code page 437 file name to the UTF-8 name of the host file.
std::string DosNameToHost(std::string_view name);

}  // namespace pc
