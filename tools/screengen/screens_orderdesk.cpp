// orderdesk's five screens: title, the menu with either entry lit, the form ground and the exit.
#include <algorithm>
#include <utility>
#include <vector>

#include "block_font.h"
#include "cp437.h"
#include "half_blocks.h"
#include "logo_styles.h"
#include "menu_panel.h"
#include "ornaments.h"
#include "screens.h"

namespace screengen {

namespace {

using namespace cp437;

constexpr int kPictureColumns = 50;  // the night scene fills columns 1-50, a dark edge stands in 51

// A few stars, placed by a fixed pseudo-random walk so that every run draws the same sky.
void Stars(TextCanvas& s, int left, int right, int top, int bottom, unsigned seed) {
    constexpr std::uint8_t kStarChars[] = {kMiddleDot, kMiddleDot, kBullet, '.', '+', kMiddleDot};
    constexpr int kStarColours[] = {8, 7, 15, 8, 11, 7};
    constexpr unsigned kStarsInHundred = 6;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            seed = seed * 1103515245u + 12345u;
            const unsigned roll = (seed >> 16) % 100;
            if (roll >= kStarsInHundred || s.At(column, row).ch != ' ') continue;
            s.Put(column, row, kStarChars[roll], Attr(kStarColours[roll], Background(s.At(column, row).attr)));
        }
    }
}

// A full moon, white with grey craters and a grey rim to the lower right.
void Moon(PixelImage& image, int cx, int cy, int radius) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > radius * radius + 1) continue;
            const bool crater = (dx == 1 && dy == -1) || (dx == -2 && dy == 1) || (dx == 0 && dy == 2);
            image.Set(cx + dx, cy + dy, crater || dx + dy >= 4 ? 7 : 15);
        }
    }
}

constexpr int kWaterLine = 44;  // pixel row of the lake's far shore

// The ridges, pixel row of the skyline in each of the picture's 50 pixel columns, drawn by hand:
// the far range with its high peak on the left, a lower shoulder and a saddle that leaves the moon
// a clear sky, and the black hills of the near shore in front of it.
constexpr int kFarRange[kPictureColumns] = {40, 39, 37, 36, 35, 33, 32, 31, 30, 29, 30, 30, 32, 34, 33, 32, 33,
                                            35, 34, 33, 32, 31, 32, 34, 35, 37, 36, 35, 36, 38, 39, 38, 38, 39,
                                            40, 40, 39, 38, 38, 39, 40, 39, 38, 37, 36, 35, 34, 35, 37, 38};
constexpr int kNearShore[kPictureColumns] = {42, 41, 41, 40, 40, 41, 42, 42, 43, 43, 42, 41, 40, 39, 39, 40, 41,
                                             42, 43, 44, 44, 43, 43, 42, 42, 43, 44, 44, 44, 43, 42, 42, 41, 41,
                                             40, 41, 41, 42, 43, 43, 44, 44, 43, 42, 41, 40, 40, 41, 42, 42};
// How far each pixel row of the water shifts its reflection sideways: the ripples break it up.
constexpr int kWobble[] = {0, 1, -1, 2, 0, -2};

int SkylineAt(const int (&ridge)[kPictureColumns], int x) { return ridge[std::clamp(x, 0, kPictureColumns - 1)]; }

// The far range lit from the left: snow on the high tops, the slopes that face away from the
// light in dark grey, a grey crease under the lit tops.
int FarRangeColour(int x, int y) {
    const int top = SkylineAt(kFarRange, x);
    const bool facesAway = SkylineAt(kFarRange, x + 1) > top || (SkylineAt(kFarRange, x - 1) < top && x % 3 == 0);
    if (y < top + 2 && top < 35) return facesAway ? 7 : 15;
    if (y == top + 2 && top < 33 && !facesAway) return 7;
    return facesAway ? 8 : 7;
}

