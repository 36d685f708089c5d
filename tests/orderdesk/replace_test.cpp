// Replacing a request file that is already there: room on the drive, a
// directory that takes no new name, the file's mode, owner and links, links
// of the file's name, and names that differ only in case.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "dos_files.h"
#include "orderdesk_harness.h"

namespace orderdesk_test {
namespace {

constexpr uid_t kNobody = 65534;
const std::string kEarlier = "the request written before\n";   // 27 bytes

// From the menu: a request for board `board` under `initials`, the rest empty.
KeyScript& Request(KeyScript& keys, const std::string& board, const std::string& initials) {
    return keys.Request({board, initials}).Key("Enter", 16);
}

KeyScript Requests(const std::vector<std::string>& initials) {
    KeyScript keys;
    for (size_t i = 0; i < initials.size(); ++i) Request(keys, "Board " + std::to_string(i + 1), initials[i]);
    keys.Quit();
    return keys;
}

// The bytes a request for `board` under "AB" writes, from a run with room to spare.
std::string RequestBytes(const std::string& board) {
    ScratchDir dir;
    KeyScript keys;
    Request(keys, board, "AB").Quit();
    RunResult run = RunOrderdesk(dir.path(), keys);
    if (run.exitCode != 0) throw std::runtime_error("reference run failed: " + run.out);
    return ReadFileBytes(dir.path() / "ABt.app");
}

struct stat Stat(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path.string());
    return st;
}

mode_t ModeOf(const fs::path& path) { return Stat(path).st_mode & 07777; }

void MakeReadOnlyDirectory(const fs::path& dir) { ::chmod(dir.c_str(), 0555); }

// ---- Room on the drive ----

struct RoomCase {
    const char* name;
    int diskFree;
    std::vector<std::string> initials;   // one request each, in order
    int exitCode;
};

class DriveRoom : public testing::TestWithParam<RoomCase> {};

// A replaced file's bytes come back to the drive, as they would on a real one;
// every file that is there at the end holds its last request whole.
TEST_P(DriveRoom, CountsAReplacedFilesBytesAsFreeAgain) {
    const RoomCase& c = GetParam();
    ScratchDir dir;
    RunResult run = RunOrderdesk(dir.path(), Requests(c.initials), {"--disk-free", std::to_string(c.diskFree)});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    for (const std::string& name : dir.Names()) {
        std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / name));
        ASSERT_EQ(lines.size(), 24u) << name;
        EXPECT_EQ(lines[5], "BBS initals          : " + name.substr(0, 2)) << name;
    }
}

// Each request takes 675 bytes ("Board N" and two initials).
INSTANTIATE_TEST_SUITE_P(
    Requests, DriveRoom,
    testing::Values(
        // The second copy does not fit beside the first: it is written in place.
        RoomCase{"TwoSameNameRequestsOnASmallDrive", 1000, {"AB", "AB"}, 0},
        RoomCase{"ManySameNameRequestsOnASmallDrive", 1000, {"AB", "AB", "AB", "AB"}, 0},
        // The second copy fits and replaces the first: its 675 bytes are free again.
        RoomCase{"ReplacedBesideThenANewFile", 1400, {"AB", "AB", "CD"}, 0},
        // But never more than the drive holds.
        RoomCase{"ANewFileBeyondWhatIsLeft", 1000, {"AB", "AB", "CD"}, 101},
        RoomCase{"ANewFileOneByteTooMany", 1349, {"AB", "CD"}, 101},
        RoomCase{"ANewFileThatJustFits", 1350, {"AB", "CD"}, 0}),
    [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

TEST(DriveRoom, AFileThatFitsOnlyInPlaceOfTheEarlierOneReplacesIt) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    KeyScript keys;
    Request(keys, "New", "AB").Quit();
    // 671 bytes are needed, 644 are free beside the earlier file's 27.
    RunResult run = RunOrderdesk(dir.path(), keys, {"--disk-free", "644"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), RequestBytes("New"));
}

// A file that does not fit even in place of the earlier one fails with 101
// at the write that takes it past, and the earlier file stays whole.
TEST(DriveRoom, AFileThatDoesNotFitEvenInPlaceLeavesTheEarlierOneWhole) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    KeyScript keys;
    Request(keys, "New", "AB").Quit();
    RunResult run = RunOrderdesk(dir.path(), keys, {"--disk-free", "500"});
    EXPECT_EQ(run.exitCode, 101) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), kEarlier);
}

