// DOS files over the host directory: error codes, names, the read-only rule,
// the buffered text output with a full disk, and replacing a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "dos_files.h"
#include "dos_services.h"
#include "dos_memory.h"
#include "run_program.h"
#include "test_pc.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::TestPc;

void WriteHostFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DosCase {
    std::string name;
    int access;
    int expected;
};

TEST(DosFiles, OpenGivesDosErrorCodes) {
    TempDir dir;
    WriteHostFile(dir.path() / "KV-1.MOD", "x");
    WriteHostFile(dir.path() / "locked.mod", "x");
    fs::permissions(dir.path() / "locked.mod", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir.path() / "SUBDIR");
    TestPc pc;
    pc.machine.files.SetDirectory(dir.path());
    const DosCase cases[] = {
        {"KV-1.MOD", 2, 0},        {"kv-1.mod", 2, 0},     // case is ignored
        {"MISSING.MOD", 0, 2},     {"locked.mod", 0, 0},   {"locked.mod", 2, 5},   // read-only, even as root
        {"SUBDIR", 0, 5},          {"../KV-1.MOD", 0, 3},  {"SUBDIR\\KV-1.MOD", 0, 3},
        {"C:KV-1.MOD", 0, 3},      {"KV*.MOD", 0, 2},      {"K V.MOD", 0, 2},      {"", 0, 2},
    };
    for (const DosCase& c : cases) {
        uint16_t handle = 0;
        int result = pc::DosOpen(c.name, c.access, handle);
        EXPECT_EQ(result, c.expected) << c.name << " access " << c.access;
        if (result == 0) {
            EXPECT_EQ(pc::DosClose(handle), 0);
        }
    }
    EXPECT_EQ(pc::DosClose(5), 6);   // not open
}

TEST(DosFiles, HandlesRunOutAfterFifteenFiles) {
    TempDir dir;
    WriteHostFile(dir.path() / "A.TXT", "x");
    TestPc pc;
    pc.machine.files.SetDirectory(dir.path());
    uint16_t handle;
    for (int i = 0; i < 15; ++i) ASSERT_EQ(pc::DosOpen("A.TXT", 0, handle), 0);
    EXPECT_EQ(pc::DosOpen("A.TXT", 0, handle), 4);
}

TEST(DosFiles, CreateRefusesWhatDosRefuses) {
    TempDir dir;
    fs::create_directory(dir.path() / "ro");
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    TestPc pc;
    uint16_t handle;
    pc.machine.files.SetDirectory(dir.path() / "ro");
    EXPECT_EQ(pc::DosCreate("ABt.app", handle), 5);
    pc.machine.files.SetDirectory(dir.path() / "missing");
    EXPECT_EQ(pc::DosCreate("ABt.app", handle), 3);
    pc.machine.files.SetDirectory(dir.path());
    EXPECT_EQ(pc::DosCreate("../t.app", handle), 3);
    EXPECT_EQ(pc::DosCreate("a|b.app", handle), 2);
    EXPECT_EQ(pc::DosCreate("a.b.app", handle), 2);
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "t.app"));
}

TEST(DosFiles, NamesKeepTheirCaseAndCp437CharactersBecomeUnicode) {
    TempDir dir;
    TestPc pc;
    pc.machine.files.SetDirectory(dir.path());
    pc::TextOutputFile file;
    ASSERT_EQ(pc::TextRewrite(file, "\x82\x9Bt.app"), 0);
    ASSERT_EQ(pc::TextWrite(file, "\xC4\n"), 0);
    ASSERT_EQ(pc::TextClose(file), 0);
    EXPECT_EQ(ReadHostFile(dir.path() / "\u00e9\u00a2t.app"), "\xC4\n");   // the contents stay code page 437
    // A long name is cut to 8.3 as DOS reads it.
    ASSERT_EQ(pc::TextRewrite(file, "LONGERNAME.TEXT"), 0);
    ASSERT_EQ(pc::TextClose(file), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "LONGERNA.TEX"));
}

TEST(DosFiles, AFullDiskIsAShortWriteAndKeepsTheEarlierFile) {
    TempDir dir;
    WriteHostFile(dir.path() / "ABT.APP", "earlier request\n");
    {
        TestPc pc;
        pc.machine.files.SetDirectory(dir.path());
        pc.machine.files.SetDiskFree(200);
        pc::TextOutputFile file;
        ASSERT_EQ(pc::TextRewrite(file, "ABt.app"), 0);
        int result = 0;
        for (int line = 0; line < 10 && result == 0; ++line) result = pc::TextWrite(file, std::string(39, 'x') + "\n");
        EXPECT_EQ(result, 101);   // the second buffer of 128 bytes did not fit
    }   // the program ends without closing the file
    EXPECT_EQ(ReadHostFile(dir.path() / "ABT.APP"), "earlier request\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Host names that differ only in case: the exact one, or else the byte-wise
// smallest, whatever the directory's order. Opened as the loader tests its module.
TEST(DosFiles, NamesDifferingOnlyInCaseOpenTheExactOneOrElseTheSmallest) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;   // name, contents
        std::string name;
        std::string contents;   // of the file opened
    };
    const Case cases[] = {
        {{{"KV-1.MOD", "good"}, {"kv-1.mod", ""}}, "KV-1.MOD", "good"},
        {{{"kv-1.mod", ""}, {"KV-1.MOD", "good"}}, "KV-1.MOD", "good"},
        {{{"KV-1.MOD", "good"}, {"kv-1.mod", ""}}, "kv-1.mod", ""},
        {{{"KV-1.MOD", "good"}, {"kv-1.mod", ""}}, "Kv-1.Mod", "good"},
        {{{"kv-1.mod", "good"}, {"Kv-1.mod", "other"}, {"kV-1.MOD", ""}}, "KV-1.MOD", "other"},
        {{{"kv-1.mod", "good"}}, "KV-1.MOD", "good"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& [name, contents] : c.files) WriteHostFile(dir.path() / name, contents);
        TestPc pc;
        pc.machine.files.SetDirectory(dir.path());
        uint16_t handle = 0;
        ASSERT_EQ(pc::DosOpen(c.name, pc::kDosAccessReadWrite, handle), 0) << c.name;
        uint8_t bytes[16];
        size_t done = 0;
        ASSERT_EQ(pc::DosRead(handle, bytes, sizeof bytes, done), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), done), c.contents) << c.name;
        EXPECT_EQ(pc::DosClose(handle), 0);
    }
}

