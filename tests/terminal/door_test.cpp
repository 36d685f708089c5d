// orderdesk as a door: started with a drop file over a pair of pipes (or a
// pseudo-terminal), driven by an ANSI terminal's key sequences. What it
// sends must draw the program's screens cell for cell, only the changed
// cells after a key, and a caller who hangs up ends it as a closed window
// does, with no request file and the tty's settings given back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "door_process.h"
#include "screens.h"
#include "shows_screen.h"
#include "temp_dir.h"

namespace {

using testing_support::DoorProcess;
using testing_support::RowText;
using testing_support::Shows;

const std::string kDoor32 = std::string(REPO_ROOT) + "/tests/terminal/fixtures/DOOR32.SYS";
constexpr int kClosedWindowExitCode = 255;
constexpr char kDown[] = "\x1b[B", kUp[] = "\x1b[A";

int CellsBetween(const orderdesk::TextScreen& a, const orderdesk::TextScreen& b) {
    int differ = 0;
    for (int cell = 0; cell < 2000; ++cell)
        if (a[cell * 2] != b[cell * 2] || a[cell * 2 + 1] != b[cell * 2 + 1]) ++differ;
    return differ;
}

std::vector<std::string> Files(const testing_support::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    return names;
}

// Up to the first page of the form, with a half-typed name: the caller's keys.
void IntoTheForm(DoorProcess& door) {
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }))
        << "the menu never arrived whole";
    door.screen.TakePrinted();
    door.Send(kDown);
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuQuitScreen); }));
    EXPECT_EQ(door.screen.TakePrinted(), CellsBetween(orderdesk::kMenuRequestScreen, orderdesk::kMenuQuitScreen));
    door.Send(kUp);
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }));
    door.Send("\r\n");   // a telnet line end is one Enter
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 8, 55, 14) == "Enter BBS Name"; }));
    door.Send("Half");
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 10, 52, 5) == "Half\xfa"; }));
    // Typed in black on light grey.
    EXPECT_EQ(door.screen.Attribute(52, 10), 0x70);
}

TEST(Door, OverPipesDrawsTheScreensAndAHangUpLeavesNoFile) {
    testing_support::TempDir dir;
    DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", kDoor32});
    IntoTheForm(door);
    door.HangUp();
    EXPECT_EQ(door.Wait(), kClosedWindowExitCode);
    EXPECT_TRUE(Files(dir).empty());
}

TEST(Door, OnATtyIsRawWhileItRunsAndGivesTheSettingsBackAfterAHangUp) {
    testing_support::TempDir dir;
    DoorProcess door(DoorProcess::Link::Pty, dir.str(), {"--door", kDoor32});
    IntoTheForm(door);
    const termios running = door.SlaveSettings();
    EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG), 0u);
    door.HangUp();
    EXPECT_EQ(door.Wait(), kClosedWindowExitCode);
    EXPECT_TRUE(Files(dir).empty());
    const termios after = door.SlaveSettings();
    const termios& before = door.settingsBefore();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
}

TEST(Door, AWholeRequestAndQuitEndWithTheProgramsExitCode) {
    testing_support::TempDir dir;
    DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", kDoor32});
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }));
    // Name, initials, then Escape (alone for longer than the escape delay) and Enter for the other fields.
    door.Send("\rDoor\rAB\r");
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 8, 55, 13) == " Stats Page1 "; }));
    door.Send("\x1b");
    ASSERT_TRUE(door.ReadUntil([&] { return door.screen.Char(52, 11) == 0xFA; }));   // on to the second field
    door.Send(std::string(15, '\r'));
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }));
    door.Send(std::string(kDown) + "\r");
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_EQ(Files(dir), std::vector<std::string>{"ABt.app"});
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "ABt.app"), 666u + 6u);
    // The program's last screen, cleared, and the terminal given back.
    EXPECT_EQ(door.screen.Char(60, 10), ' ');
    EXPECT_TRUE(door.screen.cursorVisible());
    EXPECT_TRUE(door.screen.autowrap());
}

TEST(Door, AnAsciiCallerIsToldAndABadDropFileRefused) {
    testing_support::TempDir dir;
    const std::string ascii = dir.str() + "/DOOR32.SYS";
    std::ofstream(ascii) << "0\r\n0\r\n38400\r\nBoard\r\n1\r\nMara\r\nmara\r\n50\r\n42\r\n0\r\n3\r\n";
    {
        DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", ascii});
        EXPECT_EQ(door.Wait(), 1);
        EXPECT_NE(door.sent.find("needs a terminal with ANSI"), std::string::npos);
    }
    {
        DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", dir.str() + "/missing.sys"});
        EXPECT_EQ(door.Wait(), 125);
        EXPECT_TRUE(door.sent.empty());
    }
    EXPECT_EQ(Files(dir), std::vector<std::string>{"DOOR32.SYS"});
}

TEST(Door, HelpNamesEveryOptionAndTouchesNoTerminal) {
    testing_support::TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--terminal", "--help"},
                                                 std::vector<std::string>{"--door", "DOOR32.SYS", "-h"}}) {
        DoorProcess help(DoorProcess::Link::Pipes, dir.str(), args);
        EXPECT_EQ(help.Wait(), 0) << args[0];
        EXPECT_TRUE(help.sent.starts_with("usage: orderdesk --terminal [OPTION]...\n")) << help.sent;
        for (const char* option : {"--door DROPFILE", "--dir", "--charset", "--palette", "--sixel", "--esc-delay"})
            EXPECT_NE(help.sent.find(option), std::string::npos) << option;
        EXPECT_EQ(help.sent.find('\x1b'), std::string::npos) << "no escape sequence before the program runs";
    }
    EXPECT_TRUE(Files(dir).empty());
}

}  // namespace
