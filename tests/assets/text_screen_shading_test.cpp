// The committed text screens' logos: a letter cut by a half block keeps the colour its shaded
// neighbours read as. A dark shade (0xB2) shows mostly its foreground and a medium one (0xB1)
// leads the eye along its foreground dots, so a half block beside either that shows the shade's
// background colour alone stands out as a flat blob of the darker colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kMediumShade = 0xB1;
constexpr std::uint8_t kDarkShade = 0xB2;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kUpperHalf = 0xDF;

std::string ReadScreen(const std::string& path) {
    std::ifstream in(std::string(REPO_ROOT) + "/" + path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < kColumns * kRows * 2) throw std::runtime_error("short screen " + path);
    return bytes;
}

struct Cell {
    std::uint8_t ch;
    std::uint8_t attr;
};

Cell At(const std::string& screen, int column, int row) {
    const auto i = static_cast<std::size_t>((row * kColumns + column) * 2);
    return {static_cast<std::uint8_t>(screen[i]), static_cast<std::uint8_t>(screen[i + 1])};
}

// The colours a half-block cell shows in its upper and lower halves.
std::pair<int, int> Halves(Cell c) {
    const int fg = c.attr & 0x0F;
    const int bg = c.attr >> 4;
    return c.ch == kUpperHalf ? std::pair{fg, bg} : std::pair{bg, fg};
}

// "column,row (1-based)" of each half block that shows a dark or medium shade's background colour
// in a half while such a shade of that pair stands beside it on the same row.
std::vector<std::string> BlobsBesideShades(const std::string& screen) {
    std::vector<std::string> blobs;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Cell c = At(screen, column, row);
            if (c.ch != kUpperHalf && c.ch != kLowerHalf) continue;
            const auto [top, bottom] = Halves(c);
            for (int side : {-1, 1}) {
                const int n = column + side;
                if (n < 0 || n >= kColumns) continue;
                const Cell shade = At(screen, n, row);
                const int shadeBg = shade.attr >> 4;
                // A shade over black is a texture on the ground (a drip), not a two-colour ramp.
                if ((shade.ch != kDarkShade && shade.ch != kMediumShade) || shadeBg == 0) continue;
                const int shadeFg = shade.attr & 0x0F;
                // The halves showing the shade's minority colour while the other half is
                // neither of the shade's colours: a lone patch of the dark colour.
                const bool topBlob = top == shadeBg && bottom != shadeFg && bottom != shadeBg;
                const bool bottomBlob = bottom == shadeBg && top != shadeFg && top != shadeBg;
                if (topBlob || bottomBlob) {
                    blobs.push_back(std::to_string(column + 1) + "," + std::to_string(row + 1));
                    break;
                }
            }
        }
    }
    return blobs;
}

class TextScreenShading : public testing::TestWithParam<const char*> {};

TEST_P(TextScreenShading, NoHalfBlockBesideAShadeShowsOnlyItsDarkerColour) {
    const std::string screen = ReadScreen(GetParam());
    const std::vector<std::string> blobs = BlobsBesideShades(screen);
    std::string where;
    for (const std::string& b : blobs) where += " " + b;
    EXPECT_TRUE(blobs.empty()) << GetParam() << ":" << where;
}

INSTANTIATE_TEST_SUITE_P(Screens, TextScreenShading,
                         testing::Values("loader/assets/bannera/textscreen.bin", "loader/assets/bannerb/textscreen.bin",
                                         "loader/assets/bannerc/textscreen.bin", "orderdesk/assets/intro.bin",
                                         "orderdesk/assets/menu_request.bin", "orderdesk/assets/menu_quit.bin",
                                         "orderdesk/assets/form.bin", "orderdesk/assets/exit.bin"));

}  // namespace