// The far range's faces deepen away from the skyline: the lit grey takes dark grey dots, lightly then
// half and half, and the face turned away goes over into the black of the near shore. Only cells whose neighbours
// on the row are whole cells are shaded, so the skyline's half blocks never stand beside a shade.
void ShadeRangeFaces(TextCanvas& s) {
    auto whole = [&](int c, int r) {
        if (c < 1 || c > kPictureColumns) return true;
        const std::uint8_t ch = s.At(c, r).ch;
        return ch == kFullBlock || ch == kLightShade || ch == kMediumShade || ch == kDarkShade;
    };
    std::vector<std::pair<std::pair<int, int>, Cell>> shaded;
    for (int r = 2; r <= kWaterLine / 2; ++r) {
        for (int c = 1; c <= kPictureColumns; ++c) {
            const Cell cell = s.At(c, r);
            const int colour = cell.attr & 0x0F;
            if (cell.ch != kFullBlock || (colour != 7 && colour != 8) || !whole(c - 1, r) || !whole(c + 1, r)) continue;
            int depth = 0;
            while (r - depth > 1 && s.At(c, r - depth - 1).ch == kFullBlock &&
                   (s.At(c, r - depth - 1).attr & 0x0F) == colour)
                ++depth;
            if (depth == 0) continue;
            if (colour == 7) shaded.push_back({{c, r}, Cell{depth == 1 ? kLightShade : kMediumShade, Attr(8, 7)}});
            else shaded.push_back({{c, r}, Cell{depth == 1 ? kDarkShade : kMediumShade, Attr(8, 0)}});
        }
    }
    // In the water the range's reflection is broken by the surface: its whole cells show the lake
    // between dark grey dots, thinner the nearer they lie.
    for (int r = kWaterLine / 2 + 1; r <= kRows; ++r) {
        for (int c = 1; c <= kPictureColumns; ++c) {
            const Cell cell = s.At(c, r);
            if (cell.ch != kFullBlock || (cell.attr & 0x0F) != 8 || !whole(c - 1, r) || !whole(c + 1, r)) continue;
            shaded.push_back({{c, r}, Cell{r == kRows ? kMediumShade : kDarkShade, Attr(8, 1)}});
        }
    }
    for (const auto& [at, cell] : shaded) s.At(at.first, at.second) = cell;
}

// Night over a mountain lake: the sky shades into blue towards the peaks, a moon over the saddle,
// the near shore black, and in the water the hills' and the moon's reflections broken by ripples.
void NightScene(TextCanvas& s) {
    constexpr int kSkyShadeRow = 11;  // first of the three rows that shade black into blue
    constexpr int kMoonX = 39;        // pixel column of the moon's centre, over the saddle
    for (int row = 1; row <= kRows; ++row)
        s.Fill(1, row, kPictureColumns, 1, ' ', Attr(7, row >= kSkyShadeRow + 3 ? 1 : 0));
    const std::uint8_t shades[] = {kLightShade, kMediumShade, kDarkShade};
    for (int i = 0; i < 3; ++i) s.Fill(1, kSkyShadeRow + i, kPictureColumns, 1, shades[i], Attr(1, 0));
    Stars(s, 1, kPictureColumns, 1, kSkyShadeRow + 1, 7u);

    PixelImage land(kPictureColumns, 2 * kRows);
    Moon(land, kMoonX, 29, 3);
    for (int x = 0; x < kPictureColumns; ++x) {
        for (int y = kFarRange[x]; y < kWaterLine; ++y) land.Set(x, y, FarRangeColour(x, y));
        for (int y = kNearShore[x]; y < kWaterLine; ++y) land.Set(x, y, 0);
    }
    // The reflection: each water row mirrors the shore above it, squeezed and shifted by its ripple.
    for (int k = 0; k < 2 * kRows - kWaterLine; ++k) {
        const int mirrored = kWaterLine - 1 - 2 * k;
        for (int x = 0; x < kPictureColumns; ++x) {
            const int from = x + kWobble[k];
            if (mirrored >= SkylineAt(kNearShore, from)) land.Set(x, kWaterLine + k, 0);
            else if (mirrored >= SkylineAt(kFarRange, from) && (x + k) % 5 != 0) land.Set(x, kWaterLine + k, 8);
        }
    }
    land.Draw(s, 1, 1);
    ShadeRangeFaces(s);
    // Ripples on the open water, placed by hand, and under the moon a broken path of its light.
    struct Ripple {
        int row;
        int column;
        int length;
        std::uint8_t ch;
        int colour;
    };
    constexpr int kMoonColumn = 1 + kMoonX;
    const Ripple ripples[] = {
        {23, 6, 1, kMiddleDot, 9},       {24, 13, 2, kSingleHorizontal, 9}, {24, 30, 1, kMiddleDot, 9},
        {25, 3, 3, kSingleHorizontal, 9}, {25, 22, 2, kSingleHorizontal, 9}, {25, 46, 2, kSingleHorizontal, 9},
        {23, kMoonColumn - 1, 2, kSingleHorizontal, 15}, {24, kMoonColumn - 2, 1, kMiddleDot, 7},
        {24, kMoonColumn, 2, kSingleHorizontal, 15}, {25, kMoonColumn - 1, 1, kSingleHorizontal, 7},
        {25, kMoonColumn + 2, 1, kMiddleDot, 7},
    };
    for (const Ripple& r : ripples)
        for (int column = r.column; column < r.column + r.length; ++column)
            if (s.At(column, r.row).ch == ' ') s.Put(column, r.row, r.ch, Attr(r.colour, 1));
    s.Fill(kPictureColumns + 1, 1, 1, kRows, kLeftHalf, Attr(8, 0));
}

