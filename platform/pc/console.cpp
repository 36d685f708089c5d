/*
 * Runs a text console on the adapter's text memory, with the cursor position kept in the BIOS data
 * area and the colours and a pending scan code in the machine's console state. Written text goes
 * through Output, which draws it, traces it and copies it to the host, and then through the break
 * check, which can end the program. ConsoleReadKey makes the same check before and after it takes
 * a key. ConsoleStart must come first, as it sets the attribute that later writes use.
 */
#include "console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "cp437.h"
#include "machine.h"
#include "program_exit.h"
#include "trace_events.h"

namespace pc {

namespace {

// The position word holds the column in its low byte and the row in the next, both counted from 0.
int CursorColumn() { return M().bda.Byte(bda::kCursorPosPage0); }
int CursorRow() { return M().bda.Byte(bda::kCursorPosPage0 + 1); }

void SetCursor(int column, int row) {
    M().bda.SetByte(bda::kCursorPosPage0, static_cast<uint8_t>(column));
    M().bda.SetByte(bda::kCursorPosPage0 + 1, static_cast<uint8_t>(row));
}

// Two bytes a cell, character then attribute: column 5 of row 2 is at (2 * 80 + 5) * 2 = 330. The
// position is not checked here.
uint8_t* Cell(int column, int row) { return M().vga.textMemory() + (row * kTextColumns + column) * 2; }

void ScrollUp() {
    uint8_t* text = M().vga.textMemory();
    // Source and target overlap, hence memmove. Rows 1-24 move up one, and the last row is then
    // blanked in the current attribute.
    std::memmove(text, text + kTextColumns * 2, (kTextRows - 1) * kTextColumns * 2);
    uint8_t attribute = M().console.attribute;
    for (int column = 0; column < kTextColumns; ++column) {
        uint8_t* cell = Cell(column, kTextRows - 1);
        cell[0] = ' ';
        cell[1] = attribute;
    }
}

// Keeps the column, so a bare LF goes straight down; the return to column 0 needs a CR.
void LineFeed() {
    int row = CursorRow() + 1;
    if (row >= kTextRows) {
        ScrollUp();
        row = kTextRows - 1;
    }
    SetCursor(CursorColumn(), row);
}

// One character to the screen at the cursor, as the console's output
// driver does: CR, LF, BS and BEL act, everything else is a glyph.
void PutOnScreen(uint8_t c) {
    switch (c) {
    case '\r': SetCursor(0, CursorRow()); return;
    case '\n': LineFeed(); return;
    case 0x08:
        if (CursorColumn() > 0) SetCursor(CursorColumn() - 1, CursorRow());
        return;
    case 0x07: return;   // the speaker's beep is not modelled
    default: break;
    }
    uint8_t* cell = Cell(CursorColumn(), CursorRow());
    cell[0] = c;
    cell[1] = M().console.attribute;
    // Writing in column 79 wraps at once, so a character in the last cell of the last row scrolls
    // the screen.
    if (CursorColumn() + 1 >= kTextColumns) {
        SetCursor(0, CursorRow());
        LineFeed();
    } else {
        SetCursor(CursorColumn() + 1, CursorRow());
    }
}

// The console's break handling, at a key read or after a write: the key
// buffer is emptied, "^C" and a line end written, and the program ends.
void CheckBreak() {
    Machine& m = M();
    if (!m.breakRaised) return;
    // Cleared before the write below, because ConsoleWrite calls this function again and would
    // otherwise recurse without end.
    m.breakRaised = false;
    KeyBufferClear(m.bda);
    // Forgets the second half of an extended key too, so no part of an earlier key is left.
    m.console.pendingScanCode = -1;
    ConsoleWrite("^C\r\n");
    ExitProgram(255);
}

int Output(std::string_view text) {
    ServiceCall call;
    Machine& m = call.machine;
    for (unsigned char c : text) PutOnScreen(c);
    std::string mirror = ConsoleHostCopy(text);
    m.Emit(OutEvent(Cp437TextToUtf8(text)));
    // Text that leaves nothing for the host, such as a lone CR, counts as written without a call
    // to it.
    bool written = mirror.empty() || m.host.WriteStdout(mirror);
    return written ? 0 : kIoDiskWrite;
}

}  // namespace

std::string ConsoleHostCopy(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Dropping CR turns a CR LF pair into the single LF added below.
        if (c == '\r' || c == 0x07 || c == 0x00 || c == 0x08) continue;
        if (c == '\n') {
            out += '\n';
            continue;
        }
        AppendUtf8(out, kCp437ToUnicode[c]);
    }
    return out;
}

