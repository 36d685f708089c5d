// The request file as the whole program writes it.
#include <gtest/gtest.h>

#include "case_names.h"
#include "orderdesk_harness.h"

namespace orderdesk_test {
namespace {

using testing_support::PrintTo;

// What the full fixture holds, field by field; the last comment ends in FEh.
const std::vector<std::string> kFullAnswers = {
    "The Verdant Abyss 94", "TVA",
    "4 nodes, 28.8k, 2 GB", "Online since 1992 :)", "12000 files, 80 subs", "Fidonet 1:120/555 ok",
    "Node 1: (313)5550142", "Node 2: (313)5550143", "Node 3: (313)5550144", "Node 4: (313)5550145",
    "Mossback, the sysop!", "Lichen & Fern [co-s]",
    "Anyone from the crew", "ANSi, 80x25, iCE col",
    "Logo with our name a", "nd a green sea theme", "Deadline: end of May",
};

TEST(RequestFile, EighteenEntersWriteTheEmptyFormAsTApp) {
    ScratchDir dir;
    // The first Enter takes the request entry of the menu; EmptyForm then goes through the fields.
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Key("Enter").EmptyForm().Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // With no initials typed, nothing stands before the fixed "t.app".
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"t.app"});
    std::string bytes = ReadFileBytes(dir.path() / "t.app");
    // This is the size with all fields empty. Each character typed adds one byte, which the sizes
    // in the tests below build on.
    EXPECT_EQ(bytes.size(), 666u);
    EXPECT_EQ(bytes, Fixture("empty_request.app"));
}

TEST(RequestFile, EveryFieldFullMatchesTheFixtureByteForByte) {
    ScratchDir dir;
    KeyScript keys;
    keys.Key("Enter");
    // These are 17 of the 18 fields; the last is typed separately below because it needs an Alt
    // code.
    for (const std::string& answer : kFullAnswers) keys.Type(answer).Key("Enter");
    // One character more than fits is dropped, then Alt+254 fills the last cell.
    keys.Type("Thanks a lot, guys!").Key("AltCode:254").Type("x").Key("Enter");
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"TVAt.app"});
    std::string bytes = ReadFileBytes(dir.path() / "TVAt.app");
    // The 666 bytes of the empty form, 17 fields of 20 characters and 3 initials: 666 + 340 + 3 =
    // 1009.
    EXPECT_EQ(bytes.size(), 1009u);
    EXPECT_EQ(bytes, Fixture("full_request.app"));
}

TEST(RequestFile, FourthStatsLineHasThePlainLabel) {
    ScratchDir dir;
    // Six answers and 12 Enters fill the 18 fields. The four stats answers are the third to the
    // sixth field.
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Request({"", "", "s1", "s2", "s3", "s4"}).Key("Enter", 12).Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / "t.app"));
    // Checked with ASSERT because the lines below index into the vector, which would be out of
    // range in a shorter file.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[6], "Stats.. (cont.)      : s1");
    EXPECT_EQ(lines[7], "Stats.. (cont.)      : s2");
    EXPECT_EQ(lines[8], "Stats.. (cont.)      : s3");
    // The label is padded to the same width as the others, so the colon stays in its column.
    EXPECT_EQ(lines[9], "Stats..              : s4");
}

struct NameCase {
    std::string_view name;
    std::string initials;
    std::string fileName;
};

// Each case is run as a whole request with an empty board name, so the initials are the one thing
// that differs between the files.
class RequestFileName : public testing::TestWithParam<NameCase> {};

TEST_P(RequestFileName, IsTheInitialsAsTypedThenTApp) {
    ScratchDir dir;
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Request({"", GetParam().initials}).Key("Enter", 16).Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{GetParam().fileName});
    std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / GetParam().fileName));
    ASSERT_EQ(lines.size(), 24u);
    // The initials must also stand inside the file as typed, not just in its name.
    EXPECT_EQ(lines[5], "BBS initals          : " + GetParam().initials);
}

// The cases cover both letter cases, a hyphen, a digit, and lengths from one to the full three
// characters.
INSTANTIATE_TEST_SUITE_P(Initials, RequestFileName,
                         testing::Values(NameCase{"UpperCase", "AB", "ABt.app"},
                                         NameCase{"LowerCase", "xyz", "xyzt.app"},
                                         NameCase{"WithHyphen", "A-1", "A-1t.app"},
                                         NameCase{"OneDigit", "9", "9t.app"}),
                         testing_support::CaseName());

