// The field editor: what each key does to the answer, the screen and the
// cursor, and the cursor's shape.
#include <gtest/gtest.h>

#include "case_names.h"
#include "console.h"
#include "bios_data_area.h"
#include "field_editor.h"
#include "orderdesk_harness.h"
#include "program_exit.h"

namespace orderdesk_test {
namespace {

using testing_support::PrintTo;

const std::string kTwentyOne = "ABCDEFGHIJKLMNOPQRSTU";
const std::string kTwenty = kTwentyOne.substr(0, 20);

struct EditCase {
    const char* name;
    // Entries "type:TEXT" or a key name, for the board name field.
    std::vector<std::string> keys;
    std::string answer;
};

KeyScript& Press(KeyScript& script, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key.rfind("type:", 0) == 0)
            script.Type(key.substr(5));
        else
            script.Key(key);
    }
    return script;
}

class EditFieldKeys : public testing::TestWithParam<EditCase> {};

// The keys go into the board name, the first field of the form; the request
// file shows what the field kept.
TEST_P(EditFieldKeys, LeaveTheAnswerThatTheFileShows) {
    ScratchDir dir;
    KeyScript keys;
    keys.Key("Enter");
    Press(keys, GetParam().keys).Key("Enter").Key("Enter", 17);
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"t.app"});
    std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / "t.app"));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[4], "BBS Name             : " + GetParam().answer);
    EXPECT_EQ(lines[5], "BBS initals          : ");
}

