// The asset converter's rules: each committed asset passes, and a copy broken
// in one way is refused with a message that names the file and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "loader_assets.h"
#include "orderdesk_assets.h"
#include "temp_dir.h"

namespace {

using namespace assetc;

const std::string kLoaderAssets = std::string(REPO_ROOT) + "/loader/assets/";
const std::string kOrderdeskAssets = std::string(REPO_ROOT) + "/orderdesk/assets";

struct Edition {
    const EditionRules& rules;
    IndexedImage picture;
    std::array<uint8_t, 4000> screen;
    std::vector<std::string> credits;

    explicit Edition(const std::string& name)
        : rules(RulesFor(name)),
          picture(ReadIndexedPng(kLoaderAssets + name + "/picture.png")),
          screen(ReadBinScreen(kLoaderAssets + name + "/textscreen.bin")),
          credits(ReadLines(kLoaderAssets + name + "/credits.txt")) {}

    LoaderAssets Check() const {
        return CheckLoaderAssets(rules, picture, "picture.png", screen, "textscreen.bin", credits, "credits.txt");
    }
    uint8_t& Element(int row, int column) { return picture.pixels[(row - 1) * 319 + (column - 1)]; }
};

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AssetError& error) {
        return error.what();
    }
    return "";
}

TEST(LoaderAssetRules, TheCommittedArtOfEveryEditionPasses) {
    const std::pair<const char*, size_t> kTables[] = {{"bannera", 111}, {"bannerb", 89}, {"bannerc", 107}};
    for (auto [name, entries] : kTables) {
        Edition edition(name);
        LoaderAssets assets = edition.Check();
        EXPECT_EQ(assets.table.size(), entries) << name;
        EXPECT_EQ(assets.creditLines.size(), edition.rules.creditIndents.size()) << name;
    }
}

struct Breakage {
    std::string edition;
    std::function<void(Edition&)> breakIt;
    std::string file, rule;
};

TEST(LoaderAssetRules, EachBrokenRuleIsNamed) {
    const std::vector<Breakage> cases = {
        {"bannera", [](Edition& e) { e.Element(199, 319) = 130; }, "picture.png", "element (199, 319) must be 0"},
        {"bannerb", [](Edition& e) { e.Element(5, 319) = e.Element(5, 319) ? 0 : 150; }, "picture.png", "column 319 must have 18"},
        {"bannerc", [](Edition& e) { e.Element(50, 319) = 130; }, "picture.png", "column 319 must have 0"},
        {"bannerb",
         [](Edition& e) {
             e.picture.palette[100] = e.picture.palette[122];
             std::replace(e.picture.pixels.begin(), e.picture.pixels.end(), uint8_t{122}, uint8_t{100});
         },
         "picture.png", "must run from index 122"},
        {"bannera", [](Edition& e) { e.Element(100, 100) = 20; }, "picture.png", "must have 111 entries"},
        {"bannerc", [](Edition& e) { e.picture.palette[124] = {9, 9, 9}; }, "picture.png", "PLTE entry 124"},
        {"bannerc", [](Edition& e) { e.picture.palette[124] = {12, 12, 12}; }, "picture.png", "first table entry (124) must be 2,2,2"},
        {"bannera", [](Edition& e) { e.picture.width = 320; }, "picture.png", "must be 319x199"},
        {"bannera", [](Edition& e) { e.credits.pop_back(); }, "credits.txt", "has 5 credit lines"},
        {"bannerb", [](Edition& e) { e.credits[2] = " " + e.credits[2]; }, "credits.txt", "credit line 3 must start with 8 spaces"},
        {"bannerc", [](Edition& e) { e.credits[1] += " "; }, "credits.txt", "credit line 2 has trailing spaces"},
        {"bannera", [](Edition& e) { e.credits[0] = " " + e.credits[0]; }, "credits.txt", "credit line 1 must start with 0 spaces"},
    };
    for (const Breakage& c : cases) {
        Edition edition(c.edition);
        c.breakIt(edition);
        std::string error = ErrorOf([&] { edition.Check(); });
        EXPECT_NE(error.find(c.file + ": "), std::string::npos) << c.rule << " -> " << error;
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.rule << " -> " << error;
    }
}

struct Screens {
    OrderdeskScreens s{ReadBinScreen(kOrderdeskAssets + "/intro.bin"), ReadBinScreen(kOrderdeskAssets + "/menu_request.bin"),
                       ReadBinScreen(kOrderdeskAssets + "/menu_quit.bin"), ReadBinScreen(kOrderdeskAssets + "/form.bin"),
                       ReadBinScreen(kOrderdeskAssets + "/exit.bin")};
};

uint8_t& CharCell(Screen& screen, int column, int row) { return screen[((row - 1) * 80 + column - 1) * 2]; }
uint8_t& AttrCell(Screen& screen, int column, int row) { return screen[((row - 1) * 80 + column - 1) * 2 + 1]; }

TEST(OrderdeskScreenRules, TheCommittedScreensPass) {
    Screens screens;
    EXPECT_EQ(ErrorOf([&] { CheckOrderdeskScreens(screens.s, "assets"); }), "");
}

