// The menu's keys, the order of the whole run, and what each screen shows.
#include <gtest/gtest.h>

#include "case_names.h"
#include "bios_data_area.h"
#include "orderdesk_harness.h"
#include "screens.h"
#include "vga.h"

namespace orderdesk_test {
namespace {

using testing_support::PrintTo;

struct MenuCase {
    const char* name;
    std::vector<std::string> keys;   // from the menu up to and including the key that chooses
    // What the case expects: true when the keys end on the quit entry, so that no request file is
    // written.
    bool quits;
};

class MenuKeys : public testing::TestWithParam<MenuCase> {};

// After the keys, an empty request and the quit follow: a request file shows
// that the request entry was taken, its absence that the quit entry was.
TEST_P(MenuKeys, ChooseTheEntryTheyLeaveLit) {
    ScratchDir dir;
    KeyScript keys;
    for (const std::string& key : GetParam().keys) keys.Key(key);
    // The form and quit keys are added to every case. Where the case has already quit they are
    // simply left over, and the exit code must still be 0.
    RunResult run = RunOrderdesk(dir.path(), keys.EmptyForm().Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Down, Down, Enter ends on the request entry again, so the empty form is written, the
    // directory is not empty and both sides are false. With a single Down both sides are true.
    EXPECT_EQ(dir.Names().empty(), GetParam().quits);
}

// The menu has two entries, so one move either way lands on the other and two moves come back. On
// a PC keyboard Up, Down and Alt+M have the scan codes 48h, 50h and 32h, which are also the
// character codes of H, P and 2. That is why the capitals and Alt+M move the bar while h and p do
// not.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    testing::Values(MenuCase{"EnterAtOnceRequests", {"Enter"}, false},
                    MenuCase{"DownArrowMovesToQuit", {"Down", "Enter"}, true},
                    MenuCase{"DownTwiceComesBack", {"Down", "Down", "Enter"}, false},
                    MenuCase{"UpWrapsToQuit", {"Up", "Enter"}, true},
                    MenuCase{"UpTwiceComesBack", {"Up", "Up", "Enter"}, false},
                    MenuCase{"KeypadEightIsUp", {"KP8", "Enter"}, true},
                    MenuCase{"KeypadTwoIsDown", {"KP2", "Enter"}, true},
                    MenuCase{"DigitEightIsUp", {"8", "Enter"}, true},
                    MenuCase{"DigitTwoIsDown", {"2", "Enter"}, true},
                    MenuCase{"DigitsEightThenTwoComeBack", {"8", "2", "Enter"}, false},
                    MenuCase{"CapitalHIsUp", {"H", "Enter"}, true},
                    MenuCase{"CapitalPIsDown", {"P", "Enter"}, true},
                    MenuCase{"SmallHIsIgnored", {"h", "Enter"}, false},
                    MenuCase{"SmallPIsIgnored", {"p", "Enter"}, false},
                    MenuCase{"AltMCarriesTheCodeOfTwo", {"Alt+M", "Enter"}, true},
                    MenuCase{"EscapeIsIgnored", {"Esc", "Down", "Esc", "Enter"}, true},
                    MenuCase{"OtherKeysAreIgnored", {"Left", "Right", "Tab", "Space", "F1", "Home", "Enter"}, false},
                    MenuCase{"KeypadEnterChooses", {"Down", "KPEnter"}, true}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST(Menu, DownPressedDuringTheTitleScreenActsWhenTheMenuComesUp) {
    ScratchDir dir;
    KeyScript early(3000);   // the title screen is held from about 1.8 s to 3.8 s
    early.Key("Down");
    KeyScript later;
    later.Key("Enter").EmptyForm().Quit();
    // RunOrderdesk takes one script, so the second goes in as extra arguments. Two scripts are
    // needed because the Down has its own early start time.
    std::vector<std::string> extra = later.Args();
    RunResult run = RunOrderdesk(dir.path(), early, extra);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // If the early Down were lost, Enter would take the request entry and the empty form would
    // leave a file here.
    EXPECT_TRUE(dir.Names().empty());
}

// The run reduced to what shapes it: fades, DAC reads, cursor shapes, delays, file calls.
std::vector<std::string> Outline(const std::vector<std::string>& trace) {
    std::vector<std::string> outline;
    int fadeWrites = 0;
    // Closes a run of DAC writes as one entry with its count. With no writes pending it adds
    // nothing, so neighbouring events do not produce "fade 0".
    auto endFade = [&] {
        if (fadeWrites) outline.push_back("fade " + std::to_string(fadeWrites));
        fadeWrites = 0;
    };
    for (const std::string& line : trace) {
        // A line without an ev field becomes an empty entry through the last branch below, which
        // makes a comparison fail instead of hiding the line.
        std::string ev = TraceField(line, "ev").value_or("");
        if (ev == "dac") {
            ++fadeWrites;
            continue;
        }
        // Keys and output are skipped before endFade, so they do not split a fade: 40 writes, a
        // key and 24 writes still count as "fade 64".
        if (ev == "key" || ev == "out") continue;
        // Any other event ends the fade, even a file write, which adds no entry of its own.
        endFade();
        if (ev == "dacread") outline.push_back("dacread");
        else if (ev == "cursor") outline.push_back("cursor " + *TraceField(line, "start") + " " + *TraceField(line, "end"));
        else if (ev == "delay") outline.push_back("delay " + *TraceField(line, "ms"));
        else if (ev == "file" && TraceField(line, "op") != "write") outline.push_back(*TraceField(line, "op") + " " + *TraceField(line, "name"));
        else if (ev == "exit") outline.push_back("exit " + *TraceField(line, "code"));
        else if (ev != "file") outline.push_back(ev);
    }
    // Writes still being counted here are dropped; a fade is reported once another event follows
    // it, as the exit event does at the end of a run.
    return outline;
}

TEST(Flow, OneRequestThenQuitRunsInThisOrder) {
    ScratchDir dir;
    // Two answers and 16 Enters make up the 18 fields of the form. The empty board name and the
    // initials AB give the file name expected below.
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Request({"", "AB"}).Key("Enter", 16).Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::vector<std::string> expected = {
        "dacread", "cursor 32 0",                                   // the palette kept, the cursor hidden
        "fade 64", "dacread", "fade 63", "delay 2000",              // the title screen
        "fade 64", "dacread", "fade 63",                            // the menu
        "create ABt.app", "close #5",                               // the request, without fades
        "fade 64", "dacread", "fade 63", "delay 2000", "fade 64",   // the exit screen
        "cursor 6 7", "dacread", "fade 63", "exit 0",               // back to the prompt
    };
    EXPECT_EQ(Outline(run.trace), expected);
}

TEST(Flow, ScreensFollowTheMenuAndTheQuit) {
    ScratchDir dir;
    Session session(dir.path());
    pc::Machine& m = session.machine();
    std::vector<std::string> seen;
    // Schedules a look at the screen for the given time. The callback fills seen during Run, so
    // the order of the looks is the order of the expected list.
    auto look = [&](int64_t ms) {
        session.At(ms, [&] {
            const uint8_t* text = m.vga.textMemory();
            // Compares the whole screen, attributes included, because the two menu screens have to
            // be told apart by which entry is lit.
            auto is = [&](const orderdesk::TextScreen& screen) {
                return std::equal(screen.begin(), screen.end(), text);
            };
            seen.push_back(is(orderdesk::kIntroScreen)         ? "intro"
                           : is(orderdesk::kMenuRequestScreen) ? "menu request"
                           : is(orderdesk::kMenuQuitScreen)    ? "menu quit"
                           : is(orderdesk::kExitScreen)        ? "exit"
                                                               : "other");
        });
    };
    // This falls in the hold of the title screen; the next look comes just before the first key,
    // with the menu up and untouched.
    look(2500);
    look(5900);
    session.Key(6000, "Down");
    look(6010);
    session.Key(6020, "Up");
    look(6030);
    session.Key(6040, "Up");
    look(6050);
    // The Up at 6040 left the quit entry lit, so this Down wraps round to the request entry, which
    // the Enter at 6080 then takes.
    session.Key(6060, "Down");
    session.Keys(KeyScript(6080).Key("Enter").EmptyForm());
    look(6500);   // back from the request, with its entry lit
    session.Key(6520, "Up");
    look(6530);
    session.Key(6540, "Enter");
    look(8400);   // between the fades, in the 2000 ms hold
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"intro", "menu request", "menu quit", "menu request", "menu quit",
                                              "menu request", "menu quit", "exit"}));
}

