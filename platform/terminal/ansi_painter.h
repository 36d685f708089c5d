// The model PC's 80x25 text screen on an ANSI terminal: cursor moves, SGR
// colours, the blink bit as blink, and only the cells that changed since the
// last paint. The painter keeps what the terminal shows, so each paint sends
// the difference between that and the machine's screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bios_data_area.h"
#include "vga.h"

namespace pc {

struct TerminalStyle {
    // Code page 437 as raw bytes (BBS terminals) or as UTF-8.
    enum class Charset { Cp437, Utf8 } charset = Charset::Utf8;
    // Xterm: bright foregrounds as SGR 90-97 and the cursor's shape by
    // DECSCUSR. AnsiBbs: bright as bold, as ANSI.SYS and BBS terminals have it.
    enum class Flavour { Xterm, AnsiBbs } flavour = Flavour::Xterm;
    // The terminal's 16 colours follow the DAC through OSC 4. Without it the
    // terminal's own colours stand, and a screen whose colours are all black
    // is shown blank.
    bool paletteOsc4 = false;
};

class AnsiPainter {
public:
    explicit AnsiPainter(TerminalStyle style) : style_(style) {}

    // What the terminal is sent before the first paint: no autowrap, colours
    // reset, the screen cleared (and the palette set, with OSC 4).
    std::string Begin();
    // Sends the screen's changes; empty when the terminal already shows it.
    // A graphics mode shows a blank screen, its 16 colours left as they were
    // (a picture's fade is no text colour's).
    std::string Paint(const Vga& vga, const BiosDataArea& bda);
    // Whether Paint would send anything.
    bool Differs(const Vga& vga, const BiosDataArea& bda) const;
    // The terminal's screen was cleared or drawn over: the next paint sends
    // every cell, from an unknown cursor position and colour.
    void Invalidate();
    // Gives the terminal back: palette, colours, autowrap, cursor, and the
    // cursor below the screen's last line.
    std::string End() const;

private:
    struct Cursor {
        bool visible = false;
        bool underline = true;
        int column = 0, row = 0;
        friend bool operator==(const Cursor&, const Cursor&) = default;
    };
    using Cells = std::array<uint16_t, kTextColumns * kTextRows>;   // character | attribute << 8
    using Colours = std::array<uint32_t, 16>;                        // 0xRRGGBB by ANSI index

    void Wanted(const Vga& vga, const BiosDataArea& bda, Cells& cells, Colours& colours, Cursor& cursor) const;
    void AppendCell(std::string& out, uint16_t cell);
    void AppendSgr(std::string& out, uint8_t attribute) const;

    TerminalStyle style_;
    bool begun_ = false;
    Cells shown_{};
    Colours colours_{};
    Cursor cursor_{};
    int atColumn_ = -1, atRow_ = -1;   // where the terminal's cursor stands; -1: unknown
    int sgr_ = -1;                     // the attribute the terminal draws in; -1: unknown
};

}  // namespace pc