void ConsoleStart() {
    ServiceCall call;
    Machine& m = call.machine;
    // The console works in a colour text mode; it switches a graphics mode off.
    if (m.vga.IsGraphicsMode()) BiosSetVideoMode(0x03);
    // Read after the possible mode switch, which clears the screen and homes the cursor; the
    // attribute found is then 0x07.
    uint8_t found = Cell(CursorColumn(), CursorRow())[1];
    // Bit 7, the blink bit, is dropped, so the console does not start out blinking.
    m.console.startAttribute = found & 0x7F;
    m.console.attribute = m.console.startAttribute;
    m.console.pendingScanCode = -1;
    m.console.started = true;
}

void ConsoleTextMode3() {
    BiosSetVideoMode(0x03);
    // The mode set does not touch the console's own attribute, so colours chosen earlier would
    // otherwise stay in use.
    M().console.attribute = M().console.startAttribute;
}

void ConsoleSetForeground(int colour) {
    ConsoleState& c = M().console;
    // Keeps the background and clears bit 7: 0x9E with colour 4 becomes 0x14.
    c.attribute = static_cast<uint8_t>((c.attribute & 0x70) | (colour & 0x0F));
}

void ConsoleSetBackground(int colour) {
    ConsoleState& c = M().console;
    // Keeps the foreground and bit 7: 0x1E with colour 4 becomes 0x4E.
    c.attribute = static_cast<uint8_t>((c.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void ConsoleClearScreen() {
    ServiceCall call;
    uint8_t attribute = M().console.attribute;
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            uint8_t* cell = Cell(column, row);
            cell[0] = ' ';
            cell[1] = attribute;
        }
    SetCursor(0, 0);
}

void ConsoleMoveCursor(int column, int row) {
    ServiceCall call;
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    SetCursor(column - 1, row - 1);
}

int ConsoleWrite(std::string_view text) {
    int result = Output(text);
    // Comes after the output, so the text is already on the screen and with the host when a break
    // ends the program.
    CheckBreak();
    return result;
}

int ConsoleWriteChar(uint8_t character) {
    char c = static_cast<char>(character);
    return ConsoleWrite(std::string_view(&c, 1));
}

int ConsoleWriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    return ConsoleWrite(line);
}

// An extended key takes two calls: for the word 0x3B00 the first returns 0 and stores 0x3B, and
// the second returns 0x3B without waiting.
uint8_t ConsoleReadKey() {
    Machine& m = M();
    // Comes before the pending code is looked at, so a break wins over the second half of a key.
    CheckBreak();
    if (m.console.pendingScanCode >= 0) {
        uint8_t scan = static_cast<uint8_t>(m.console.pendingScanCode);
        m.console.pendingScanCode = -1;
        return scan;
    }
    uint16_t word = BiosReadKey();
    // Catches a break raised during the wait, before the key reaches the caller.
    CheckBreak();
    uint8_t character = word & 0xFF;
    // -1 stands for no pending code, which leaves 0 free as a scan code.
    if (character == 0) m.console.pendingScanCode = word >> 8;
    return character;
}

void ConsoleDelay(unsigned milliseconds) {
    ServiceCall call;
    Machine& m = call.machine;
    m.Emit(DelayEvent(milliseconds));
    // Widened to 64 bits before the multiplication, since 5000 ms is already 5,000,000,000 ns,
    // beyond 32 bits.
    int64_t deadline = m.Now() + static_cast<int64_t>(milliseconds) * 1'000'000;
    m.host.WaitUntil(deadline, nullptr);
}

// Shares the drawing with ConsoleWrite, so wrap, scroll and control characters work alike, but
// emits no "out" event.
void ConsoleScreenWrite(std::string_view text) {
    for (unsigned char c : text) PutOnScreen(c);
}

}  // namespace pc
