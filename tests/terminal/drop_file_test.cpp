// The two drop file layouts: the caller, the emulation and the time left,
// and files that are neither.
#include "drop_file.h"

#include <gtest/gtest.h>

#include "case_names.h"

namespace {

using testing_support::PrintTo;

const std::string kFixtures = std::string(REPO_ROOT) + "/tests/terminal/fixtures/";

std::string Door32(const std::string& emulation, const std::string& minutes = "42") {
    return "2\r\n7\r\n38400\r\nBoard 1.0\r\n1\r\n  Mara Ode  \r\nmara\r\n50\r\n" + minutes + "\r\n" + emulation +
           "\r\n3\r\n";
}

// A DOOR.SYS of 52 lines with line 20 (graphics) and line 39 (ANSI in NG mode) as given.
std::string DoorSys(const std::string& graphics, const std::string& ansiInNg) {
    std::string text;
    for (int line = 1; line <= 52; ++line) {
        std::string value = "x";
        if (line == 1) value = "COM0:";
        if (line == 10) value = "Ana Belle";
        if (line == 19) value = "15";
        if (line == 20) value = graphics;
        if (line == 39) value = ansiInNg;
        text += value + "\n";
    }
    return text;
}

struct DropCase {
    const char* name;
    std::string text;
    bool door32;
    bool ansi;
    int64_t minutes;
};

class DropFiles : public testing::TestWithParam<DropCase> {};

TEST_P(DropFiles, GiveTheCallAsTheBoardDescribesIt) {
    const DropCase& c = GetParam();
    std::string error;
    const std::optional<pc::DoorCall> call = pc::ParseDropFile(c.text, c.door32, error);
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(call->ansi, c.ansi);
    EXPECT_EQ(call->minutesLeft, c.minutes);
    EXPECT_EQ(call->callerName, c.door32 ? "Mara Ode" : "Ana Belle");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DropFiles,
    testing::Values(DropCase{"Door32Ascii", Door32("0"), true, false, 42},
                    DropCase{"Door32Ansi", Door32("1"), true, true, 42},
                    DropCase{"Door32Avatar", Door32("2"), true, true, 42},
                    DropCase{"Door32Rip", Door32("3"), true, true, 42},
                    DropCase{"Door32NoTimeGiven", Door32("1", "none"), true, true, 0},
                    DropCase{"Door32NegativeTime", Door32("1", "-5"), true, true, 0},
                    DropCase{"DoorSysGraphics", DoorSys("GR", "N"), false, true, 15},
                    DropCase{"DoorSysRip", DoorSys("RIP", "N"), false, true, 15},
                    DropCase{"DoorSysNoGraphics", DoorSys("NG", "N"), false, false, 15},
                    DropCase{"DoorSysAnsiInNoGraphicsMode", DoorSys("NG", "Y"), false, true, 15},
                    DropCase{"DoorSysSevenBit", DoorSys("7E", "N"), false, false, 15}),
    testing_support::CaseName());

TEST(DropFile, FilesOfNeitherLayoutAreRefused) {
    std::string error;
    EXPECT_FALSE(pc::ParseDropFile("2\r\n7\r\n", true, error));
    EXPECT_NE(error.find("11 lines"), std::string::npos);
    EXPECT_FALSE(pc::ParseDropFile(Door32("7"), true, error));
    EXPECT_NE(error.find("emulation"), std::string::npos);
    EXPECT_FALSE(pc::ParseDropFile("COM1:\n38400\n", false, error));
    EXPECT_FALSE(pc::ReadDropFile(kFixtures + "NO-SUCH.SYS", error));
    EXPECT_NE(error.find("NO-SUCH.SYS"), std::string::npos);
}

TEST(DropFile, FixturesAreReadByTheirLayoutAndNamesKeepNoControlBytes) {
    std::string error;
    const std::optional<pc::DoorCall> door32 = pc::ReadDropFile(kFixtures + "DOOR32.SYS", error);
    ASSERT_TRUE(door32) << error;
    EXPECT_EQ(door32->callerName, "Mara Ode");
    EXPECT_TRUE(door32->ansi);
    EXPECT_EQ(door32->minutesLeft, 42);
    const std::optional<pc::DoorCall> doorSys = pc::ReadDropFile(kFixtures + "DOOR.SYS", error);
    ASSERT_TRUE(doorSys) << error;
    EXPECT_EQ(doorSys->callerName, "Ana Belle[2J");
    EXPECT_TRUE(doorSys->ansi);
    EXPECT_EQ(doorSys->minutesLeft, 42);
}

}  // namespace