TEST(Flow, EndsOnAClearedScreenWithTheCursorAndPaletteItStartedWith) {
    ScratchDir dir;
    Session session(dir.path());
    pc::Machine& m = session.machine();
    // Held by value and taken before Run, so the check below compares the final palette with the
    // starting one and not with itself.
    const pc::DacBytes startPalette = m.vga.dac();
    session.Keys(KeyScript().Quit());
    ASSERT_EQ(session.Run(), 0);
    EXPECT_EQ(m.vga.dac(), startPalette);
    for (int row = 1; row <= pc::kTextRows; ++row)
        for (int column = 1; column <= pc::kTextColumns; ++column) {
            // ASSERT stops at the first wrong cell; EXPECT would report every cell of a screen
            // that was not cleared.
            ASSERT_EQ(CharAt(m, column, row), ' ') << column << "," << row;
            ASSERT_EQ(AttributeAt(m, column, row), 0x07) << column << "," << row;
        }
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorStartLine), 0x06);
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorEndLine), 0x07);
    // The BIOS keeps the column in the first byte and the row in the second, both counted from 0,
    // so two zeros mean the upper left corner.
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorPosPage0), 0);
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorPosPage0 + 1), 0);
    EXPECT_EQ(m.console.attribute, 0x07);
}

TEST(Flow, CursorStaysHiddenFromTheStartUntilTheEnd) {
    ScratchDir dir;
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Request({"x", "y"}).Key("Enter", 16).Quit());
    ASSERT_EQ(run.exitCode, 0);
    std::vector<std::string> shapes;
    // The trace length stands for "not found yet", which lets the loop keep the first DAC write
    // and ignore later ones.
    size_t firstDac = run.trace.size(), lastKey = 0;
    // These start at values that fail the checks below: without a cursor event, hideAt is not less
    // than firstDac and restoreAt is not greater than lastKey.
    size_t hideAt = run.trace.size(), restoreAt = 0;
    for (size_t i = 0; i < run.trace.size(); ++i) {
        const std::string& line = run.trace[i];
        if (IsEvent(line, "dac") && firstDac == run.trace.size()) firstDac = i;
        if (IsEvent(line, "key")) lastKey = i;
        if (!IsEvent(line, "cursor")) continue;
        // The first shape sets hideAt and later ones set restoreAt. The list of shapes must hold
        // exactly two, so restoreAt belongs to the second.
        shapes.push_back(*TraceField(line, "start") + "/" + *TraceField(line, "end"));
        (shapes.size() == 1 ? hideAt : restoreAt) = i;
    }
    EXPECT_EQ(shapes, (std::vector<std::string>{"32/0", "6/7"}));
    EXPECT_LT(hideAt, firstDac);
    EXPECT_GT(restoreAt, lastKey);
}

