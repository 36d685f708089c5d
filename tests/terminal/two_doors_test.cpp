// Two nodes of a board running the door in one directory, two callers with
// the same initials: each request file the doors leave is whole, the one
// finished later is the one that stays, and nothing else is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "door_process.h"
#include "request_screens.h"
#include "temp_dir.h"

namespace {

using testing_support::FilesIn;
using testing_support::RowText;
using testing_support::ShowsMenu;

using testing_support::DoorProcess;

const std::string kDoor32 = std::string(REPO_ROOT) + "/tests/terminal/fixtures/DOOR32.SYS";

std::unique_ptr<DoorProcess> Start(const testing_support::TempDir& dir) {
    return std::make_unique<DoorProcess>(DoorProcess::Link::Pipes, dir.str(), std::vector<std::string>{"--door", kDoor32});
}

// The caller's request for board `name` (initials AB) typed up to its last Enter.
void UpToTheLastEnter(DoorProcess& door, const std::string& name) {
    ASSERT_TRUE(door.ReadUntil([&] { return ShowsMenu(door.screen); })) << name;
    door.Send("\r" + name + "\rAB\r");
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 8, 55, 13) == " Stats Page1 "; })) << name;
    door.Send("\x1b");
    ASSERT_TRUE(door.ReadUntil([&] { return door.screen.Char(52, 11) == 0xFA; })) << name;
    door.Send(std::string(14, '\r'));
    door.ReadUntilQuiet(0.3, [] { return true; });
}

void QuitBoth(DoorProcess& a, DoorProcess& b) {
    for (DoorProcess* door : {&a, &b}) {
        ASSERT_TRUE(door->ReadUntil([&] { return ShowsMenu(door->screen); })) << "the request was not written";
        door->Send("\x1b[B\r");
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The request as written by one door alone.
std::string RequestOf(const std::string& text) {
    return text.substr(text.find("BBS Name"), text.find('\n', text.find("BBS Name")) - text.find("BBS Name"));
}

TEST(TwoDoors, FinishingTogetherLeaveOneWholeFile) {
    testing_support::TempDir dir;
    // Both started at once: their intros run side by side.
    const auto first = Start(dir), second = Start(dir);
    UpToTheLastEnter(*first, "Door");
    UpToTheLastEnter(*second, "Node");
    first->Send("\r");
    second->Send("\r");
    QuitBoth(*first, *second);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"ABt.app"}) << "a second file or a temporary one was left";
    const std::string text = Contents(dir.path() / "ABt.app");
    EXPECT_EQ(text.size(), 666u + 6u);
    const std::string name = RequestOf(text);
    EXPECT_TRUE(name == "BBS Name             : Door" || name == "BBS Name             : Node") << name;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
}

TEST(TwoDoors, TheOneFinishedLaterWins) {
    testing_support::TempDir dir;
    // Both started at once: their intros run side by side.
    const auto first = Start(dir), second = Start(dir);
    UpToTheLastEnter(*first, "Door");
    UpToTheLastEnter(*second, "Node");
    second->Send("\r");
    ASSERT_TRUE(second->ReadUntil([&] { return ShowsMenu(second->screen); }));
    first->Send("\r");
    QuitBoth(*first, *second);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"ABt.app"});
    const std::string text = Contents(dir.path() / "ABt.app");
    EXPECT_EQ(text.size(), 666u + 6u);
    EXPECT_EQ(RequestOf(text), "BBS Name             : Door");
}

}  // namespace
