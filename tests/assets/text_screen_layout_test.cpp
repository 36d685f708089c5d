// The committed text screens as a viewer sees them: logos tall enough to carry the screen, the
// loaders' screens filled rather than mostly empty ground, and on orderdesk's menu a moon that
// stands in open sky instead of resting on the mountains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
    std::uint8_t ch;
    std::uint8_t attr;
};

using Screen = std::vector<Cell>;

Screen ReadScreen(const std::string& path) {
    std::ifstream in(std::string(REPO_ROOT) + "/" + path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < kColumns * kRows * 2) throw std::runtime_error("short screen " + path);
    Screen screen;
    for (int i = 0; i < kColumns * kRows; ++i)
        screen.push_back({static_cast<std::uint8_t>(bytes[2 * i]), static_cast<std::uint8_t>(bytes[2 * i + 1])});
    return screen;
}

// Columns and rows counted from 1.
const Cell& At(const Screen& s, int column, int row) { return s[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }

int Foreground(const Cell& c) { return c.attr & 0x0F; }
int Background(const Cell& c) { return (c.attr >> 4) & 7; }

bool IsBlank(const Cell& c) { return (c.ch == ' ' || c.ch == 0 || c.ch == 0xFF) && Background(c) == 0; }

bool IsBlockOrShade(const Cell& c) { return (c.ch >= 0xB0 && c.ch <= 0xB2) || (c.ch >= 0xDB && c.ch <= 0xDF); }

// A row belongs to a logo when at least 20 of its cells are blocks or shades in a colour other
// than the dark grey of shadows.
bool IsLogoRow(const Screen& s, int row) {
    int cells = 0;
    for (int c = 1; c <= kColumns; ++c) cells += IsBlockOrShade(At(s, c, row)) && Foreground(At(s, c, row)) != 8;
    return cells >= 20;
}

// The height of the first run of logo rows from the top that is more than a rule or two.
int LogoHeight(const Screen& s) {
    int run = 0;
    for (int row = 1; row <= kRows; ++row) {
        if (IsLogoRow(s, row)) {
            ++run;
        } else if (run >= 4) {
            return run;
        } else {
            run = 0;
        }
    }
    return run;
}

class LogoScreens : public testing::TestWithParam<const char*> {};

TEST_P(LogoScreens, TheLogoStandsAtLeastSixRowsTall) {
    const Screen screen = ReadScreen(GetParam());
    EXPECT_GE(LogoHeight(screen), 6) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Screens, LogoScreens,
                         testing::Values("loader/assets/bannera/textscreen.bin", "loader/assets/bannerb/textscreen.bin",
                                         "loader/assets/bannerc/textscreen.bin", "orderdesk/assets/intro.bin",
                                         "orderdesk/assets/menu_request.bin", "orderdesk/assets/exit.bin"));

class LoaderScreenFill : public testing::TestWithParam<const char*> {};

TEST_P(LoaderScreenFill, AtMostHalfTheScreenIsBlankGround) {
    const Screen screen = ReadScreen(GetParam());
    const auto blank = std::count_if(screen.begin(), screen.end(), IsBlank);
    EXPECT_LE(blank, kColumns * kRows / 2) << GetParam() << ": " << blank << " of 2000 cells are blank";
}

INSTANTIATE_TEST_SUITE_P(Editions, LoaderScreenFill,
                         testing::Values("loader/assets/bannera/textscreen.bin", "loader/assets/bannerb/textscreen.bin",
                                         "loader/assets/bannerc/textscreen.bin"));

// The menu's night scene, columns 1-50, as pixels: two per cell, the upper and the lower half.
// Characters other than blocks (stars, ripples, shades) count as their cell's ground.
constexpr int kSceneColumns = 50;
constexpr int kScenePixelRows = 2 * kRows;

std::vector<std::vector<int>> ScenePixels(const Screen& s) {
    std::vector<std::vector<int>> pixels(kScenePixelRows, std::vector<int>(kSceneColumns));
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kSceneColumns; ++column) {
            const Cell& c = At(s, column, row);
            const int fg = Foreground(c);
            const int bg = Background(c);
            const auto [top, bottom] = c.ch == 0xDB   ? std::pair{fg, fg}
                                       : c.ch == 0xDF ? std::pair{fg, bg}
                                       : c.ch == 0xDC ? std::pair{bg, fg}
                                                      : std::pair{bg, bg};
            pixels[static_cast<std::size_t>(2 * row - 2)][static_cast<std::size_t>(column - 1)] = top;
            pixels[static_cast<std::size_t>(2 * row - 1)][static_cast<std::size_t>(column - 1)] = bottom;
        }
    }
    return pixels;
}

bool IsLit(int colour) { return colour == 7 || colour == 8 || colour == 15; }

