// The held last screen's title, and the paths it and the stderr lines show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "held_screen_title.h"

namespace {

using pc::HeldScreenTitle;
using pc::ShownPath;

TEST(HeldScreenTitle, SaysWhereEachWrittenFileWent) {
    struct Case {
        std::vector<std::filesystem::path> shown;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "bannera - ended, press a key to close"},
        {{"/home/op/ABt.app"}, "bannera: wrote /home/op/ABt.app - ended, press a key to close"},
        {{"/home/op/ABt.app", "/home/op/CDt.app"},
         "bannera: wrote /home/op/ABt.app, /home/op/CDt.app - ended, press a key to close"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeldScreenTitle("bannera", c.shown), c.expected);
}

TEST(HeldScreenTitle, ShownPathsAreAbsoluteAndPlain) {
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(ShownPath("ABt.app"), here / "ABt.app");
    EXPECT_EQ(ShownPath("./sub/../ABt.app"), here / "ABt.app");
    EXPECT_EQ(ShownPath("/srv/bbs/./in/../ABt.app"), "/srv/bbs/ABt.app");
}

}  // namespace