// The panel of the menu and the form: light grey, lit from the top left (white frame there,
// dark grey to the right and below), the title row, two rules and the two entries between them.
void Panel(TextCanvas& s) {
    using namespace panel;
    const int frameLeft = kLeft - 1;
    const int frameRight = kRight + 1;
    const int frameTop = kTitleRow - 1;
    const int frameBottom = kVersionRow + 1;
    s.Box(frameLeft, frameTop, frameRight - frameLeft + 1, frameBottom - frameTop + 1, Frame::kDouble, Attr(15, 7));
    s.Paint(frameRight, frameTop + 1, 1, frameBottom - frameTop, Attr(8, 7));
    s.Paint(frameLeft + 1, frameBottom, frameRight - frameLeft, 1, Attr(8, 7));
    s.Fill(kLeft, kTitleRow, kWidth, frameBottom - kTitleRow, ' ', kPlainBar);
    for (int row : {kUpperRuleRow, kLowerRuleRow}) {
        s.Fill(kLeft, row, kWidth, 1, kSingleHorizontal, Attr(8, 7));
        s.Put(frameLeft, row, kDoubleLeftTee, Attr(15, 7));
        s.Put(frameRight, row, kDoubleRightTee, Attr(8, 7));
    }
    s.Text(kTitleColumn, kTitleRow, "TVX Art Requester ", kPlainBar);
    s.Text(kCaptionColumn, kRequestRow, "Request Artwork", kPlainBar);
    s.Text(kCaptionColumn, kQuitRow, "Quit", kPlainBar);
    s.Text(kRight - 4, kVersionRow, "v1.0", Attr(8, 7));
}

// The menu with neither entry lit.
TextCanvas MenuBase() {
    TextCanvas s(Attr(7, 0));
    NightScene(s);
    DrawLogo(s, 3, 2, SetInLetters("TVX", Lettering::kTall, 2), TallGroupGold());
    Panel(s);
    Stars(s, kPictureColumns + 3, kColumns, 1, panel::kTitleRow - 3, 11u);
    s.Text(56, 24, "(c) 1994 thornvex inc.", Attr(8));
    return s;
}

void LightBar(TextCanvas& s, int row) { s.Paint(panel::kLeft, row, panel::kWidth, 1, panel::kLitBar); }

}  // namespace

TextCanvas IntroScreen() {
    TextCanvas s(Attr(7, 0));
    DrawLogoCentred(s, 2, SetInLetters("TVX", Lettering::kTall, 2), TallGroupGold());
    s.TextCentred(13, Spaced("ART REQUESTER"), Attr(15));
    return s;
}

TextCanvas MenuRequestScreen() {
    TextCanvas s = MenuBase();
    LightBar(s, panel::kRequestRow);
    return s;
}

TextCanvas MenuQuitScreen() {
    TextCanvas s = MenuBase();
    LightBar(s, panel::kQuitRow);
    return s;
}

// The menu's picture and panel with the title and both entries wiped to plain light grey,
// the ground for the prompts and the fields.
TextCanvas FormScreen() {
    TextCanvas s = MenuBase();
    for (int row : {panel::kTitleRow, panel::kRequestRow, panel::kQuitRow})
        s.Fill(panel::kLeft, row, panel::kWidth, 1, ' ', panel::kPlainBar);
    return s;
}

TextCanvas ExitScreen() {
    TextCanvas s(Attr(7, 0));
    DrawLogoCentred(s, 2, SetInLetters("THORNVEX", Lettering::kBold, 2), BoldGroupGold());
    const std::string name = Spaced("THORNVEX INCORPORATED");
    s.TextCentred(10, name, Attr(15));
    const int ruleWidth = static_cast<int>(name.size()) + 8;
    RampedRule(s, 1 + (kColumns - ruleWidth) / 2, 11, ruleWidth, kDoubleHorizontal, {8, 4, 6, 14});
    // Where to call, how to log on, where the file goes; the facts stand out.
    SpansCentred(s, 14, {{"Upload your request file to ", 7}, {"The Verdant Abyss", 15}, {", ", 7},
                         {"(313) 555-0142", 14}, {".", 7}});
    SpansCentred(s, 16, {{"Log on as a new user and give ", 7}, {"ARTREQ", 14}, {" as your account name,", 7}});
    SpansCentred(s, 18, {{"then upload the file into the ", 7}, {"\"TVX Requests\"", 15}, {" file area.", 7}});
    s.Text(64, 23, "coded by Vektor", Attr(8));
    return s;
}

}  // namespace screengen