// A mount namespace of this (forked, single-threaded) process's own, as root
// or as the root of a user namespace of its own where the system allows it.
bool PrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A real drive with room for one file only: a tmpfs of one page holding the
// earlier request. The run happens in a child, in a mount namespace of its own.
TEST(DriveRoom, TwoSameNameRequestsOnARealDriveWithRoomForOneFile) {
    constexpr int kNoMount = 77;
    ScratchDir dir;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!PrivateMountNamespace() || ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=4k") != 0)
            ::_exit(kNoMount);
        const std::string earlier(666, 'x');
        WriteFileBytes(dir.path() / "t.app", earlier);
        KeyScript keys;
        keys.Key("Enter").EmptyForm().Key("Enter").EmptyForm().Quit();
        RunResult run = RunOrderdesk(dir.path(), keys);
        if (run.exitCode != 0) ::_exit(run.exitCode);
        bool replaced = ReadFileBytes(dir.path() / "t.app") == Fixture("empty_request.app");
        bool alone = dir.Names() == std::vector<std::string>{"t.app"};
        ::_exit(replaced && alone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run's exit code, or 1: the file was not replaced alone";
}

// A real drive of two pages (8 KB) with an old file on it, written as a
// program writes, 128 bytes at a time, in a child in a mount namespace of its
// own. Where the copy gets part of the file or none before the drive fills,
// the rest waits in memory: a file that fits in place of the old one
// replaces it, one that does not fails short and leaves the old one whole.
TEST(DriveRoom, OnARealFullDriveTheFileReplacesTheOldOneOnlyWhereItFitsInItsPlace) {
    struct Case {
        size_t oldSize;
        size_t newSize;
        bool replaced;
    };
    const Case cases[] = {
        {3000, 6000, true},    // the copy fills the free page, the rest is held
        {3000, 9000, false},   // more than the old file's page and the free one
        {5000, 7000, true},    // the old file fills the drive: all of it is held
        {5000, 8193, false},
    };
    constexpr int kNoMount = 77;
    ScratchDir dir;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!PrivateMountNamespace() || ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=8k") != 0)
            ::_exit(kNoMount);
        int wrong = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const fs::path path = dir.path() / "ABt.app";
            fs::remove(path);
            const std::string old(c.oldSize, 'o');
            const std::string bytes(c.newSize, 'n');
            WriteFileBytes(path, old);
            pc::DosFiles files;
            files.SetDirectory(dir.path());
            uint16_t handle = 0;
            if (files.Create("ABt.app", handle) != 0) ::_exit(kNoMount + 1);
            bool shortWrite = false;
            for (size_t at = 0; at < bytes.size() && !shortWrite; at += 128) {
                const size_t count = std::min<size_t>(128, bytes.size() - at);
                size_t done = 0;
                shortWrite = files.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()) + at, count, done) != 0 ||
                             done < count;
            }
            const bool closed = files.Close(handle) == 0;
            const bool ok = c.replaced ? !shortWrite && closed && ReadFileBytes(path) == bytes
                                       : shortWrite && ReadFileBytes(path) == old;
            if (!ok || dir.Names() != std::vector<std::string>{"ABt.app"}) wrong |= 1 << i;
        }
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a bit for each case that went wrong, the first case lowest";
}

// ---- A directory that takes no new name ----

TEST(NoNewName, AWritableFileInAReadOnlyDirectoryIsReplacedInPlace) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    ::chmod((dir.path() / "ABt.app").c_str(), 0664);
    const ino_t inode = Stat(dir.path() / "ABt.app").st_ino;
    MakeReadOnlyDirectory(dir.path());
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), RequestBytes("New"));
    EXPECT_EQ(Stat(dir.path() / "ABt.app").st_ino, inode);
    EXPECT_EQ(ModeOf(dir.path() / "ABt.app"), 0664u);
}

// A user who owns the file, in a directory only its owner may write: as root
// the run goes on as nobody; otherwise the directory's owner bits shut this
// user out while the others' bits still let someone write.
TEST(NoNewName, AFileOwnedByTheUserInADirectoryItMayNotWriteIsReplacedInPlace) {
    ScratchDir dir;
    const fs::path file = dir.path() / "ABt.app";
    WriteFileBytes(file, kEarlier);
    const bool root = ::geteuid() == 0;
    KeyScript keys;
    Request(keys, "New", "AB").Quit();
    int exitCode = -1;
    if (root) {
        ::chmod(dir.path().c_str(), 0755);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(200);
            ::_exit(RunOrderdesk(dir.path(), keys).exitCode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        exitCode = WEXITSTATUS(status);
    } else {
        ::chmod(dir.path().c_str(), 0575);
        exitCode = RunOrderdesk(dir.path(), keys).exitCode;
        ::chmod(dir.path().c_str(), 0755);
    }
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(file), RequestBytes("New"));
    if (root) {
        EXPECT_EQ(Stat(file).st_uid, kNobody);
    }
}

TEST(NoNewName, ANewFileInAReadOnlyDirectoryIsStillRefused) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "CDt.app", kEarlier);
    MakeReadOnlyDirectory(dir.path());
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"CDt.app"});
}

// ---- What the replaced file keeps ----

class KeptMode : public testing::TestWithParam<mode_t> {};