TEST(RequestFile, InitialsAboveAsciiNameTheHostFileInUnicodeAndStayCp437Inside) {
    ScratchDir dir;
    // 82h is e acute, 9Bh the cent sign in code page 437.
    KeyScript keys;
    // The second Enter leaves the board name empty. The Alt codes are decimal, 130 for 82h and 155
    // for 9Bh, and the next Enter ends the initials before the 16 remaining fields.
    keys.Key("Enter").Key("Enter").Key("AltCode:130").Key("AltCode:155").Key("Enter").Key("Enter", 16);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The host name holds the Unicode characters for the two code page bytes, while the line in
    // the file below keeps the single bytes.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"\u00e9\u00a2t.app"});
    std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / "\u00e9\u00a2t.app"));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[5], "BBS initals          : \x82\x9b");
}

TEST(RequestFile, SecondRequestWithTheSameInitialsReplacesTheFirst) {
    ScratchDir dir;
    KeyScript keys;
    keys.Request({"First board", "AB"}).Key("Enter", 16);
    // The second board name is shorter on purpose of the check below: the first file has 666 + 11
    // + 2 = 679 bytes, the second 674, so a leftover tail would show in the size.
    keys.Request({"Second", "AB"}).Key("Enter", 16);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    std::string bytes = ReadFileBytes(dir.path() / "ABt.app");
    EXPECT_EQ(bytes.size(), 666u + 6 + 2);
    EXPECT_EQ(Lines(bytes)[4], "BBS Name             : Second");
}

TEST(RequestFile, OtherInitialsAddASecondFileAndLeaveTheFirst) {
    ScratchDir dir;
    KeyScript keys;
    keys.Request({"First board", "AB"}).Key("Enter", 16);
    keys.Request({"Second", "CD"}).Key("Enter", 16);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(dir.Names(), (std::vector<std::string>{"ABt.app", "CDt.app"}));
    // The first file is read after the second request, which shows that the later one did not
    // touch it.
    EXPECT_EQ(Lines(ReadFileBytes(dir.path() / "ABt.app"))[4], "BBS Name             : First board");
    EXPECT_EQ(Lines(ReadFileBytes(dir.path() / "CDt.app"))[4], "BBS Name             : Second");
}

TEST(RequestFile, NothingOfOneRequestCarriesIntoTheNext) {
    ScratchDir dir;
    KeyScript keys;
    // All 18 fields are given here, so no Enters follow. The initials are left empty so that both
    // requests go to the same t.app.
    keys.Request({"Full", "", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"});
    // The second request is the empty form, so any answer kept from the first would make the file
    // differ from the fixture.
    keys.Key("Enter").EmptyForm();
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.path() / "t.app"), Fixture("empty_request.app"));
}

TEST(RequestFile, DosNamesIgnoreCaseSoLowerCaseInitialsReplaceTheUpperCaseFile) {
    ScratchDir dir;
    KeyScript keys;
    keys.Request({"Upper", "AB"}).Key("Enter", 16);
    keys.Request({"Lower", "ab"}).Key("Enter", 16);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The file keeps the name it was created with, in upper case, and the line below shows that
    // its content is from the second request.
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(Lines(ReadFileBytes(dir.path() / "ABt.app"))[4], "BBS Name             : Lower");
}

TEST(RequestFile, EscapeEndsEveryFieldLikeEnter) {
    ScratchDir dir;
    // The menu ignores Escape, so Enter has to take the entry before the 18 Escapes end the
    // fields.
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Key("Enter").Key("Esc", 18).Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.path() / "t.app"), Fixture("empty_request.app"));
}

TEST(RequestFile, EscapeKeepsWhatWasTypedAndMovesToTheNextField) {
    ScratchDir dir;
    KeyScript keys;
    // Two fields ended by Escape and 16 by Enter make 18. If Escape dropped the text or left the
    // form, the file name and the two lines below would not match.
    keys.Key("Enter").Type("Abyss").Key("Esc").Type("VA").Key("Esc").Key("Enter", 16);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"VAt.app"});
    std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / "VAt.app"));
    EXPECT_EQ(lines[4], "BBS Name             : Abyss");
    EXPECT_EQ(lines[5], "BBS initals          : VA");
}

}  // namespace
}  // namespace orderdesk_test
