// The two drop file layouts: the caller, the emulation, the time left and
// the line, files that are neither, and paths that are no file to read.
#include "drop_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "case_names.h"
#include "temp_dir.h"

namespace {

using testing_support::PrintTo;

const std::string kFixtures = std::string(REPO_ROOT) + "/tests/terminal/fixtures/";

std::string Door32(const std::string& emulation, const std::string& minutes = "42", const std::string& commType = "2",
                   const std::string& handle = "7") {
    return commType + "\r\n" + handle + "\r\n38400\r\nBoard 1.0\r\n1\r\n  Mara Ode  \r\nmara\r\n50\r\n" + minutes +
           "\r\n" + emulation + "\r\n3\r\n";
}

// A DOOR.SYS of 52 lines with line 20 (graphics) and line 39 (ANSI in NG mode) as given.
std::string DoorSys(const std::string& graphics, const std::string& ansiInNg, const std::string& minutes = "15") {
    std::string text;
    for (int line = 1; line <= 52; ++line) {
        std::string value = "x";
        if (line == 1) value = "COM0:";
        if (line == 10) value = "Ana Belle";
        if (line == 19) value = minutes;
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
    bool telnetSocket = false;
    int handle = -1;
};

class DropFiles : public testing::TestWithParam<DropCase> {};

TEST_P(DropFiles, GiveTheCallAsTheBoardDescribesIt) {
    const DropCase& c = GetParam();
    std::string error;
    const std::optional<pc::DoorCall> call = pc::ParseDropFile(c.text, c.door32, error);
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(call->ansi, c.ansi);
    EXPECT_EQ(call->minutesLeft, c.minutes);
    EXPECT_EQ(call->telnetSocket, c.telnetSocket);
    EXPECT_EQ(call->handle, c.handle);
    EXPECT_EQ(call->callerName, c.door32 ? "Mara Ode" : "Ana Belle");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DropFiles,
    testing::Values(DropCase{"Door32Ascii", Door32("0"), true, false, 42, true, 7},
                    DropCase{"Door32Ansi", Door32("1"), true, true, 42, true, 7},
                    DropCase{"Door32Avatar", Door32("2"), true, true, 42, true, 7},
                    DropCase{"Door32Rip", Door32("3"), true, true, 42, true, 7},
                    DropCase{"Door32NoTimeLeft", Door32("1", "0"), true, true, 0, true, 7},
                    DropCase{"Door32NegativeTime", Door32("1", "-5"), true, true, 0, true, 7},
                    DropCase{"Door32Local", Door32("1", "42", "0", "0"), true, true, 42},
                    DropCase{"Door32Serial", Door32("1", "42", "1", "3"), true, true, 42},
                    DropCase{"Door32SocketZero", Door32("1", "42", "2", "0"), true, true, 42, true, 0},
                    DropCase{"DoorSysNegativeTime", DoorSys("GR", "N", "-1"), false, true, 0},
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
    // Minutes that are no number are no time limit to go by.
    EXPECT_FALSE(pc::ParseDropFile(Door32("1", "none"), true, error));
    EXPECT_NE(error.find("line 9 (minutes left)"), std::string::npos) << error;
    EXPECT_FALSE(pc::ParseDropFile(Door32("1", ""), true, error));
    EXPECT_FALSE(pc::ParseDropFile(DoorSys("GR", "N", "12 min"), false, error));
    EXPECT_NE(error.find("line 19 (minutes left)"), std::string::npos) << error;
    // A telnet line without a descriptor.
    EXPECT_FALSE(pc::ParseDropFile(Door32("1", "42", "2", "socket"), true, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(pc::ParseDropFile(Door32("1", "42", "2", "-1"), true, error));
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
    EXPECT_FALSE(door32->telnetSocket);
    const std::optional<pc::DoorCall> doorSys = pc::ReadDropFile(kFixtures + "DOOR.SYS", error);
    ASSERT_TRUE(doorSys) << error;
    EXPECT_EQ(doorSys->callerName, "Ana Belle[2J");
    EXPECT_TRUE(doorSys->ansi);
    EXPECT_EQ(doorSys->minutesLeft, 42);
}

// ReadDropFile in a child process: whether it refused `path` within two
// seconds (a read that blocks or never ends is a failure, not a hang).
bool RefusedPromptly(const std::string& path, std::string& why) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        const bool refused = !pc::ReadDropFile(path, error) && error.find("not a regular file") != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            why = "still reading after 2 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why = "ended with status " + std::to_string(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DropFile, OnlyARegularFileIsRead) {
    testing_support::TempDir dir;
    const std::string fifo = dir.str() + "/DOOR32.SYS";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.str()}) {
        std::string why;
        EXPECT_TRUE(RefusedPromptly(path, why)) << path << ": " << why;
    }
}

TEST(DropFile, OnlyTheFirstBytesAreRead) {
    testing_support::TempDir dir;
    const std::string path = dir.str() + "/DOOR32.SYS";
    // Ten lines, the tenth long enough that the eleventh begins past the limit.
    std::string text = Door32("1");
    const size_t tenth = text.rfind("\r\n3\r\n");
    text.insert(tenth, pc::kDropFileMostBytes, ' ');
    std::ofstream(path, std::ios::binary) << text;
    std::string error;
    EXPECT_FALSE(pc::ReadDropFile(path, error));
    EXPECT_NE(error.find("this one 10"), std::string::npos) << error;
    // Just within it, the same file is whole.
    text.erase(tenth, 200);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ASSERT_LE(text.size(), pc::kDropFileMostBytes);
    EXPECT_TRUE(pc::ReadDropFile(path, error)) << error;
}

}  // namespace
