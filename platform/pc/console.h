// The text console service that both programs use: colours, cursor
// positioning, writing with wrap and scroll, key reading with extended keys
// split in two, millisecond delays and the Ctrl-Break handling. Everything
// written also goes to the host's standard output, in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos_codes.h"

namespace pc {

void ConsoleStart();
// Text mode 3 through the BIOS: clears, loads the default colours, homes the
// cursor and resets the attribute to the one found at start-up.
void ConsoleTextMode3();
void ConsoleSetForeground(int colour);   // 0-15
void ConsoleSetBackground(int colour);   // 0-7
void ConsoleClearScreen();
// 1-based column and row; a position outside the screen is ignored.
void ConsoleMoveCursor(int column, int row);
// Code page 437 text at the cursor in the current attribute. The result is
// the I/O result of the write to standard output: 0, or kIoDiskWrite.
int ConsoleWrite(std::string_view text);
int ConsoleWriteChar(uint8_t character);
int ConsoleWriteLine(std::string_view text);   // text, then CR LF
// One key: its character code, or 0 and then the scan code at the next read.
uint8_t ConsoleReadKey();
void ConsoleDelay(unsigned milliseconds);

// The host's copy of console text: UTF-8, one LF per line end; CR, BEL, BS
// and NUL act on the screen only and are left out.
std::string ConsoleHostCopy(std::string_view text);

// Writes text to the screen at the cursor as DOS's standard output does,
// without the console's mirror or break check (for the run-time error line).
void ConsoleScreenWrite(std::string_view text);

}  // namespace pc
