// Whether a terminal's text (one line a row, UTF-8, as tmux capture-pane
// gives it) shows the same 80x25 screen as a 720x400 text-mode snapshot.
// Each cell of the snapshot must be the captured character's VGA glyph in
// two colours (one, for a blank or a full block).
//
// usage: screen_matches SNAPSHOT.png CAPTURE.txt
// Exit 0 when all 2000 cells match; 1 with the first mismatches on stderr.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "png_reader.h"
#include "vga_font.h"

namespace {

constexpr int kColumns = 80, kRows = 25, kCellWidth = 9, kCellHeight = 16;
constexpr uint16_t kAllDots = 0x1FF;

std::vector<char32_t> DecodeUtf8(const std::string& line) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < line.size();) {
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < line.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

std::optional<int> Cp437Code(char32_t value) {
    if (value == U' ') return 0x20;
    for (int code = 1; code < 256; ++code)
        if (pc::kCp437ToUnicode[code] == value) return code;
    return std::nullopt;
}

// True when the cell at (column, row) is the glyph of `code` in some pair of colours.
bool CellShows(const testing_support::Image& shot, int column, int row, int code) {
    std::optional<uint32_t> on, off;
    bool blankOrFull = true;
    for (int y = 0; y < kCellHeight; ++y) {
        const uint16_t bits = pc::kVgaFont9x16[code][y];
        if (bits != 0 && bits != kAllDots) blankOrFull = false;
        for (int x = 0; x < kCellWidth; ++x) {
            const uint32_t pixel = shot.At(column * kCellWidth + x, row * kCellHeight + y);
            std::optional<uint32_t>& colour = (bits >> (kCellWidth - 1 - x)) & 1 ? on : off;
            if (!colour) colour = pixel;
            if (*colour != pixel) return false;
        }
    }
    // Two equal colours would hide any glyph: only a blank or a full block may be uniform.
    return !(on && off && *on == *off) || blankOrFull;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_matches SNAPSHOT.png CAPTURE.txt\n");
        return 2;
    }
    const testing_support::Image shot = testing_support::ReadPng(argv[1]);
    if (shot.width != kColumns * kCellWidth || shot.height != kRows * kCellHeight) {
        std::fprintf(stderr, "%s is %dx%d, not a text-mode frame\n", argv[1], shot.width, shot.height);
        return 2;
    }
    std::ifstream in(argv[2]);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int mismatches = 0;
    for (int row = 0; row < kRows; ++row) {
        std::vector<char32_t> text = row < static_cast<int>(lines.size()) ? DecodeUtf8(lines[row]) : std::vector<char32_t>{};
        text.resize(kColumns, U' ');   // capture-pane leaves out trailing blanks
        for (int column = 0; column < kColumns; ++column) {
            const std::optional<int> code = Cp437Code(text[column]);
            if (code && CellShows(shot, column, row, *code)) continue;
            if (++mismatches <= 10) {
                std::string shown;
                pc::AppendUtf8(shown, text[column]);
                std::fprintf(stderr, "row %d column %d: the terminal shows '%s' (U+%04X), the snapshot another glyph\n",
                             row + 1, column + 1, shown.c_str(), static_cast<unsigned>(text[column]));
            }
        }
    }
    if (mismatches > 0) std::fprintf(stderr, "%d of 2000 cells differ\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}
