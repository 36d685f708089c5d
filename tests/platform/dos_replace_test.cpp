// Replacing a file on a drive with little room, a writer killed at any system
// call, and two writers of one name at once: what is left is always the old
// file or the new one, whole, and nothing beside it for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <utility>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dos_files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr size_t kBuffer = 128;   // the run time's text buffer: what a program hands over at a time

void WriteHostFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Contents of `size` bytes that differ from any other size's at every offset.
std::string Contents(size_t size, char first) {
    std::string bytes(size, ' ');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + (i * 7 + size) % 23);
    return bytes;
}

// A directory that fsync costs nothing in, where the host has one in memory.
struct ScratchDir {
    ScratchDir() {
        std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/dos-replace-XXXXXX"
                                                             : (fs::temp_directory_path() / "dos-replace-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

struct Written {
    int createResult = -1;
    size_t shortAt = SIZE_MAX;   // the first write that fell short, in bytes from the start
    int closeResult = -1;
};

// Creates `name` and writes `bytes` through a program's 128-byte buffer,
// stopping at the first short write as the run time does (then closing or
// not, as the program ends at once), and closes it.
Written WriteThroughBuffer(pc::DosFiles& files, const std::string& name, const std::string& bytes, bool closeAfterShort) {
    Written result;
    uint16_t handle = 0;
    result.createResult = files.Create(name, handle);
    if (result.createResult != 0) return result;
    for (size_t at = 0; at < bytes.size(); at += kBuffer) {
        const size_t count = std::min(kBuffer, bytes.size() - at);
        size_t done = 0;
        if (files.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()) + at, count, done) != 0 || done < count) {
            result.shortAt = at + done;
            if (closeAfterShort) result.closeResult = files.Close(handle);
            return result;
        }
    }
    result.closeResult = files.Close(handle);
    return result;
}

// ---- Every free size with old files of several sizes ----

// Old files of 0, 50, 673 and 1009 bytes (or none) replaced by a request of
// 1009 and one of 673 bytes, with every free size from 0 to 1100 bytes on the
// model drive. As on DOS, the create frees the old file's bytes: the new file
// fits when it is no larger than the free room and the old file together.
// Then it is there whole and the drive has lost the difference; else the
// write that takes it past that room falls short at the byte where DOS's
// would, and the old file is there byte for byte, the drive as it was.
TEST(ReplaceOnAFullDrive, EveryFreeSizeGivesTheNewFileWholeOrAShortWriteAndTheOldFile) {
    const int oldSizes[] = {-1, 0, 50, 673, 1009};   // -1: no old file
    const size_t newSizes[] = {1009, 673};
    ScratchDir dir;
    const fs::path path = dir.path / "ABt.app";
    int failures = 0;
    for (int oldSize : oldSizes) {
        const std::string old = oldSize < 0 ? "" : Contents(static_cast<size_t>(oldSize), 'a');
        for (size_t newSize : newSizes) {
            const std::string replacement = Contents(newSize, 'A');
            for (int64_t free = 0; free <= 1100 && failures < 10; ++free) {
                std::error_code ignored;
                fs::remove(path, ignored);
                if (oldSize >= 0) WriteHostFile(path, old);
                const int64_t room = free + std::max(oldSize, 0);
                const bool fits = static_cast<int64_t>(newSize) <= room;
                Written w;
                int64_t freeAfter = 0;
                {
                    pc::DosFiles files;
                    files.SetDirectory(dir.path);
                    files.SetDiskFree(free);
                    // Half the cases end the program without the close, as the run time's error stop does.
                    w = WriteThroughBuffer(files, "ABt.app", replacement, free % 2 == 0);
                    freeAfter = files.diskFree();
                }
                const std::string where = "old " + std::to_string(oldSize) + ", new " + std::to_string(newSize) +
                                          ", free " + std::to_string(free);
                bool ok = w.createResult == 0;
                EXPECT_EQ(w.createResult, 0) << where;
                if (fits) {
                    ok = ok && w.shortAt == SIZE_MAX && w.closeResult == 0 && ReadHostFile(path) == replacement &&
                         freeAfter == room - static_cast<int64_t>(newSize);
                    EXPECT_EQ(w.shortAt, SIZE_MAX) << where;
                    EXPECT_EQ(w.closeResult, 0) << where;
                    EXPECT_EQ(ReadHostFile(path), replacement) << where;
                    EXPECT_EQ(freeAfter, room - static_cast<int64_t>(newSize)) << where;
                } else {
                    const std::optional<std::string> left = ReadHostFile(path);
                    // A file never closed is given back when the program's files go.
                    const bool closed = w.closeResult != -1;
                    ok = ok && w.shortAt == static_cast<size_t>(room) &&
                         (oldSize < 0 ? !left.has_value() : left == old) && (!closed || freeAfter == free);
                    EXPECT_EQ(w.shortAt, static_cast<size_t>(room)) << where;
                    if (oldSize < 0) {
                        EXPECT_FALSE(left.has_value()) << where;
                    } else {
                        EXPECT_EQ(left, old) << where;
                    }
                    if (closed) {
                        EXPECT_EQ(w.closeResult, 0) << where;   // the writer was told at the write
                        EXPECT_EQ(freeAfter, free) << where;
                    }
                }
                const std::set<std::string> names = Names(dir.path);
                const bool alone = oldSize < 0 && !fits ? names.empty() : names == std::set<std::string>{"ABt.app"};
                EXPECT_TRUE(alone) << where << ": " << names.size() << " names";
                if (!ok || !alone) ++failures;
            }
        }
    }
}

// ---- A writer killed at any system call ----

std::atomic<int> callsLeft{-1};
bool unnamedFiles = true;   // false: as on a host without them

bool IsUnnamedOpen(const char* call) { return std::string(call) == "open-unnamed"; }

// Ends the process before the call that `callsLeft` counts down to.
bool KillAtCall(const char* call) {
    if (IsUnnamedOpen(call) && !unnamedFiles) return false;
    if (callsLeft.fetch_sub(1) == 0) ::raise(SIGKILL);
    return true;
}

std::atomic<int> callsSeen{0};
std::string lastCalls;   // the calls in order: for the messages
bool CountCall(const char* call) {
    if (IsUnnamedOpen(call) && !unnamedFiles) return false;
    ++callsSeen;
    lastCalls += std::string(call) + " ";
    return true;
}

struct KillCase {
    const char* name;
    int oldSize;
    size_t newSize;
    int64_t diskFree;     // on the model drive; negative: no limit
    bool otherLink;       // the old file has a second name: written in place
    bool unnamed = true;  // the host has unnamed files
};

class KilledWriter : public testing::TestWithParam<KillCase> {
protected:
    void SetUp() override {
        const KillCase& c = GetParam();
        old_ = Contents(static_cast<size_t>(c.oldSize), 'a');
        new_ = Contents(c.newSize, 'A');
    }
    void Prepare() {
        std::error_code ignored;
        fs::remove_all(dir_.path, ignored);
        fs::create_directory(dir_.path);
        WriteHostFile(dir_.path / "ABt.app", old_);
        if (GetParam().otherLink) fs::create_hard_link(dir_.path / "ABt.app", dir_.path / "LINK.APP");
    }
    // The replacement as the program makes it.
    Written Replace() {
        pc::DosFiles files;
        files.SetDirectory(dir_.path);
        files.SetDiskFree(GetParam().diskFree);
        return WriteThroughBuffer(files, "ABt.app", new_, true);
    }

