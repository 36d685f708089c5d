#include "ansi_painter.h"

#include "cp437.h"
#include "dac_levels.h"
#include "screen_render.h"

namespace pc {

namespace {

// PC colour order (blue, green, cyan, red, ...) onto ANSI order (red, green, yellow, blue, ...).
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

int AnsiIndex(int pcColour) { return kPcToAnsi[pcColour & 7] + (pcColour & 8); }

constexpr uint16_t kBlankCell = 0x0720;   // a space, light grey on black

// Control bytes that a code page 437 terminal acts on instead of showing
// their glyph are sent as the nearest glyph that it does show.
uint8_t ShowableCp437(uint8_t c) {
    switch (c) {
    case 0x00: return ' ';
    case 0x07: return 0xF9;   // bullet: small dot
    case 0x08: return 0xDB;   // inverse bullet: full block
    case 0x09: return 'o';    // circle
    case 0x0A: return 0xDB;   // inverse circle: full block
    case 0x0C: return '+';    // female sign
    case 0x0D: return 0x0E;   // note: double note
    case 0x1B: return '<';    // left arrow
    default: return c;
    }
}

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

void AppendMove(std::string& out, int column, int row) {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, column + 1);
    out += 'H';
}

void AppendHex2(std::string& out, uint8_t value) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
}

uint32_t DacRgb(const Vga& vga, int entry) {
    const uint8_t* rgb = &vga.dac()[static_cast<size_t>(entry) * 3];
    return (static_cast<uint32_t>(Dac6To8(rgb[0])) << 16) | (static_cast<uint32_t>(Dac6To8(rgb[1])) << 8) |
           Dac6To8(rgb[2]);
}

}  // namespace

std::string AnsiPainter::Begin() {
    begun_ = false;
    atColumn_ = atRow_ = -1;
    sgr_ = -1;
    cursor_ = Cursor{};
    return "\x1b[?7l\x1b[0m\x1b[2J\x1b[?25l";
}

void AnsiPainter::Invalidate() {
    begun_ = false;
    atColumn_ = atRow_ = -1;
    sgr_ = -1;
}

void AnsiPainter::Wanted(const Vga& vga, const BiosDataArea& bda, Cells& cells, Colours& colours,
                         Cursor& cursor) const {
    bool allBlack = true;
    for (int colour = 0; colour < 16; ++colour) {
        colours[AnsiIndex(colour)] = DacRgb(vga, vga.TextColourEntry(colour));
        if (colours[AnsiIndex(colour)] != 0) allBlack = false;
    }
    if (vga.IsGraphicsMode()) colours = colours_;
    const bool blank = vga.IsGraphicsMode() || (!style_.paletteOsc4 && allBlack);
    const uint8_t* text = vga.textMemory();
    for (size_t cell = 0; cell < cells.size(); ++cell)
        cells[cell] = blank ? kBlankCell : static_cast<uint16_t>(text[cell * 2] | (text[cell * 2 + 1] << 8));
    cursor = Cursor{};
    int first = 0, last = 0;
    cursor.column = bda.Byte(bda::kCursorPosPage0);
    cursor.row = bda.Byte(bda::kCursorPosPage0 + 1);
    cursor.visible = !blank && CursorScanLines(bda, first, last) && cursor.column < kTextColumns &&
                     cursor.row < kTextRows;
    if (!cursor.visible) cursor.column = cursor.row = 0;
    cursor.underline = first >= 8;
}

bool AnsiPainter::Differs(const Vga& vga, const BiosDataArea& bda) const {
    if (!begun_) return true;
    Cells cells;
    Colours colours;
    Cursor cursor;
    Wanted(vga, bda, cells, colours, cursor);
    return cells != shown_ || cursor != cursor_ || (style_.paletteOsc4 && colours != colours_);
}

void AnsiPainter::AppendSgr(std::string& out, uint8_t attribute) const {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    out += "\x1b[0;";
    if (style_.flavour == TerminalStyle::Flavour::AnsiBbs) {
        if (foreground & 8) out += "1;";
        if (attribute & 0x80) out += "5;";
        AppendNumber(out, 30 + kPcToAnsi[foreground & 7]);
    } else {
        if (attribute & 0x80) out += "5;";
        AppendNumber(out, (foreground & 8 ? 90 : 30) + kPcToAnsi[foreground & 7]);
    }
    out += ';';
    AppendNumber(out, 40 + kPcToAnsi[background]);
    out += 'm';
}

void AnsiPainter::AppendCell(std::string& out, uint16_t cell) {
    const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
    if (sgr_ != attribute) {
        AppendSgr(out, attribute);
        sgr_ = attribute;
    }
    const uint8_t character = static_cast<uint8_t>(cell);
    if (style_.charset == TerminalStyle::Charset::Cp437)
        out += static_cast<char>(ShowableCp437(character));
    else
        AppendUtf8(out, character == 0 ? U' ' : kCp437ToUnicode[character]);
}

std::string AnsiPainter::Paint(const Vga& vga, const BiosDataArea& bda) {
    Cells cells;
    Colours colours;
    Cursor cursor;
    Wanted(vga, bda, cells, colours, cursor);
    std::string out;
    if (style_.paletteOsc4) {
        for (int index = 0; index < 16; ++index) {
            if (begun_ && colours[index] == colours_[index]) continue;
            out += "\x1b]4;";
            AppendNumber(out, index);
            out += ";rgb:";
            AppendHex2(out, static_cast<uint8_t>(colours[index] >> 16));
            out += '/';
            AppendHex2(out, static_cast<uint8_t>(colours[index] >> 8));
            out += '/';
            AppendHex2(out, static_cast<uint8_t>(colours[index]));
            out += "\x1b\\";
        }
        colours_ = colours;
    }
    bool cellsChanged = false;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (begun_ && cells[cell] == shown_[cell]) continue;
        if (!cellsChanged && cursor_.visible) out += "\x1b[?25l";   // no cursor running along the drawing
        cellsChanged = true;
        const int column = static_cast<int>(cell % kTextColumns), row = static_cast<int>(cell / kTextColumns);
        if (column != atColumn_ || row != atRow_) AppendMove(out, column, row);
        AppendCell(out, cells[cell]);
        // Without autowrap the terminal's cursor stays on the last column.
        atRow_ = row;
        atColumn_ = column + 1 < kTextColumns ? column + 1 : -1;
    }
    shown_ = cells;
    begun_ = true;
    if (cursor.visible) {
        if (cursor.column != atColumn_ || cursor.row != atRow_) AppendMove(out, cursor.column, cursor.row);
        atColumn_ = cursor.column;
        atRow_ = cursor.row;
        if (style_.flavour == TerminalStyle::Flavour::Xterm && (!cursor_.visible || cursor.underline != cursor_.underline))
            out += cursor.underline ? "\x1b[3 q" : "\x1b[1 q";   // blinking underline or block
        if (!cursor_.visible || cellsChanged) out += "\x1b[?25h";
    } else if (cursor_.visible) {
        out += "\x1b[?25l";
    }
    cursor_ = cursor;
    return out;
}

std::string AnsiPainter::End() const {
    std::string out;
    if (style_.paletteOsc4) out += "\x1b]104\x1b\\";
    out += "\x1b[0m\x1b[?7h";
    if (style_.flavour == TerminalStyle::Flavour::Xterm) out += "\x1b[0 q";
    out += "\x1b[?25h";
    return out;
}

}  // namespace pc