TEST_P(KeptMode, AReplacedFileKeepsItsMode) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    ::chmod((dir.path() / "ABt.app").c_str(), GetParam());
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), RequestBytes("New"));
    EXPECT_EQ(ModeOf(dir.path() / "ABt.app"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptMode, testing::Values(0664, 0600, 0640, 0666, 0620));

struct UmaskCase {
    mode_t umask;
    mode_t mode;
};

class NewFileMode : public testing::TestWithParam<UmaskCase> {};

TEST_P(NewFileMode, FollowsTheUmask) {
    ScratchDir dir;
    const mode_t saved = ::umask(GetParam().umask);
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    ::umask(saved);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ModeOf(dir.path() / "ABt.app"), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode,
                         testing::Values(UmaskCase{077, 0600}, UmaskCase{022, 0644}, UmaskCase{002, 0664},
                                         UmaskCase{027, 0640}));

TEST(KeptOwner, AReplacedFileKeepsItsOwnerWhereTheProcessMaySetIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    ASSERT_EQ(::chown((dir.path() / "ABt.app").c_str(), kNobody, kNobody), 0);
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    struct stat st = Stat(dir.path() / "ABt.app");
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), RequestBytes("New"));
}

// A file with a second name is written in place, so that both names see it.
TEST(KeptLinks, AReplacedFileWithAnotherNameStaysOneFile) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    fs::create_hard_link(dir.path() / "ABt.app", dir.path() / "upload.txt");
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", "AB").Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ABt.app", "upload.txt"}));
    EXPECT_EQ(ReadFileBytes(dir.path() / "upload.txt"), RequestBytes("New"));
    EXPECT_EQ(Stat(dir.path() / "ABt.app").st_nlink, 2u);
}

// ---- A link named like the request ----

struct LinkCase {
    const char* name;
    bool readOnlyDirectory;
    int diskFree;   // negative: no limit
    int exitCode;
};

class LinkedName : public testing::TestWithParam<LinkCase> {};

// The program runs in dir/cwd; the link points out of it.
TEST_P(LinkedName, IsReplacedOrRefusedAndWhatItPointsToStaysAsItWas) {
    const LinkCase& c = GetParam();
    ScratchDir dir;
    const fs::path cwd = dir.path() / "cwd";
    fs::create_directory(cwd);
    WriteFileBytes(dir.path() / "outside.txt", kEarlier);
    fs::create_symlink("../outside.txt", cwd / "ABt.app");
    if (c.readOnlyDirectory) MakeReadOnlyDirectory(cwd);
    KeyScript keys;
    Request(keys, "New", "AB").Quit();
    std::vector<std::string> extra;
    if (c.diskFree >= 0) extra = {"--disk-free", std::to_string(c.diskFree)};
    RunResult run = RunOrderdesk(cwd, keys, extra);
    ::chmod(cwd.c_str(), 0755);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.path() / "outside.txt"), kEarlier);
    EXPECT_EQ(fs::is_symlink(cwd / "ABt.app"), c.exitCode != 0);
    if (c.exitCode == 0) {
        EXPECT_EQ(ReadFileBytes(cwd / "ABt.app"), RequestBytes("New"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedName,
    testing::Values(LinkCase{"Replaced", false, -1, 0}, LinkCase{"InAReadOnlyDirectory", true, -1, 5},
                    LinkCase{"OnAFullDrive", false, 600, 101}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// ---- Names that differ only in case ----

struct CaseCase {
    const char* name;
    std::vector<std::string> files;   // there before, each holding its own name
    std::string initials;
    std::string replaced;             // the one the request is written to
};

class CaseOfNames : public testing::TestWithParam<CaseCase> {};

TEST_P(CaseOfNames, TheExactNameOrElseTheSmallestIsReplaced) {
    const CaseCase& c = GetParam();
    ScratchDir dir;
    for (const std::string& name : c.files) WriteFileBytes(dir.path() / name, name + "\n");
    KeyScript keys;
    RunResult run = RunOrderdesk(dir.path(), Request(keys, "New", c.initials).Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.Names().size(), c.files.size());
    for (const std::string& name : c.files) {
        std::string bytes = ReadFileBytes(dir.path() / name);
        if (name != c.replaced) {
            EXPECT_EQ(bytes, name + "\n") << name << " should stay as it was";
            continue;
        }
        std::vector<std::string> lines = Lines(bytes);
        ASSERT_EQ(lines.size(), 24u) << name;
        EXPECT_EQ(lines[5], "BBS initals          : " + c.initials) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseOfNames,
    testing::Values(CaseCase{"LowerCaseExact", {"ABT.APP", "abt.app"}, "ab", "abt.app"},
                    CaseCase{"NoneExactTakesTheSmallest", {"abt.app", "ABT.APP"}, "AB", "ABT.APP"},
                    CaseCase{"MixedCaseTakesTheSmallest", {"abt.app", "ABT.APP", "aBT.aPP"}, "Ab", "ABT.APP"},
                    CaseCase{"AsTypedExact", {"abt.app", "ABT.APP", "ABt.app"}, "AB", "ABt.app"},
                    CaseCase{"SmallestIsByteWise", {"abt.app", "aBt.app"}, "AB", "aBt.app"}),
    [](const testing::TestParamInfo<CaseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orderdesk_test