// The model drive's free bytes as a real drive's would go: a replaced file's
// bytes come back, beside it (at the close) or in place of it (when there is
// no room for a second copy).
TEST(DosFiles, TheModelDriveGivesBackAReplacedFilesBytes) {
    struct Step {
        std::string name;
        size_t bytes;
        size_t taken;
    };
    const Step steps[] = {
        {"X.TXT", 60, 60},   // 90 free
        {"X.TXT", 60, 60},   // beside the first, 30 free until it replaces it: 90
        {"Y.TXT", 90, 90},   // 0 free
        {"X.TXT", 61, 60},   // more than the old file's room: short, as on DOS, and the old one stays
        {"X.TXT", 50, 50},   // in place of the old one: 10 free
        {"Z.TXT", 11, 10},   // a new file, cut and dropped
    };
    TempDir dir;
    TestPc pc;
    pc.machine.files.SetDirectory(dir.path());
    pc.machine.files.SetDiskFree(150);
    char letter = 'a';
    for (const Step& step : steps) {
        uint16_t handle = 0;
        ASSERT_EQ(pc::DosCreate(step.name, handle), 0);
        std::string bytes(step.bytes, letter++);
        size_t done = 0;
        EXPECT_EQ(pc::DosWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done), 0);
        EXPECT_EQ(done, step.taken) << step.name << " of " << step.bytes << " bytes";
        EXPECT_EQ(pc::DosClose(handle), 0);
    }
    EXPECT_EQ(ReadHostFile(dir.path() / "X.TXT"), std::string(50, 'e'));
    EXPECT_EQ(ReadHostFile(dir.path() / "Y.TXT"), std::string(90, 'c'));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(DosFiles, TheTextBufferIsHandedOverEvery128BytesAndAtTheClose) {
    TempDir dir;
    TestPc pc;
    pc.machine.files.SetDirectory(dir.path());
    pc::TextOutputFile file;
    ASSERT_EQ(pc::TextRewrite(file, "t.app"), 0);
    ASSERT_EQ(pc::TextWrite(file, std::string(300, 'y')), 0);
    ASSERT_EQ(pc::TextClose(file), 0);
    std::vector<int64_t> writes;
    for (const auto& r : pc.Records())
        if (r.ev() == "file" && r.Get("op") == "write") writes.push_back(r.Int("bytes"));
    EXPECT_EQ(writes, (std::vector<int64_t>{128, 128, 44}));
    EXPECT_EQ(ReadHostFile(dir.path() / "t.app"), std::string(300, 'y'));
}

TEST(RunTimeError, PrintsTheLineAndEndsWithTheNumber) {
    auto fail = [] { pc::RunTimeError(5); };
    TestPc pc;
    int code = pc.Run(fail);
    EXPECT_EQ(code, 5);
    ASSERT_EQ(pc.out.size(), std::string("Runtime error 005 at 0000:0000.\n").size());
    EXPECT_EQ(pc.out.substr(0, 21), "Runtime error 005 at ");
    EXPECT_EQ(pc.out.substr(pc.out.size() - 2), ".\n");
    EXPECT_TRUE(std::isxdigit(pc.out[21]) && pc.out[25] == ':');
    // The same place prints the same address every time, another place another.
    TestPc again;
    again.Run(fail);
    EXPECT_EQ(again.out, pc.out);
    TestPc elsewhere;
    elsewhere.Run([] { pc::RunTimeError(5); });
    EXPECT_NE(elsewhere.out, pc.out);
}

TEST(DosMemory, TheBudgetIsTakenAndGivenBack) {
    pc::DosMemory memory;
    EXPECT_EQ(memory.FreeBytes(), pc::kDefaultFreeConventionalBytes);
    uint16_t first, second;
    ASSERT_EQ(memory.Allocate(300'000, first), 0);
    EXPECT_EQ(memory.Allocate(300'000, second), 8);
    ASSERT_EQ(memory.Allocate(100'000, second), 0);
    EXPECT_NE(memory.Data(first), nullptr);
    EXPECT_EQ(memory.Free(first), 0);
    EXPECT_EQ(memory.Free(first), 9);
    EXPECT_EQ(memory.Free(second), 0);
    EXPECT_EQ(memory.FreeBytes(), pc::kDefaultFreeConventionalBytes);
    EXPECT_EQ(memory.BlocksInUse(), 0u);
}

}  // namespace
