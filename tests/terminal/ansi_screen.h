// A small ANSI terminal for the tests: it takes what a front end sends
// (cursor moves, SGR colours, clears, modes, OSC 4 palette changes; code page
// 437 bytes or UTF-8) and keeps the 80x25 cells as PC characters and
// attributes, so that they can be compared with the machine's text screen.
// A device control string (a sixel image) is skipped whole; the screen notes
// that an image stands on it until the screen is cleared.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "cp437_facts.h"

namespace testing_support {

class AnsiScreen {
public:
    static constexpr int kColumns = 80, kRows = 25;

    explicit AnsiScreen(bool utf8) : utf8_(utf8) { Clear(); }

    void Feed(std::string_view bytes) {
        for (char c : bytes) Take(static_cast<uint8_t>(c));
    }

    // The terminal lost what it showed (a shell drew over it, a resize garbled it): blank cells.
    void Forget() { Clear(); }

    uint8_t Char(int column, int row) const { return cells_[row * kColumns + column] & 0xFF; }
    uint8_t Attribute(int column, int row) const { return cells_[row * kColumns + column] >> 8; }
    // Cells written since the last call (each printed character counts).
    int TakePrinted() {
        const int printed = printed_;
        printed_ = 0;
        return printed;
    }
    bool cursorVisible() const { return cursorVisible_; }
    bool autowrap() const { return autowrap_; }
    int column() const { return column_; }
    int row() const { return row_; }
    // OSC 4 changes: ANSI colour index to "rgb:rr/gg/bb", the last one of each.
    const std::map<int, std::string>& palette() const { return palette_; }
    int paletteResets() const { return paletteResets_; }
    // Device control strings seen, and whether one was drawn since the last clear.
    int images() const { return images_; }
    bool imageShown() const { return imageShown_; }

private:
    enum class State { Text, Escape, Csi, Osc, OscEscape, Dcs, DcsEscape };

    void Clear() {
        cells_.fill(0x0720);
        imageShown_ = false;
    }

    void Take(uint8_t c) {
        switch (state_) {
        case State::Text: return Text(c);
        case State::Escape:
            if (c == '[') {
                state_ = State::Csi;
                sequence_.clear();
            } else if (c == ']') {
                state_ = State::Osc;
                sequence_.clear();
            } else if (c == 'P') {
                state_ = State::Dcs;
                ++images_;
                imageShown_ = true;
            } else {
                state_ = State::Text;
            }
            return;
        case State::Csi:
            if (c >= 0x40 && c <= 0x7E) {
                Csi(static_cast<char>(c));
                state_ = State::Text;
            } else {
                sequence_ += static_cast<char>(c);
            }
            return;
        case State::Osc:
            if (c == 0x07) return Osc();
            if (c == 0x1B) state_ = State::OscEscape;
            else sequence_ += static_cast<char>(c);
            return;
        case State::OscEscape: return Osc();
        case State::Dcs:
            if (c == 0x1B) state_ = State::DcsEscape;
            return;
        case State::DcsEscape:
            state_ = c == '\\' ? State::Text : State::Dcs;
            return;
        }
    }

    void Text(uint8_t c) {
        if (utf8Left_ > 0) {
            codePoint_ = (codePoint_ << 6) | (c & 0x3F);
            if (--utf8Left_ == 0) Print(FromUnicode(codePoint_));
            return;
        }
        if (c == 0x1B) {
            state_ = State::Escape;
            return;
        }
        if (c == '\r') {
            column_ = 0;
            return;
        }
        if (c == '\n') {
            if (++row_ >= kRows) {
                row_ = kRows - 1;
                std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
                std::fill(cells_.end() - kColumns, cells_.end(), 0x0720);
            }
            return;
        }
        if (utf8_ && c >= 0x80) {
            utf8Left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            codePoint_ = c & (0x3F >> utf8Left_);
            return;
        }
        Print(c);
    }

    static uint8_t FromUnicode(char32_t value) { return Cp437FactsByte(value); }

    void Print(uint8_t c) {
        cells_[row_ * kColumns + column_] = static_cast<uint16_t>(c | (attribute_ << 8));
        ++printed_;
        if (column_ + 1 < kColumns) ++column_;
        else if (autowrap_) column_ = 0, row_ = std::min(row_ + 1, kRows - 1);
    }

    void Csi(char final) {
        const bool privateMode = !sequence_.empty() && sequence_[0] == '?';
        std::array<int, 8> p{};
        int count = 0;
        size_t at = privateMode ? 1 : 0;
        while (at < sequence_.size() && count < 8) {
            size_t end = sequence_.find(';', at);
            if (end == std::string::npos) end = sequence_.size();
            p[count++] = std::atoi(sequence_.substr(at, end - at).c_str());
            at = end + 1;
        }
        switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(count > 0 && p[0] > 0 ? p[0] - 1 : 0, 0, kRows - 1);
            column_ = std::clamp(count > 1 && p[1] > 0 ? p[1] - 1 : 0, 0, kColumns - 1);
            return;
        case 'J':
            if (p[0] == 2) Clear();
            return;
        case 'm': return Sgr(p, std::max(count, 1));
        case 'h':
        case 'l':
            if (!privateMode) return;
            if (p[0] == 25) cursorVisible_ = final == 'h';
            if (p[0] == 7) autowrap_ = final == 'h';
            return;
        default: return;
        }
    }

    // ANSI colour order back to the PC's.
    static int PcColour(int ansi) {
        constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return kAnsiToPc[ansi & 7];
    }

    void Sgr(const std::array<int, 8>& p, int count) {
        for (int i = 0; i < count; ++i) {
            const int code = p[i];
            if (code == 0) attribute_ = 0x07;
            else if (code == 1) attribute_ |= 0x08;
            else if (code == 5) attribute_ |= 0x80;
            else if (code >= 30 && code <= 37) attribute_ = (attribute_ & 0xF8) | PcColour(code - 30);
            else if (code >= 90 && code <= 97) attribute_ = (attribute_ & 0xF0) | 0x08 | PcColour(code - 90);
            else if (code >= 40 && code <= 47) attribute_ = (attribute_ & 0x8F) | (PcColour(code - 40) << 4);
        }
    }

    void Osc() {
        state_ = State::Text;
        if (sequence_ == "104") {
            ++paletteResets_;
            palette_.clear();
            return;
        }
        if (!sequence_.starts_with("4;")) return;
        const size_t split = sequence_.find(';', 2);
        if (split == std::string::npos) return;
        palette_[std::atoi(sequence_.substr(2, split - 2).c_str())] = sequence_.substr(split + 1);
    }

    const bool utf8_;
    std::array<uint16_t, kColumns * kRows> cells_{};
    State state_ = State::Text;
    std::string sequence_;
    int column_ = 0, row_ = 0;
    uint8_t attribute_ = 0x07;
    int printed_ = 0;
    bool cursorVisible_ = true;
    bool autowrap_ = true;
    int utf8Left_ = 0;
    char32_t codePoint_ = 0;
    std::map<int, std::string> palette_;
    int paletteResets_ = 0;
    int images_ = 0;
    bool imageShown_ = false;
};

}  // namespace testing_support
