// The terminal painter against a small ANSI terminal: what it sends must
// leave the terminal showing the machine's cells, and no more than the
// cells that changed. In a graphics mode the screen is blank and its colours
// stay; after something else drew on the terminal, every cell is sent again.
#include "ansi_painter.h"

#include <gtest/gtest.h>

#include "ansi_screen.h"
#include "case_names.h"

namespace {

using pc::TerminalStyle;
using testing_support::AnsiScreen;
using testing_support::PrintTo;

struct Pc {
    pc::Vga vga;
    pc::BiosDataArea bda;
    Pc() { HideCursor(); }
    void SetCell(int column, int row, uint8_t character, uint8_t attribute) {
        uint8_t* cell = vga.textMemory() + (row * 80 + column) * 2;
        cell[0] = character;
        cell[1] = attribute;
    }
    void HideCursor() {
        bda.SetByte(pc::bda::kCursorStartLine, 0x20);
        bda.SetByte(pc::bda::kCursorEndLine, 0x00);
    }
    void ShowCursor(int column, int row, uint8_t start, uint8_t end) {
        bda.SetByte(pc::bda::kCursorPosPage0, static_cast<uint8_t>(column));
        bda.SetByte(pc::bda::kCursorPosPage0 + 1, static_cast<uint8_t>(row));
        bda.SetByte(pc::bda::kCursorStartLine, start);
        bda.SetByte(pc::bda::kCursorEndLine, end);
    }
};

// Every character code with a spread of attributes (blink and bright among them).
void FillEveryCode(Pc& pc) {
    for (int cell = 0; cell < 2000; ++cell)
        pc.SetCell(cell % 80, cell / 80, static_cast<uint8_t>(cell), static_cast<uint8_t>(cell * 37 + cell / 256));
}

// The glyph a code page 437 terminal is sent for a code it would act on instead of showing.
bool ActedOnByTerminal(uint8_t c) { return c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 27; }

struct StyleCase {
    const char* name;
    TerminalStyle style;
};

class PainterStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(PainterStyles, ScreenArrivesCellForCell) {
    const TerminalStyle style = GetParam().style;
    const bool utf8 = style.charset == TerminalStyle::Charset::Utf8;
    Pc pc;
    FillEveryCode(pc);
    pc::AnsiPainter painter(style);
    AnsiScreen terminal(utf8);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_FALSE(terminal.autowrap());
    EXPECT_FALSE(terminal.cursorVisible());
    for (int cell = 0; cell < 2000; ++cell) {
        const int column = cell % 80, row = cell / 80;
        const uint8_t* expected = pc.vga.textMemory() + cell * 2;
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_EQ(terminal.Attribute(column, row), expected[1]);
        if (expected[0] == 0)
            EXPECT_EQ(terminal.Char(column, row), ' ');
        else if (!utf8 && ActedOnByTerminal(expected[0]))
            EXPECT_FALSE(ActedOnByTerminal(terminal.Char(column, row)));
        else
            EXPECT_EQ(terminal.Char(column, row), expected[0]);
    }
}

TEST_P(PainterStyles, OnlyChangedCellsAreSentAgain) {
    const TerminalStyle style = GetParam().style;
    Pc pc;
    FillEveryCode(pc);
    pc::AnsiPainter painter(style);
    AnsiScreen terminal(style.charset == TerminalStyle::Charset::Utf8);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    terminal.TakePrinted();
    EXPECT_FALSE(painter.Differs(pc.vga, pc.bda));
    EXPECT_TRUE(painter.Paint(pc.vga, pc.bda).empty());

    pc.SetCell(0, 0, 'A', 0x1E);
    pc.SetCell(79, 0, 'B', 0x70);    // the last column, where the terminal's cursor stops
    pc.SetCell(0, 1, 'C', 0x8C);     // right after it: the cursor must be moved
    pc.SetCell(79, 24, 'D', 0x4F);   // the bottom right corner: no scrolling
    EXPECT_TRUE(painter.Differs(pc.vga, pc.bda));
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.TakePrinted(), 4);
    EXPECT_EQ(terminal.Char(0, 0), 'A');
    EXPECT_EQ(terminal.Attribute(0, 0), 0x1E);
    EXPECT_EQ(terminal.Char(79, 0), 'B');
    EXPECT_EQ(terminal.Char(0, 1), 'C');
    EXPECT_EQ(terminal.Attribute(0, 1), 0x8C);
    EXPECT_EQ(terminal.Char(79, 24), 'D');
    EXPECT_EQ(terminal.Char(0, 2), pc.vga.textMemory()[160 * 2]);   // nothing scrolled or shifted
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PainterStyles,
    testing::Values(StyleCase{"XtermUtf8", {TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false}},
                    StyleCase{"AnsiBbsCp437", {TerminalStyle::Charset::Cp437, TerminalStyle::Flavour::AnsiBbs, false}},
                    StyleCase{"XtermCp437Osc4", {TerminalStyle::Charset::Cp437, TerminalStyle::Flavour::Xterm, true}}),
    testing_support::CaseName());

TEST(AnsiPainter, BrightForegroundIsBoldForBbsTerminalsAndAixtermColoursForXterm) {
    Pc pc;
    pc.SetCell(0, 0, 'X', 0x9E);   // blinking yellow on blue
    pc::AnsiPainter bbs({TerminalStyle::Charset::Cp437, TerminalStyle::Flavour::AnsiBbs, false});
    pc::AnsiPainter xterm({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false});
    bbs.Begin();
    xterm.Begin();
    EXPECT_NE(bbs.Paint(pc.vga, pc.bda).find("\x1b[0;1;5;33;44mX"), std::string::npos);
    EXPECT_NE(xterm.Paint(pc.vga, pc.bda).find("\x1b[0;5;93;44mX"), std::string::npos);
}

