// orderdesk's five screens: title, the menu with either entry lit, the form ground and the exit.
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

struct RidgePoint {
    int x;
    int y;  // pixel row of the ridge line
};

// Pixel row of the ridge through `points` at column x, straight between the points.
int RidgeAt(const std::vector<RidgePoint>& points, int x) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const RidgePoint& a = points[i - 1];
        const RidgePoint& b = points[i];
        if (x <= b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return points.back().y;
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

// Night over a mountain lake: the sky shades into blue towards the peaks, a moon over them,
// snow on the far range, the near ridge black with its reflection in the striped water.
void NightScene(TextCanvas& s) {
    constexpr int kSkyShadeRow = 11;  // first of the three rows that shade black into blue
    constexpr int kWaterLine = 44;    // pixel row
    constexpr int kMoonX = 38;        // pixel column of the moon's centre
    for (int row = 1; row <= kRows; ++row)
        s.Fill(1, row, kPictureColumns, 1, ' ', Attr(7, row >= kSkyShadeRow + 3 ? 1 : 0));
    const std::uint8_t shades[] = {kLightShade, kMediumShade, kDarkShade};
    for (int i = 0; i < 3; ++i) s.Fill(1, kSkyShadeRow + i, kPictureColumns, 1, shades[i], Attr(1, 0));
    Stars(s, 1, kPictureColumns, 1, kSkyShadeRow + 1, 7u);

    PixelImage land(kPictureColumns, 2 * kRows);
    Moon(land, kMoonX, 25, 3);  // high in the blue, well clear of the peaks below
    const std::vector<RidgePoint> far = {{0, 40},  {4, 36},  {8, 33},  {11, 35}, {14, 34}, {19, 38}, {24, 35},
                                         {29, 31}, {33, 35}, {37, 37}, {42, 34}, {46, 37}, {49, 36}};
    const std::vector<RidgePoint> near = {{0, 41},  {5, 43},  {10, 40}, {15, 42}, {22, 44},
                                          {27, 41}, {33, 43}, {39, 40}, {44, 42}, {49, 41}};
    for (int x = 0; x < kPictureColumns; ++x) {
        const int top = RidgeAt(far, x);
        const bool snowCapped = top < 37;
        for (int y = top; y < kWaterLine; ++y) land.Set(x, y, snowCapped && y < top + 2 ? 15 : (y < top + 3 ? 7 : 8));
        const int ridge = RidgeAt(near, x);
        const int reflection = (kWaterLine - ridge) / 2;
        for (int y = ridge; y < kWaterLine + reflection; ++y) land.Set(x, y, 0);
    }
    land.Draw(s, 1, 1);
    // Ripples on the lake, placed by hand: sparse and uneven, longer towards the shore, and under the
    // moon a broken path of its light, brightest nearest the far shore.
    struct Ripple {
        int row;
        int column;
        int length;
        std::uint8_t ch;
        int colour;
    };
    constexpr int kMoonColumn = 1 + kMoonX;
    const Ripple ripples[] = {
        {23, 4, 1, kSingleHorizontal, 9},  {23, 12, 2, kSingleHorizontal, 9}, {23, 25, 1, kMiddleDot, 9},
        {23, 47, 2, kSingleHorizontal, 9}, {24, 7, 3, kSingleHorizontal, 9},  {24, 19, 1, kSingleHorizontal, 9},
        {24, 29, 2, kSingleHorizontal, 9}, {25, 2, 2, kSingleHorizontal, 9},  {25, 15, 4, kSingleHorizontal, 9},
        {25, 32, 1, kSingleHorizontal, 9}, {25, 45, 3, kSingleHorizontal, 9},
        {23, kMoonColumn - 1, 3, kSingleHorizontal, 15}, {24, kMoonColumn - 2, 2, kSingleHorizontal, 7},
        {24, kMoonColumn + 1, 1, kSingleHorizontal, 15}, {25, kMoonColumn - 1, 1, kMiddleDot, 7},
        {25, kMoonColumn + 1, 2, kSingleHorizontal, 7},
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
    DrawLogoCentred(s, 2, SetInLetters("THORNVEX", Lettering::kStandard, 2), GroupGold());
    const std::string name = Spaced("THORNVEX INCORPORATED");
    s.TextCentred(8, name, Attr(15));
    const int ruleWidth = static_cast<int>(name.size()) + 8;
    RampedRule(s, 1 + (kColumns - ruleWidth) / 2, 9, ruleWidth, kDoubleHorizontal, {8, 4, 6, 14});
    // Where to call, how to log on, where the file goes; the facts stand out.
    SpansCentred(s, 12, {{"Upload your request file to ", 7}, {"The Verdant Abyss", 15}, {", ", 7},
                         {"(313) 555-0142", 14}, {".", 7}});
    SpansCentred(s, 14, {{"Log on as a new user and give ", 7}, {"ARTREQ", 14}, {" as your account name,", 7}});
    SpansCentred(s, 16, {{"then upload the file into the ", 7}, {"\"TVX Requests\"", 15}, {" file area.", 7}});
    s.Text(64, 23, "coded by Vektor", Attr(8));
    return s;
}

}  // namespace screengen