struct Shape {
    std::vector<std::pair<int, int>> pixels;  // (x, y)
    int bottom = -1;
    bool hasWhite = false;
};

// The grey and white shapes of the scene below pixel row `fromY` (under the logo), 8-connected.
std::vector<Shape> LitShapes(const std::vector<std::vector<int>>& pixels, int fromY) {
    std::vector<std::vector<bool>> seen(kScenePixelRows, std::vector<bool>(kSceneColumns, false));
    std::vector<Shape> shapes;
    auto lit = [&](int x, int y) {
        return x >= 0 && x < kSceneColumns && y >= fromY && y < kScenePixelRows &&
               IsLit(pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    };
    for (int y = fromY; y < kScenePixelRows; ++y) {
        for (int x = 0; x < kSceneColumns; ++x) {
            if (!lit(x, y) || seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) continue;
            Shape shape;
            std::vector<std::pair<int, int>> todo = {{x, y}};
            seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                shape.pixels.push_back({px, py});
                shape.bottom = std::max(shape.bottom, py);
                shape.hasWhite |= pixels[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] == 15;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (!lit(nx, ny) || seen[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)]) continue;
                        seen[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] = true;
                        todo.push_back({nx, ny});
                    }
                }
            }
            shapes.push_back(std::move(shape));
        }
    }
    return shapes;
}

TEST(MenuNightScene, TheMoonStandsInOpenSkyClearOfThePeaks) {
    constexpr int kUnderTheLogo = 20;  // pixel row: the logo and its shadow end on text row 10
    constexpr int kWaterLine = 44;     // pixel row
    const Screen screen = ReadScreen("orderdesk/assets/menu_request.bin");
    const std::vector<Shape> shapes = LitShapes(ScenePixels(screen), kUnderTheLogo);

    // The mountains reach down to the water; the moon is a separate white shape above them.
    std::optional<Shape> moon;
    std::vector<std::pair<int, int>> mountains;
    for (const Shape& shape : shapes) {
        if (shape.bottom >= kWaterLine - 4) mountains.insert(mountains.end(), shape.pixels.begin(), shape.pixels.end());
        else if (shape.hasWhite && shape.pixels.size() >= 12 && (!moon || shape.pixels.size() > moon->pixels.size()))
            moon = shape;
    }
    ASSERT_FALSE(mountains.empty()) << "no mountains reaching the water";
    ASSERT_TRUE(moon.has_value()) << "no moon apart from the mountains";

    // Between the moon and any peak below or beside it, at least two pixels of sky.
    int gap = kScenePixelRows;
    for (const auto& [mx, my] : moon->pixels)
        for (const auto& [x, y] : mountains) gap = std::min(gap, std::max(std::abs(mx - x), std::abs(my - y)) - 1);
    EXPECT_GE(gap, 2) << "the moon comes within " << gap << " pixels of the mountains";
}

// One line of logo lettering on a committed screen: the cells it covers, shadow included, with
// its six rows of letters from `top`; how many letters it holds and how many closed counters
// (the holes of A, B, D, O, P, R) they have; the shadow's full cell where it has its own.
struct LogoLine {
    const char* path;
    int left;
    int right;
    int top;
    int letters;
    int counters;
    Cell shadowFill = {0, 0};
};

constexpr int kLetterRows = 6;

void PrintTo(const LogoLine& line, std::ostream* os) { *os << line.path << " row " << line.top; }

// The colour of a pixel of the screen (pixel rows counted from 0): half blocks show their two
// colours, text and shades read as their foreground (or their ground when that is black).
int PixelColour(const Screen& s, int column, int pixelRow) {
    const Cell& c = At(s, column, pixelRow / 2 + 1);
    const bool top = pixelRow % 2 == 0;
    if (c.ch == 0xDF) return top ? Foreground(c) : Background(c);
    if (c.ch == 0xDC) return top ? Background(c) : Foreground(c);
    if (c.ch == 0xDB) return Foreground(c);
    if (c.ch == ' ' || c.ch == 0 || c.ch == 0xFF) return Background(c);
    return Foreground(c) != 0 ? Foreground(c) : Background(c);
}

bool IsShadow(const Screen& s, const LogoLine& line, int column, int pixelRow) {
    const Cell& c = At(s, column, pixelRow / 2 + 1);
    if (line.shadowFill.ch != 0 && c.ch == line.shadowFill.ch && c.attr == line.shadowFill.attr) return true;
    return PixelColour(s, column, pixelRow) == 8;
}

// The counters of the lettering: black pixels of the letters' rows that the letters and their
// shadow close in on every side, 4-connected; each as its width and height and whether it
// holds a two-by-two square of black.
struct Hole {
    int width;
    int height;
    bool twoByTwo;
};