TEST(OrderdeskScreenRules, EachBrokenRuleIsNamed) {
    struct Case {
        std::function<void(OrderdeskScreens&)> breakIt;
        std::string file, rule;
    };
    const std::vector<Case> cases = {
        {[](OrderdeskScreens& s) { CharCell(s.menuRequest, 60, 10) = '-'; CharCell(s.menuQuit, 60, 10) = '-'; },
         "menu_request.bin", "row 10 columns 53-72 must be a rule"},
        {[](OrderdeskScreens& s) { AttrCell(s.menuRequest, 72, 11) = 0x70; }, "menu_request.bin", "the lit bar on row 11"},
        {[](OrderdeskScreens& s) { AttrCell(s.menuQuit, 53, 11) = 0x60; }, "menu_quit.bin", "the unlit bar on row 11"},
        {[](OrderdeskScreens& s) { CharCell(s.menuQuit, 10, 20) = CharCell(s.menuQuit, 10, 20) == 'x' ? 'y' : 'x'; }, "menu_quit.bin", "same characters"},
        {[](OrderdeskScreens& s) { AttrCell(s.menuQuit, 10, 20) ^= 1; }, "menu_quit.bin", "only in the bars"},
        {[](OrderdeskScreens& s) { AttrCell(s.form, 60, 11) = 0x10; }, "form.bin", "row 11 column 60 must be blank light grey"},
        {[](OrderdeskScreens& s) { CharCell(s.form, 56, 9) = 'X'; }, "form.bin", "row 9 column 56"},
        {[](OrderdeskScreens& s) {
             for (int c = 1; c <= 80; ++c) CharCell(s.intro, c, 13) = ' ';
         },
         "intro.bin", "row 13 must hold the program's title"},
        {[](OrderdeskScreens& s) {
             for (int c = 80; c > 3; --c) CharCell(s.intro, c, 13) = CharCell(s.intro, c - 3, 13);
         },
         "intro.bin", "the program's title on row 13 must be centred"},
        {[](OrderdeskScreens& s) { CharCell(s.menuRequest, 54, 9) = CharCell(s.menuQuit, 54, 9) = ' '; },
         "menu_request.bin", "the requester's title on row 9 must start in column 54"},
        {[](OrderdeskScreens& s) { CharCell(s.menuRequest, 60, 9) = CharCell(s.menuQuit, 60, 9) = 0xE1; },
         "menu_request.bin", "the requester's title on row 9 must be plain ASCII text"},
        {[](OrderdeskScreens& s) {
             for (int c = 53; c <= 72; ++c) CharCell(s.menuRequest, c, 14) = CharCell(s.menuQuit, c, 14) = ' ';
         },
         "menu_request.bin", "row 14 columns 53-72 must hold the version tag \"v1.0\""},
        {[](OrderdeskScreens& s) { AttrCell(s.form, 5, 20) ^= 1; }, "form.bin",
         "may differ from menu_request.bin only in the panel's field ground (row 20 column 5 differs)"},
        {[](OrderdeskScreens& s) { AttrCell(s.intro, 1, 1) |= 0x80; }, "intro.bin", "no cell may blink (row 1 column 1"},
        // A corner set on the end of the exit screen's double rule turns it into a frame that never closes.
        {[](OrderdeskScreens& s) {
             int c = 1;
             while (CharCell(s.exit, c, 11) != 0xCD) ++c;
             CharCell(s.exit, c, 11) = 0xC9;
         },
         "exit.bin", "every frame must be closed"},
        {[](OrderdeskScreens& s) {
             CharCell(s.menuRequest, 73, 11) = CharCell(s.menuQuit, 73, 11) = CharCell(s.form, 73, 11) = '!';
         },
         "menu_request.bin", "every frame must be closed: the line from row 10 column 73 runs into '!' at row 11 column 73"},
    };
    for (const Case& c : cases) {
        Screens screens;
        c.breakIt(screens.s);
        std::string error = ErrorOf([&] { CheckOrderdeskScreens(screens.s, "assets"); });
        EXPECT_NE(error.find(c.file), std::string::npos) << c.rule << " -> " << error;
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.rule << " -> " << error;
    }
}

TEST(BinScreens, ASauceRecordIsIgnoredAndOtherTrailingBytesAreRefused) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "screen.bin").string();
    auto write = [&](const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        ASSERT_TRUE(out) << "cannot write " << path;
    };
    std::string screen(4000, '\x07');
    std::string sauce = "SAUCE00" + std::string(121, ' ');
    write(screen + "\x1A" + sauce);
    EXPECT_EQ(ReadBinScreen(path)[0], 7);
    write(screen + "junk");
    EXPECT_NE(ErrorOf([&] { ReadBinScreen(path); }).find("must be a SAUCE record"), std::string::npos);
    write(screen.substr(0, 3999));
    EXPECT_NE(ErrorOf([&] { ReadBinScreen(path); }).find("needs 4000 bytes"), std::string::npos);
}

}  // namespace
