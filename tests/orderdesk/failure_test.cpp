// How a request ends when its file cannot be written, and Ctrl-Break.
#include <gtest/gtest.h>

#include <regex>

#include "case_names.h"
#include "bios_data_area.h"
#include "orderdesk_harness.h"

namespace orderdesk_test {
namespace {

using testing_support::PrintTo;

// The run time's error line on standard output; its place as matched.
std::optional<std::string> ErrorPlace(const std::string& out, int code) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", code);
    std::smatch match;
    std::regex line(std::string("Runtime error ") + number + " at ([0-9A-F]{4}:[0-9A-F]{4})\\.\n");
    if (!std::regex_search(out, match, line)) return std::nullopt;
    return match[1].str();
}

// A request for board "New" under the initials AB.
KeyScript NewRequestAB() {
    KeyScript keys;
    keys.Request({"New", "AB"}).Key("Enter", 16).Quit();
    return keys;
}

const std::string kEarlier = "the request written before\n";

// The new file needs 671 bytes; giving up the earlier one would free 27 more.
struct DiskCase {
    const char* name;
    int diskFree;   // bytes free beside the earlier file
};

class DiskFull : public testing::TestWithParam<DiskCase> {};

TEST_P(DiskFull, EndsWithError101AndKeepsTheEarlierFile) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", std::to_string(GetParam().diskFree)});
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_TRUE(ErrorPlace(run.out, 101)) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), kEarlier);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DiskFull,
    testing::Values(DiskCase{"NoRoomAtAll", 0}, DiskCase{"FullAtTheFirstBuffer", 100},
                    DiskCase{"FullHalfWay", 300}, DiskCase{"FullAtTheLastBuffer", 640},
                    DiskCase{"FullAtTheClose", 641}, DiskCase{"OneByteShort", 643}),
    [](const testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

TEST(DiskFull, LeavesNoPartFileWhenThereWasNoEarlierOne) {
    ScratchDir dir;
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", "300"});
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_TRUE(dir.Names().empty());
}

TEST(DiskFull, ExactlyEnoughRoomWritesTheFile) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", "671"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app").size(), 671u);
}

TEST(DiskFull, ReportsTheLineOrTheCloseWhereTheBufferWentOut) {
    ScratchDir dir;
    RunResult atALine = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", "300"});
    RunResult atTheClose = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", "660"});
    RunResult atTheSameLine = RunOrderdesk(dir.path(), NewRequestAB(), {"--disk-free", "290"});
    std::optional<std::string> line = ErrorPlace(atALine.out, 101);
    std::optional<std::string> close = ErrorPlace(atTheClose.out, 101);
    ASSERT_TRUE(line && close);
    EXPECT_NE(*line, *close);
    EXPECT_EQ(ErrorPlace(atTheSameLine.out, 101), line);
}

TEST(DiskFull, LeavesTheLastPageOnScreenWithTheCursorHidden) {
    ScratchDir dir;
    Session session(dir.path());
    session.machine().files.SetDiskFree(300);
    session.Keys(NewRequestAB());
    EXPECT_EQ(session.Run(), 101);
    pc::Machine& m = session.machine();
    EXPECT_EQ(TextAt(m, 56, 9, 13), " Comments p2 ");
    EXPECT_EQ(TextAt(m, 53, 11, 20), std::string(20, '\xfa'));
    // The error line goes where the last field left the cursor.
    EXPECT_EQ(TextAt(m, 53, 12, 20), "Runtime error 101 at");
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorStartLine), 0x20);
    EXPECT_NE(m.vga.dac(), pc::DacBytes{});   // no fade out after the error
}

struct RefusedCase {
    const char* name;
    std::string initials;
    int dosError;
};

class RefusedName : public testing::TestWithParam<RefusedCase> {};

// The program runs in dir/cwd, so a file that escaped would show in dir.
TEST_P(RefusedName, FailsTheCreateWithTheDosErrorAndMakesNoFile) {
    ScratchDir dir;
    const fs::path cwd = dir.path() / "cwd";
    fs::create_directory(cwd);
    KeyScript keys;
    keys.Key("Enter").Key("Enter").Type(GetParam().initials).Key("Enter").Key("Enter", 16).Quit();
    RunResult run = RunOrderdesk(cwd, keys);
    EXPECT_EQ(run.exitCode, GetParam().dosError);
    EXPECT_TRUE(ErrorPlace(run.out, GetParam().dosError)) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"cwd"});
    EXPECT_TRUE(fs::is_empty(cwd));
}

INSTANTIATE_TEST_SUITE_P(
    Initials, RefusedName,
    testing::Values(RefusedCase{"ParentDirectory", "../", 3}, RefusedCase{"ParentDirectoryDosStyle", "..\\", 3},
                    RefusedCase{"Drive", "C:", 3}, RefusedCase{"Subdirectory", "a/b", 3},
                    RefusedCase{"RootBackslash", "\\", 3}, RefusedCase{"DotDot", "..", 2},
                    RefusedCase{"Space", "A B", 2}, RefusedCase{"Wildcard", "A*", 2},
                    RefusedCase{"QuestionMark", "?", 2}, RefusedCase{"Plus", "A+", 2},
                    RefusedCase{"Pipe", "|", 2}, RefusedCase{"SecondDot", "A.B", 2}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(AccessDenied, ReadOnlyDirectoryGivesError5AndNoFile) {
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(ErrorPlace(run.out, 5)) << run.out;
    EXPECT_TRUE(dir.Names().empty());
}

TEST(AccessDenied, ReadOnlyEarlierFileGivesError5AndStaysAsItWas) {
    ScratchDir dir;
    WriteFileBytes(dir.path() / "ABt.app", kEarlier);
    fs::permissions(dir.path() / "ABt.app", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(ReadFileBytes(dir.path() / "ABt.app"), kEarlier);
}

TEST(AccessDenied, ADirectoryOfTheFilesNameGivesError5) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "ABt.app");
    RunResult run = RunOrderdesk(dir.path(), NewRequestAB());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(fs::is_directory(dir.path() / "ABt.app"));
}

struct BreakCase {
    const char* name;
    int enters;         // from the menu, before Ctrl-Break
    std::string typed;  // then typed into the field reached
};

class CtrlBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreak, PrintsCaretCAndEndsWith255) {
    ScratchDir dir;
    Session session(dir.path());
    KeyScript keys;
    keys.Key("Enter", GetParam().enters).Type(GetParam().typed).Key("CtrlBreak").Key("Enter", 20);
    session.Keys(keys);
    EXPECT_EQ(session.Run(), 255);
    pc::Machine& m = session.machine();
    const std::string& out = session.out();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.substr(out.size() - 3), "^C\n");
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorStartLine), 0x20);   // left as it was
}

INSTANTIATE_TEST_SUITE_P(Places, CtrlBreak,
                         testing::Values(BreakCase{"AtTheMenu", 0, ""}, BreakCase{"AtTheFirstField", 1, "Abyss"},
                                         BreakCase{"AtALaterPage", 4, "st"}),
                         [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orderdesk_test