std::vector<Hole> Holes(const Screen& s, const LogoLine& line) {
    const int y0 = 2 * (line.top - 1);
    const int y1 = y0 + 2 * kLetterRows - 1;
    auto black = [&](int c, int y) {
        return c >= line.left && c <= line.right && y >= y0 && y <= y1 && PixelColour(s, c, y) == 0;
    };
    std::vector<std::vector<bool>> seen(2 * kRows, std::vector<bool>(kColumns + 1, false));
    std::vector<Hole> holes;
    for (int y = y0; y <= y1; ++y) {
        for (int c = line.left; c <= line.right; ++c) {
            if (!black(c, y) || seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(c)]) continue;
            std::vector<std::pair<int, int>> todo = {{c, y}}, pixels;
            seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(c)] = true;
            bool open = false;
            while (!todo.empty()) {
                const auto [pc, py] = todo.back();
                todo.pop_back();
                pixels.push_back({pc, py});
                open |= pc == line.left || pc == line.right || py == y0 || py == y1;
                for (const auto& [dc, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nc = pc + dc, ny = py + dy;
                    if (!black(nc, ny) || seen[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nc)]) continue;
                    seen[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nc)] = true;
                    todo.push_back({nc, ny});
                }
            }
            // A lone pixel is the notch where a bar meets a bowl (B, R) under the shadow, not a counter.
            if (open || pixels.size() < 2) continue;
            int minC = kColumns, maxC = 0, minY = 2 * kRows, maxY = 0;
            for (const auto& [pc, py] : pixels) {
                minC = std::min(minC, pc), maxC = std::max(maxC, pc);
                minY = std::min(minY, py), maxY = std::max(maxY, py);
            }
            bool square = false;
            for (const auto& [pc, py] : pixels)
                square |= black(pc + 1, py) && black(pc, py + 1) && black(pc + 1, py + 1);
            holes.push_back({maxC - minC + 1, maxY - minY + 1, square});
        }
    }
    return holes;
}

class LogoLettering : public testing::TestWithParam<LogoLine> {};

TEST_P(LogoLettering, EveryCounterStaysOpenAtLeastTwoPixelsEachWay) {
    const LogoLine& line = GetParam();
    const std::vector<Hole> holes = Holes(ReadScreen(line.path), line);
    EXPECT_EQ(static_cast<int>(holes.size()), line.counters) << "closed counters found";
    for (const Hole& hole : holes)
        EXPECT_TRUE(hole.twoByTwo) << "a counter " << hole.width << "x" << hole.height
                                   << " pixels, no 2x2 open inside";
}

// Between two letters runs at least one pixel column that only the shadow, if anything, covers.
TEST_P(LogoLettering, LettersStandApart) {
    const LogoLine& line = GetParam();
    const Screen screen = ReadScreen(line.path);
    int runs = 0;
    bool inLetter = false;
    for (int c = line.left; c <= line.right; ++c) {
        bool ink = false;
        for (int y = 2 * (line.top - 1); y < 2 * (line.top - 1 + kLetterRows); ++y)
            ink |= PixelColour(screen, c, y) != 0 && !IsShadow(screen, line, c, y);
        runs += ink && !inLetter;
        inLetter = ink;
    }
    EXPECT_EQ(runs, line.letters) << "letters touching (fewer runs of lettering than letters)";
}

// Over a logo's second line, the text row above it is clear: the first line's shadow and drips
// end before it.
TEST(LogoSecondLines, StandClearOfTheFirstLinesShadowAndDrips) {
    for (const LogoLine& second : {LogoLine{"loader/assets/bannerb/textscreen.bin", 33, 77, 10, 5, 3},
                                   LogoLine{"loader/assets/bannerc/textscreen.bin", 38, 78, 12, 5, 2}}) {
        const Screen screen = ReadScreen(second.path);
        for (int c = second.left; c <= second.right; ++c)
            EXPECT_TRUE(IsBlank(At(screen, c, second.top - 1)))
                << second.path << " column " << c << " row " << second.top - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LogoLettering,
    testing::Values(LogoLine{"loader/assets/bannera/textscreen.bin", 4, 77, 2, 8, 2},
                    LogoLine{"orderdesk/assets/exit.bin", 4, 77, 2, 8, 2},
                    LogoLine{"loader/assets/bannerb/textscreen.bin", 3, 66, 2, 7, 3},
                    LogoLine{"loader/assets/bannerb/textscreen.bin", 33, 77, 10, 5, 3},
                    LogoLine{"loader/assets/bannerc/textscreen.bin", 3, 57, 4, 7, 2, {0xB0, 0x19}},
                    LogoLine{"loader/assets/bannerc/textscreen.bin", 38, 78, 12, 5, 2, {0xB0, 0x19}}));

}  // namespace