TEST(AnsiPainter, CursorFollowsTheBiosShapeAndPosition) {
    Pc pc;
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_FALSE(terminal.cursorVisible());

    pc.ShowCursor(52, 10, 0x06, 0x07);   // the colour underline
    const std::string underline = painter.Paint(pc.vga, pc.bda);
    terminal.Feed(underline);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.column(), 52);
    EXPECT_EQ(terminal.row(), 10);
    EXPECT_NE(underline.find("\x1b[3 q"), std::string::npos);

    pc.ShowCursor(52, 10, 0x00, 0x07);   // a block
    EXPECT_NE(painter.Paint(pc.vga, pc.bda).find("\x1b[1 q"), std::string::npos);

    pc.HideCursor();
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_FALSE(terminal.cursorVisible());
    terminal.Feed(painter.End());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
}

// The text colours' DAC entries: colours 0-5 and 7 their own, 6 entry 20, 8-15 entries 56-63.
int DacEntryOf(int pcColour) { return pcColour == 6 ? 20 : pcColour < 8 ? pcColour : 48 + pcColour; }

TEST(AnsiPainter, Osc4SendsTheDacColoursThatChanged) {
    Pc pc;
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, true});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    ASSERT_EQ(terminal.palette().size(), 16u);
    EXPECT_EQ(terminal.palette().at(1), "rgb:aa/00/00");    // ANSI red is PC colour 4
    EXPECT_EQ(terminal.palette().at(3), "rgb:aa/55/00");    // ANSI yellow is PC brown, entry 20
    EXPECT_EQ(terminal.palette().at(12), "rgb:55/55/ff");   // ANSI bright blue is PC colour 9

    pc.vga.StoreDacEntry(DacEntryOf(4), 21, 0, 0);
    pc.vga.StoreDacEntry(DacEntryOf(14), 63, 63, 21);  // what it holds already: no change
    pc.vga.StoreDacEntry(100, 1, 2, 3);                // no text colour shows entry 100
    const std::string step = painter.Paint(pc.vga, pc.bda);
    EXPECT_EQ(step, "\x1b]4;1;rgb:55/00/00\x1b\\");
    terminal.Feed(painter.End());
    EXPECT_EQ(terminal.paletteResets(), 1);
}

TEST(AnsiPainter, WithoutOsc4ABlackPaletteShowsABlankScreen) {
    Pc pc;
    pc.SetCell(3, 3, 'Z', 0x1F);
    pc.ShowCursor(5, 5, 0x06, 0x07);
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.Char(3, 3), 'Z');

    for (int entry = 0; entry < 256; ++entry) pc.vga.StoreDacEntry(entry, 0, 0, 0);
    const std::string black = painter.Paint(pc.vga, pc.bda);
    terminal.Feed(black);
    EXPECT_EQ(terminal.Char(3, 3), ' ');
    EXPECT_EQ(terminal.Attribute(3, 3), 0x07);
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(black.find("\x1b]4;"), std::string::npos);

    // One step up from black already shows the screen again.
    pc.vga.StoreDacEntry(1, 0, 0, 1);
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.Char(3, 3), 'Z');
    EXPECT_EQ(terminal.Attribute(3, 3), 0x1F);
    EXPECT_TRUE(terminal.cursorVisible());
}

TEST(AnsiPainter, GraphicsModeIsABlankScreen) {
    Pc pc;
    pc.SetCell(0, 0, 'Q', 0x0F);
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    pc.vga.ApplyMode(0x13, true);
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.Char(0, 0), ' ');
    pc.vga.ApplyMode(0x03, false);
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.Char(0, 0), 'Q');
}

TEST(AnsiPainter, APicturesFadeChangesNoTextColour) {
    Pc pc;
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, true});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    const std::map<int, std::string> textColours = terminal.palette();
    pc.vga.ApplyMode(0x13, true);
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    for (int entry = 0; entry < 256; ++entry) pc.vga.StoreDacEntry(entry, 0, 0, 0);   // the picture faded out
    const std::string step = painter.Paint(pc.vga, pc.bda);
    EXPECT_EQ(step, "");
    EXPECT_EQ(terminal.palette(), textColours);

    pc.vga.ApplyMode(0x03, false);   // the text mode's colours come back with it
    for (int entry = 0; entry < 64; ++entry) pc.vga.StoreDacEntry(entry, 0, 0, 0);
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.palette().at(1), "rgb:00/00/00");
}

TEST(AnsiPainter, AfterInvalidateEveryCellIsSentAgain) {
    Pc pc;
    FillEveryCode(pc);
    pc::AnsiPainter painter({TerminalStyle::Charset::Utf8, TerminalStyle::Flavour::Xterm, false});
    AnsiScreen terminal(true);
    terminal.Feed(painter.Begin());
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(painter.Paint(pc.vga, pc.bda), "");
    // Something else drew on the terminal: cleared, the cursor and colours moved.
    terminal.Feed("\x1b[2J\x1b[12;40H\x1b[0;35;42m");
    terminal.TakePrinted();
    painter.Invalidate();
    terminal.Feed(painter.Paint(pc.vga, pc.bda));
    EXPECT_EQ(terminal.TakePrinted(), 2000);
    int wrong = 0;
    for (int cell = 0; cell < 2000; ++cell)
        if (terminal.Attribute(cell % 80, cell / 80) != pc.vga.textMemory()[cell * 2 + 1]) ++wrong;
    EXPECT_EQ(wrong, 0);
}

}  // namespace