    ScratchDir dir_;
    std::string old_;
    std::string new_;
};

// The writer is killed before its first, second, ... system call that changes
// a file or a name, until one run goes through. After each kill the file's
// name holds the old file or the new one, whole; a hidden copy may be left
// beside it, and the next replacement of the file leaves nothing but the file.
TEST_P(KilledWriter, LeavesTheOldFileOrTheNewOneWholeAndNoCopyForGood) {
    const KillCase& c = GetParam();
    unnamedFiles = c.unnamed;
    Prepare();
    pc::SetFileCallHook(CountCall);
    Written w = Replace();
    pc::SetFileCallHook(nullptr);
    ASSERT_EQ(w.closeResult, 0);
    ASSERT_EQ(w.shortAt, SIZE_MAX);
    const int calls = callsSeen.exchange(0);
    const std::string callNames = lastCalls;
    lastCalls.clear();
    ASSERT_GT(calls, 0);
    int killed = 0;
    for (int point = 0; point <= calls; ++point) {
        Prepare();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            callsLeft = point;
            pc::SetFileCallHook(KillAtCall);
            Written done = Replace();
            ::_exit(done.closeResult == 0 && done.shortAt == SIZE_MAX ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string where = "killed before call " + std::to_string(point + 1) + " of " + callNames;
        if (point < calls) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
            ++killed;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run that nothing kills";
        }
        const std::optional<std::string> left = ReadHostFile(dir_.path / "ABt.app");
        ASSERT_TRUE(left.has_value()) << where;
        EXPECT_TRUE(*left == old_ || *left == new_) << where << ": " << left->size() << " bytes";
        if (c.otherLink) {
            EXPECT_EQ(ReadHostFile(dir_.path / "LINK.APP"), left) << where;
        }
        for (const std::string& name : Names(dir_.path)) {
            const bool expected = name == "ABt.app" || (c.otherLink && name == "LINK.APP") ||
                                  (name.size() == 15 && name.rfind(".ABt.app.", 0) == 0);
            EXPECT_TRUE(expected) << where << ": " << name;
        }
        // The next replacement clears what the kill left.
        Written again = Replace();
        EXPECT_EQ(again.closeResult, 0) << where;
        EXPECT_EQ(ReadHostFile(dir_.path / "ABt.app"), new_) << where;
        std::set<std::string> expected{"ABt.app"};
        if (c.otherLink) expected.insert("LINK.APP");
        EXPECT_EQ(Names(dir_.path), expected) << where;
    }
    EXPECT_EQ(killed, calls);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KilledWriter,
    testing::Values(
        // A copy beside the old file, renamed over it at the close.
        KillCase{"Beside", 673, 1009, -1, false},
        KillCase{"BesideSmaller", 1009, 673, -1, false},
        // No room for the copy's rest: held in memory, put in place at the close.
        KillCase{"HeldLarger", 673, 1009, 400, false},
        KillCase{"HeldSmaller", 1009, 673, 100, false},
        KillCase{"HeldFromTheStart", 1009, 1009, 0, false},
        // A host without unnamed files: the copy has its hidden name from the start.
        KillCase{"BesideNamed", 673, 1009, -1, false, false},
        KillCase{"HeldNamed", 1009, 673, 100, false, false},
        // The old file has another name: written over in place.
        KillCase{"InPlaceLarger", 673, 1009, -1, true},
        KillCase{"InPlaceSameSize", 1009, 1009, -1, true}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// In place, a file that gets shorter is written over and then cut: a kill
// between the two leaves the new contents followed by the old file's last
// bytes, the one state besides old and new that a kill can leave.
TEST(KilledWriter, InPlaceAShorterFileIsCutAfterItsOneWrite) {
    ScratchDir dir;
    const std::string old = Contents(1009, 'a');
    const std::string replacement = Contents(673, 'A');
    WriteHostFile(dir.path / "ABt.app", old);
    fs::create_hard_link(dir.path / "ABt.app", dir.path / "LINK.APP");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pc::SetFileCallHook([](const char* call) {
            if (std::string(call) == "ftruncate") ::raise(SIGKILL);
            return true;
        });
        pc::DosFiles files;
        files.SetDirectory(dir.path);
        WriteThroughBuffer(files, "ABt.app", replacement, true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the shorter file was never cut";
    EXPECT_EQ(ReadHostFile(dir.path / "ABt.app"), replacement + old.substr(replacement.size()));
    pc::DosFiles files;
    files.SetDirectory(dir.path);
    EXPECT_EQ(WriteThroughBuffer(files, "ABt.app", replacement, true).closeResult, 0);
    EXPECT_EQ(ReadHostFile(dir.path / "LINK.APP"), replacement);
}

// ---- Two writers of one name at once ----

// Two processes (two doors in one directory) replace the same file over and
// over while a third reads it: every read finds one of the two files whole,
// and at the end the file is there alone.
TEST(TwoWriters, EveryReadFindsOneFileWholeAndNothingIsLeftBeside) {
    ScratchDir dir;
    const std::string first = Contents(1009, 'a');
    const std::string second = Contents(673, 'A');
    WriteHostFile(dir.path / "ABt.app", first);
    constexpr int kRounds = 1500;
    std::vector<pid_t> writers;
    for (const std::string* bytes : {&first, &second}) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pc::DosFiles files;
            files.SetDirectory(dir.path);
            for (int round = 0; round < kRounds; ++round)
                if (WriteThroughBuffer(files, "ABt.app", *bytes, true).closeResult != 0) ::_exit(1);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0;
    int torn = 0;
    for (;;) {
        int status = 0;
        bool running = false;
        for (pid_t writer : writers) running = running || ::waitpid(writer, &status, WNOHANG) == 0;
        if (!running) break;
        const std::optional<std::string> now = ReadHostFile(dir.path / "ABt.app");
        ++reads;
        if (!now || (*now != first && *now != second)) ++torn;
    }
    for (pid_t writer : writers) {
        int status = 0;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"ABt.app"});
}

// Two programs' file tables over one directory.
struct TwoPrograms {
    explicit TwoPrograms(const fs::path& dir) {
        one.SetDirectory(dir);
        two.SetDirectory(dir);
    }
    pc::DosFiles one;
    pc::DosFiles two;
};

// Writes all of `bytes` at once: 0 or the DOS error, and a short write as an error too.
int WriteAll(pc::DosFiles& files, uint16_t handle, const std::string& bytes) {
    size_t done = 0;
    const int error = files.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
    return error ? error : done == bytes.size() ? 0 : 101;
}

// Two writers that have both created the file: the one that closes later
// wins, in a copy beside the old file and in place of one with another name.
TEST(TwoWriters, TheLaterCloseWins) {
    for (bool otherLink : {false, true}) {
        ScratchDir dir;
        WriteHostFile(dir.path / "ABt.app", "earlier\n");
        if (otherLink) fs::create_hard_link(dir.path / "ABt.app", dir.path / "LINK.APP");
        const std::string first = Contents(1009, 'a');
        const std::string second = Contents(673, 'A');
        TwoPrograms programs(dir.path);
        uint16_t a = 0;
        uint16_t b = 0;
        ASSERT_EQ(programs.one.Create("ABt.app", a), 0);
        ASSERT_EQ(programs.two.Create("abt.APP", b), 0);
        ASSERT_EQ(WriteAll(programs.two, b, second), 0);
        ASSERT_EQ(WriteAll(programs.one, a, first), 0);
        ASSERT_EQ(programs.two.Close(b), 0);
        EXPECT_EQ(ReadHostFile(dir.path / "ABt.app"), second) << "link " << otherLink;
        ASSERT_EQ(programs.one.Close(a), 0);
        EXPECT_EQ(ReadHostFile(dir.path / "ABt.app"), first) << "link " << otherLink;
        std::set<std::string> expected{"ABt.app"};
        if (otherLink) expected.insert("LINK.APP");
        EXPECT_EQ(Names(dir.path), expected);
    }
}

// A writer that creates the file while another is between naming its copy
// and renaming it over the file leaves that copy alone: it is no killed
// writer's, and the other's close goes through.
std::function<void()> beforeRename;
bool RunBeforeRename(const char* call) {
    if (std::string(call) == "rename" && beforeRename) std::exchange(beforeRename, nullptr)();
    return true;
}

TEST(TwoWriters, ACreateMeanwhileLeavesTheOtherWritersCopyAlone) {
    ScratchDir dir;
    WriteHostFile(dir.path / "ABt.app", "earlier\n");
    const std::string first = Contents(1009, 'a');
    TwoPrograms programs(dir.path);
    pc::DosFiles& one = programs.one;
    pc::DosFiles& two = programs.two;
    uint16_t a = 0;
    uint16_t b = 0;
    ASSERT_EQ(one.Create("ABt.app", a), 0);
    ASSERT_EQ(WriteAll(one, a, first), 0);
    int created = -1;
    size_t copiesSeen = 0;
    beforeRename = [&] {
        for (const std::string& name : Names(dir.path)) copiesSeen += name.rfind(".ABt.app.", 0) == 0;
        created = two.Create("ABt.app", b);
    };
    pc::SetFileCallHook(RunBeforeRename);
    const int closed = one.Close(a);
    pc::SetFileCallHook(nullptr);
    EXPECT_EQ(copiesSeen, 1u);
    ASSERT_EQ(created, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ReadHostFile(dir.path / "ABt.app"), first);
    EXPECT_EQ(two.Close(b), 0);
    EXPECT_EQ(ReadHostFile(dir.path / "ABt.app"), "");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"ABt.app"});
}

}  // namespace