INSTANTIATE_TEST_SUITE_P(
    KeyTable, EditFieldKeys,
    testing::Values(
        EditCase{"PrintableKeysAppend", {"type:Abyss 2"}, "Abyss 2"},
        EditCase{"BackspaceDropsTheLast", {"type:ABC", "Backspace"}, "AB"},
        EditCase{"BackspaceOnEmptyDoesNothing", {"Backspace", "Backspace", "type:A"}, "A"},
        EditCase{"BackspaceThenRetype", {"type:ABC", "Backspace", "Backspace", "type:XY"}, "AXY"},
        EditCase{"FullFieldIgnoresMore", {"type:" + kTwentyOne, "type:VW"}, kTwenty},
        EditCase{"BackspaceOnAFullFieldFreesTheLastCell", {"type:" + kTwentyOne, "Backspace", "type:!?"},
                 kTwenty.substr(0, 19) + "!"},
        EditCase{"CtrlHIsBackspace", {"type:AB", "Ctrl+H"}, "A"},
        EditCase{"TabIsIgnored", {"type:A", "Tab", "type:B"}, "AB"},
        EditCase{"CtrlEnterDoesNotEndTheField", {"type:A", "CtrlEnter", "type:B"}, "AB"},
        EditCase{"OtherControlCodesAreIgnored", {"type:A", "Ctrl+A", "Ctrl+Z", "AltCode:7", "type:B"}, "AB"},
        EditCase{"CtrlBackspaceStores127", {"type:A", "CtrlBackspace"}, "A\x7f"},
        EditCase{"AltKeypadCodesStoreHighCharacters", {"AltCode:128", "AltCode:200", "AltCode:255"}, "\x80\xc8\xff"},
        EditCase{"ArrowScanCodesAreConsumedWhole", {"type:A", "Up", "Down", "Left", "Right", "type:B"}, "AB"},
        EditCase{"EditingKeysAreConsumedWhole", {"Home", "End", "Ins", "Del", "PgUp", "PgDn", "type:C"}, "C"},
        EditCase{"FunctionAndAltKeysAreConsumedWhole", {"F1", "F10", "Alt+M", "Alt+=", "type:D"}, "D"},
        EditCase{"KeypadWithoutNumLockIsConsumed", {"KP8", "KP2", "type:E"}, "E"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// ---- The editor on a machine of the test's own ----

class EditFieldScreen : public testing::Test {
protected:
    EditFieldScreen() : session(dir.path()) {}

    // Runs EditField with `keys` queued; returns the answer.
    std::string Edit(int16_t column, int row, int16_t maxLength, const std::vector<std::string>& keys) {
        int64_t ms = 1;
        for (const std::string& key : keys) session.Key(ms++, key);
        orderdesk::TextValue value;
        value.length = 9;   // stale contents that the editor must not keep
        value.chars.fill('z');
        try {
            orderdesk::EditField(column, row, maxLength, value);
        } catch (const pc::ProgramExit& exit) {
            ADD_FAILURE() << "the editor ended the program with " << exit.code;
        }
        return std::string(value.Text());
    }

    int CursorColumn() { return session.machine().bda.Byte(pc::bda::kCursorPosPage0) + 1; }
    int CursorRow() { return session.machine().bda.Byte(pc::bda::kCursorPosPage0 + 1) + 1; }

    ScratchDir dir;
    Session session;
};

TEST_F(EditFieldScreen, DrawsDotsInTheCurrentAttributeAndTypesOverThemFromTheLeft) {
    pc::ConsoleStart();
    pc::ConsoleSetForeground(0);
    pc::ConsoleSetBackground(7);
    EXPECT_EQ(Edit(53, 11, 20, {"A", "B", "Enter"}), "AB");
    EXPECT_EQ(TextAt(session.machine(), 53, 11, 20), "AB" + std::string(18, '\xfa'));
    for (int column = 53; column <= 72; ++column) EXPECT_EQ(AttributeAt(session.machine(), column, 11), 0x70) << column;
    EXPECT_NE(CharAt(session.machine(), 73, 11), 0xfa);
    EXPECT_NE(CharAt(session.machine(), 52, 11), 0xfa);
}

TEST_F(EditFieldScreen, BackspacePutsTheDotBackAndTheCursorOnIt) {
    pc::ConsoleStart();
    session.Key(1, "A");
    session.Key(2, "B");
    session.Key(3, "C");
    session.Key(4, "Backspace");
    // Looks at the field while the editor waits for the next key.
    std::string shown;
    int column = 0;
    session.At(5, [&] {
        shown = TextAt(session.machine(), 10, 5, 5);
        column = CursorColumn();
    });
    session.Key(6, "Enter");
    orderdesk::TextValue value;
    orderdesk::EditField(10, 5, 5, value);
    EXPECT_EQ(value.Text(), "AB");
    EXPECT_EQ(shown, "AB\xfa\xfa\xfa");
    EXPECT_EQ(column, 12);
    EXPECT_EQ(CursorRow(), 5);
}

TEST_F(EditFieldScreen, CursorWaitsJustPastAFullField) {
    pc::ConsoleStart();
    int column = 0;
    session.Key(1, "A");
    session.Key(2, "B");
    session.Key(3, "C");
    session.At(4, [&] { column = CursorColumn(); });
    session.Key(5, "Enter");
    orderdesk::TextValue value;
    orderdesk::EditField(30, 2, 3, value);
    EXPECT_EQ(value.Text(), "ABC");
    EXPECT_EQ(column, 33);
}

TEST_F(EditFieldScreen, ZeroLengthDrawsNothingAndAcceptsNothing) {
    pc::ConsoleStart();
    std::string before = TextAt(session.machine(), 1, 3, 80);
    EXPECT_EQ(Edit(40, 3, 0, {"A", "B", "Esc"}), "");
    EXPECT_EQ(TextAt(session.machine(), 1, 3, 80), before);
}

TEST_F(EditFieldScreen, StartsEmptyWhateverTheValueHeld) {
    pc::ConsoleStart();
    EXPECT_EQ(Edit(1, 1, 10, {"Enter"}), "");
    EXPECT_EQ(TextAt(session.machine(), 1, 1, 10), std::string(10, '\xfa'));
}

TEST_F(EditFieldScreen, UsesOnlyTheLowByteOfTheRow) {
    pc::ConsoleStart();
    EXPECT_EQ(Edit(5, 0x100 + 7, 4, {"Q", "Enter"}), "Q");
    EXPECT_EQ(TextAt(session.machine(), 5, 7, 4), "Q\xfa\xfa\xfa");
}

struct CursorCase {
    std::string_view name;
    uint8_t videoMode;
    uint8_t start;
    uint8_t end;
};

class RestoreCursorShape : public testing::TestWithParam<CursorCase> {};

TEST_P(RestoreCursorShape, FollowsTheVideoModeByte) {
    ScratchDir dir;
    Session session(dir.path());
    pc::Machine& m = session.machine();
    orderdesk::HideCursor();
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorStartLine), 0x20);
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorEndLine), 0x00);
    m.bda.SetByte(pc::bda::kVideoMode, GetParam().videoMode);
    orderdesk::RestoreCursor();
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorStartLine), GetParam().start);
    EXPECT_EQ(m.bda.Byte(pc::bda::kCursorEndLine), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Modes, RestoreCursorShape,
                         testing::Values(CursorCase{"Monochrome07h", 7, 0x0C, 0x0D},
                                         CursorCase{"Colour03h", 3, 0x06, 0x07},
                                         CursorCase{"Graphics13h", 0x13, 0x06, 0x07},
                                         CursorCase{"Grey02h", 2, 0x06, 0x07}),
                         testing_support::CaseName());

}  // namespace
}  // namespace orderdesk_test
