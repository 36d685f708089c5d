// The window's own command line: what each option sets, and every refused
// one ending with 125, one clear line and the usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "window_options.h"

namespace {

using pc::ParseWindowCommand;
using pc::WindowOptions;

TEST(WindowOptions, EachOptionSetsItsField) {
    testing_support::TempDir dir;
    WindowOptions defaults;
    defaults.dosDirectory = "/release";
    const auto none = ParseWindowCommand("bannera", {}, defaults, true);
    EXPECT_FALSE(none.exitCode);
    EXPECT_EQ(none.options.dosDirectory, "/release");
    EXPECT_TRUE(none.options.holdLastScreen);
    EXPECT_EQ(none.options.volumePercent, 100);

    const auto all = ParseWindowCommand(
        "bannera", {"--dir", dir.str(), "--fullscreen", "--scale=3", "--no-hold", "--volume", "40"}, defaults, true);
    ASSERT_FALSE(all.exitCode) << all.text;
    EXPECT_EQ(all.options.dosDirectory, dir.str());
    EXPECT_TRUE(all.options.fullscreen);
    EXPECT_EQ(all.options.scale, 3);
    EXPECT_FALSE(all.options.holdLastScreen);
    EXPECT_EQ(all.options.volumePercent, 40);

    const auto last = ParseWindowCommand("bannera", {"--fullscreen", "--window", "--volume=40", "--mute"}, {}, true);
    EXPECT_FALSE(last.options.fullscreen);
    EXPECT_EQ(last.options.volumePercent, 0);
}

TEST(WindowOptions, HelpAndVersionPrintAndEnd) {
    const auto help = ParseWindowCommand("orderdesk", {"--help"}, {}, false);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.text.starts_with("usage: orderdesk [OPTION]...\n")) << help.text;
    EXPECT_EQ(help.text.find("--volume"), std::string::npos) << "orderdesk has no sound";
    EXPECT_NE(ParseWindowCommand("bannera", {"-h"}, {}, true).text.find("--volume"), std::string::npos);
    const auto version = ParseWindowCommand("bannerc", {"--version"}, {}, false);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.text.starts_with("bannerc (Thornvex release) ")) << version.text;
}

TEST(WindowOptions, RefusedOptionsEndWith125AndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        bool hasSound;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, true, "bannera: unknown option --bogus"},
        {{"--scale"}, true, "bannera: --scale needs a value"},
        {{"--scale", "0"}, true, "bannera: --scale takes a whole number from 1 to 6, not '0'"},
        {{"--scale", "7"}, true, "bannera: --scale takes a whole number from 1 to 6, not '7'"},
        {{"--scale", "2x"}, true, "bannera: --scale takes a whole number from 1 to 6, not '2x'"},
        {{"--volume", "101"}, true, "bannera: --volume takes a whole number from 0 to 100, not '101'"},
        {{"--volume", "-1"}, true, "bannera: --volume takes a whole number from 0 to 100, not '-1'"},
        {{"--mute"}, false, "bannera: unknown option --mute"},
        {{"--dir", "/no/such/dir"}, true, "bannera: --dir: no directory /no/such/dir"},
        {{"extra"}, true, "bannera: takes no arguments, got 'extra'"},
    };
    for (const Case& c : cases) {
        const auto command = ParseWindowCommand("bannera", c.args, {}, c.hasSound);
        EXPECT_EQ(command.exitCode, pc::kWindowOptionError) << c.line;
        EXPECT_TRUE(command.text.starts_with(c.line + "\nusage: bannera [OPTION]...\n")) << command.text;
    }
}

}  // namespace
