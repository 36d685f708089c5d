// The text console: writing with wrap and scroll, colours, cursor moves,
// text mode 3, keys with extended codes split in two, the break handling,
// and the copy of standard output on the host.
#include <gtest/gtest.h>

#include "bios_video.h"
#include "console.h"
#include "cpu.h"
#include "test_pc.h"

namespace {

using testing_support::TestPc;

uint8_t CharAt(int column, int row) { return pc::PeekByte(0xB800, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2)); }
uint8_t AttrAt(int column, int row) { return pc::PeekByte(0xB800, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2 + 1)); }
int CursorColumn() { return pc::PeekByte(0x40, 0x50) + 1; }
int CursorRow() { return pc::PeekByte(0x40, 0x51) + 1; }

TEST(Console, WritesInTheCurrentColoursAndWrapsAtColumn80) {
    TestPc pc;
    pc::ConsoleStart();
    pc::ConsoleSetForeground(14);
    pc::ConsoleSetBackground(1);
    pc::ConsoleMoveCursor(79, 3);
    pc::ConsoleWrite("abc");
    EXPECT_EQ(CharAt(79, 3), 'a');
    EXPECT_EQ(CharAt(80, 3), 'b');
    EXPECT_EQ(CharAt(1, 4), 'c');
    EXPECT_EQ(AttrAt(1, 4), 0x1E);
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 4);
}

TEST(Console, ALineEndOnTheLastRowScrollsTheScreenUp) {
    TestPc pc;
    pc::ConsoleStart();
    pc::ConsoleMoveCursor(1, 2);
    pc::ConsoleWrite("second");
    pc::ConsoleSetBackground(4);
    pc::ConsoleMoveCursor(1, 25);
    pc::ConsoleWriteLine("last");
    EXPECT_EQ(CharAt(1, 1), 's');   // row 2 moved up to row 1
    EXPECT_EQ(CharAt(1, 24), 'l');
    EXPECT_EQ(CharAt(1, 25), ' ');
    EXPECT_EQ(AttrAt(40, 25), 0x47);   // the new line takes the current attribute
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST(Console, CursorMovesOutsideTheScreenAreIgnored) {
    TestPc pc;
    pc::ConsoleStart();
    pc::ConsoleMoveCursor(10, 5);
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}}) {
        pc::ConsoleMoveCursor(column, row);
        EXPECT_EQ(CursorColumn(), 10);
        EXPECT_EQ(CursorRow(), 5);
    }
}

TEST(Console, TextMode3ResetsTheAttributeFoundAtStartWithoutBlink) {
    TestPc pc;
    // The cell under the cursor at start-up carries the colours of the prompt.
    pc.machine.vga.textMemory()[1] = 0x9A;
    pc::ConsoleStart();
    EXPECT_EQ(pc.machine.console.attribute, 0x1A);
    pc::ConsoleSetForeground(4);
    pc::BiosSetVideoMode(0x13);
    pc::ConsoleTextMode3();
    EXPECT_EQ(pc::PeekByte(0x40, 0x49), 0x03);
    EXPECT_EQ(pc.machine.console.attribute, 0x1A);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(pc.machine.vga.dac()[7 * 3], 42);   // default colours back
}

TEST(Console, ClearScreenFillsWithTheCurrentAttribute) {
    TestPc pc;
    pc::ConsoleStart();
    pc::ConsoleSetForeground(0);
    pc::ConsoleSetBackground(7);
    pc::ConsoleClearScreen();
    EXPECT_EQ(CharAt(40, 12), ' ');
    EXPECT_EQ(AttrAt(40, 12), 0x70);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST(Console, AnExtendedKeyArrivesAsZeroThenItsScanCode) {
    TestPc pc;
    pc::ConsoleStart();
    pc.Press("Up");
    pc.Press("a");
    EXPECT_EQ(pc::ConsoleReadKey(), 0);
    EXPECT_EQ(pc::ConsoleReadKey(), 0x48);
    EXPECT_EQ(pc::ConsoleReadKey(), 'a');
}

TEST(Console, StandardOutputIsCopiedToTheHostInUtf8) {
    TestPc pc;
    pc::ConsoleStart();
    pc::ConsoleWriteLine("\xC9\xCD\xBB caf\x82 \x01");
    EXPECT_EQ(pc.out, "\u2554\u2550\u2557 caf\u00e9 \u263a\n");
}

// The screen acts on CR, BEL, BS and NUL; the host's copy leaves them out and
// keeps every other byte as its code page 437 character.
TEST(Console, TheHostCopyLeavesOutWhatOnlyActsOnTheScreen) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\rb", "ab"},
        {"a\ab", "ab"},
        {"a\bb", "ab"},
        {std::string("a\0b", 3), "ab"},
        {"line\r\n", "line\n"},
        {"\a\b\r", ""},
        {"\x01\x7F", "\u263a\u2302"},   // other control codes are glyphs
    };
    for (const auto& [text, copy] : cases) {
        TestPc pc;
        pc::ConsoleStart();
        EXPECT_EQ(pc::ConsoleWrite(text), 0);
        EXPECT_EQ(pc.out, copy) << testing::PrintToString(text);
    }
}

class FailingHost : public pc::HeadlessHost {
public:
    FailingHost() : HeadlessHost(Options{"test", false, -1}) {}
    bool WriteStdout(std::string_view) override { return false; }
};

TEST(Console, AFailedHostWriteIsAnIoErrorForTheCaller) {
    FailingHost host;
    pc::Machine machine(host);
    pc::ConsoleStart();
    EXPECT_EQ(pc::ConsoleWriteLine("credits"), 101);
    EXPECT_EQ(CharAt(1, 1), 'c');   // the screen still shows it
}

TEST(Console, BreakIsActedOnAtTheNextWrite) {
    TestPc pc;
    int code = pc.Run([&] {
        pc::ConsoleStart();
        pc.Press("CtrlBreak");
        pc.Press("x");
        pc::ConsoleWriteLine("one");
        pc::ConsoleWriteLine("two");
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(pc.out, "one\n^C\n");
    EXPECT_EQ(pc::PeekByte(0x40, 0x1A), pc::PeekByte(0x40, 0x1C));   // key buffer emptied
}

TEST(Console, BreakEndsAKeyRead) {
    TestPc pc;
    pc.host.At(5'000'000, [&] { pc.Press("CtrlBreak"); });
    int code = pc.Run([&] {
        pc::ConsoleStart();
        pc::ConsoleReadKey();
        ADD_FAILURE() << "the read returned";
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(pc.out, "^C\n");
}

TEST(Console, DelayMovesTheVirtualClock) {
    TestPc pc;
    pc::ConsoleDelay(1500);
    EXPECT_EQ(pc.machine.Now(), 1'500'000'000);
}

}  // namespace