TEST(Flow, FormPagesShowPromptsAndFieldsOnTheFormScreen) {
    ScratchDir dir;
    Session session(dir.path());
    pc::Machine& m = session.machine();
    const orderdesk::TextScreen& form = orderdesk::kFormScreen;
    // What the form screen itself holds in `length` cells from a place.
    auto ground = [&](int column, int row, int length) {
        std::string cells;
        // The screen is stored as pairs of character and attribute, and places count from 1.
        // Column 56 of row 9 is cell 8 * 80 + 55 = 695, so its character is at byte 1390.
        for (int i = 0; i < length; ++i) cells += static_cast<char>(form[((row - 1) * 80 + column - 1 + i) * 2]);
        return cells;
    };

    // The callbacks fill these by reference while Run plays the script, so they are declared
    // before it and checked after it.
    std::string firstPrompt, secondPrompt, upper, lower, beyondInitials, secondPage;
    uint8_t promptAttribute = 0, fieldAttribute = 0;
    session.Key(6000, "Enter");
    session.Keys(KeyScript(6020).Type("Abyss"));
    session.At(6100, [&] {
        firstPrompt = TextAt(m, 56, 9, 14);
        promptAttribute = AttributeAt(m, 56, 9);
        // Column 60 lies past "Abyss", which takes columns 53 to 57, so this is the attribute of a
        // cell not yet typed in.
        fieldAttribute = AttributeAt(m, 60, 11);
    });
    session.Key(6120, "Enter");
    session.Keys(KeyScript(6140).Type("VA"));
    session.At(6200, [&] {
        secondPrompt = TextAt(m, 56, 9, 15);
        upper = TextAt(m, 53, 11, 20);
        lower = TextAt(m, 53, 12, 3);
        // The initials take 3 cells, columns 53 to 55. The other 17 of a full 20-cell field must
        // still show the form screen.
        beyondInitials = TextAt(m, 56, 12, 17);
    });
    session.Key(6220, "Enter");
    // Taken after the Enter that ends the initials. In the top row the expected text is 3 cells of
    // form, 13 of title and 4 of form, which makes the 20 cells read here.
    session.At(6300, [&] { secondPage = TextAt(m, 53, 9, 20) + "|" + TextAt(m, 53, 11, 20) + "|" + TextAt(m, 53, 12, 20); });
    session.Keys(KeyScript(6400).Key("Enter", 16).Quit());
    ASSERT_EQ(session.Run(), 0);

    EXPECT_EQ(firstPrompt, "Enter BBS Name");
    EXPECT_EQ(promptAttribute, 0x70);
    EXPECT_EQ(fieldAttribute, 0x70);
    EXPECT_EQ(secondPrompt, "Enter BBS Init.");
    // Five letters and 15 fill characters make the full field of 20 cells.
    EXPECT_EQ(upper, "Abyss" + std::string(15, '\xfa'));
    EXPECT_EQ(lower, "VA\xfa");
    EXPECT_EQ(beyondInitials, ground(56, 12, 17));
    // The next page starts from the form screen again; its lower field is not drawn yet.
    EXPECT_EQ(secondPage, ground(53, 9, 3) + " Stats Page1 " + ground(69, 9, 4) + "|" + std::string(20, '\xfa') + "|" +
                              ground(53, 12, 20));
}

}  // namespace
}  // namespace orderdesk_test
