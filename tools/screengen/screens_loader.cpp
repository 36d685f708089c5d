// The loaders' text screens: the group's own advert and the two boards'.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "block_font.h"
#include "cp437.h"
#include "half_blocks.h"
#include "logo_styles.h"
#include "ornaments.h"
#include "screens.h"

namespace screengen {

namespace {

using namespace cp437;

// "sysop .... Mossback" with middle dots: the value starts `width` columns after the label.
void Detail(TextCanvas& s, int column, int row, std::string_view label, std::string_view value, int width,
            int labelColour, int valueColour) {
    s.Text(column, row, label, Attr(labelColour));
    const int dots = width - static_cast<int>(label.size()) - 2;
    s.Fill(column + static_cast<int>(label.size()) + 1, row, dots, 1, kMiddleDot, Attr(8));
    s.Text(column + width, row, value, Attr(valueColour));
}

// A drip hanging under pixel column `x` of the letters, `length` cells long.
struct Hanging {
    int x;
    int length;
};

// Drips (or icicles) hang from the feet of chosen strokes, starting in the shadow's row; a
// drip placed where no stroke ends is a slip in the layout, so it stops the generator.
void DripsUnder(TextCanvas& s, int column, int row, const LetterMask& mask, const std::vector<Hanging>& drips,
                const std::vector<int>& colours) {
    const int foot = mask.Height() - 1;
    for (const Hanging& drip : drips) {
        if (!mask.At(drip.x, foot)) {
            std::fprintf(stderr, "screengen: no stroke ends above the drip at pixel column %d\n", drip.x);
            std::exit(1);
        }
        Drip(s, column + drip.x, row + mask.Height() / 2, drip.length, colours);
    }
}

// A closing line of upper half blocks, its two end cells on each side dimmed to dark grey.
void HalfBlockLine(TextCanvas& s, int column, int row, int width, int colour) {
    s.Fill(column, row, width, 1, kUpperHalf, Attr(8));
    s.Fill(column + 2, row, width - 4, 1, kUpperHalf, Attr(colour));
}

void Bullet(TextCanvas& s, int column, int row, std::string_view text) {
    s.Put(column, row, kSmallSquare, Attr(6));
    s.Text(column + 2, row, text, Attr(14));
}

// A snow-capped peak with a lower one behind it: the lit face left of the ridge in white and
// light cyan, the face in shadow in grey, cyan and blue, blue ice along the foot.
void GlacierPeaks(TextCanvas& s, int column, int row) {
    constexpr int kWidth = 34;
    constexpr int kHeight = 14;
    PixelImage peaks(kWidth, kHeight);
    auto peak = [&](int summitX, int summitY, int lit, int litSnow, int shaded, int shadedSnow) {
        for (int x = 0; x < kWidth; ++x) {
            const int top = summitY + (x < summitX ? (summitX - x) * 2 / 3 : (x - summitX) * 3 / 4);
            for (int y = top; y < kHeight; ++y) {
                const bool inShadow = x > summitX + (y - summitY) / 3;
                const bool snow = y < summitY + 4 - (x % 5 == 2 ? 1 : 0);
                peaks.Set(x, y, inShadow ? (snow ? shadedSnow : shaded) : (snow ? litSnow : lit));
            }
        }
    };
    peak(24, 3, 3, 11, 1, 3);
    peak(12, 0, 11, 15, 3, 7);
    for (int x = 0; x < kWidth; ++x) peaks.Set(x, kHeight - 1, 1);
    peaks.Draw(s, column, row);

    // Inside the faces the ice is modelled with shades: each solid cell goes over into the next darker
    // colour of its face the further down it lies, solid near the summits, then dark, medium and light
    // shade towards the foot. The outline keeps its half blocks, which show the face's own colour, the
    // shade's foreground.
    // The snow stays solid white; a shade's ground is one of the eight dark colours.
    auto darker = [](int colour) { return colour == 11 ? 3 : colour == 7 ? 3 : colour == 3 ? 1 : -1; };
    auto solid = [&](int c, int r) { return s.At(c, r).ch == kFullBlock; };
    std::vector<std::pair<std::pair<int, int>, Cell>> shaded;
    for (int r = row; r < row + kHeight / 2 - 1; ++r) {
        for (int c = column; c < column + kWidth; ++c) {
            if (!solid(c, r)) continue;
            const int colour = s.At(c, r).attr & 0x0F;
            const int under = darker(colour);
            // How far down its face the cell lies: rows of the same colour above it.
            int depth = 0;
            while (r - depth - 1 >= row && solid(c, r - depth - 1) && (s.At(c, r - depth - 1).attr & 0x0F) == colour) ++depth;
            if (under < 0 || depth == 0) continue;
            const std::uint8_t shade = depth == 1 ? kDarkShade : depth == 2 ? kMediumShade : kLightShade;
            shaded.push_back({{c, r}, Cell{shade, Attr(colour, under)}});
        }
    }
    for (const auto& [at, cell] : shaded) s.At(at.first, at.second) = cell;
}

// A frame of half blocks: a lower-half line along the top, an upper-half line along the bottom
// and half-width sides, so the frame hugs what it holds.
void HalfBlockFrame(TextCanvas& s, int column, int row, int width, int height, int colour) {
    const int right = column + width - 1;
    const int bottom = row + height - 1;
    s.Fill(column, row, width, 1, kLowerHalf, Attr(colour));
    s.Fill(column, bottom, width, 1, kUpperHalf, Attr(colour));
    s.Fill(column, row + 1, 1, height - 2, kRightHalf, Attr(colour));
    s.Fill(right, row + 1, 1, height - 2, kLeftHalf, Attr(colour));
}

// A column of shades falling from solid at the top into the ground at the foot.
void ShadeColumn(TextCanvas& s, int column, int row, int height, int colour) {
    constexpr std::uint8_t kShades[] = {kFullBlock, kDarkShade, kMediumShade, kLightShade};
    for (int i = 0; i < height; ++i) s.Put(column, row + i, kShades[i * 4 / height], Attr(colour));
}

// Snow lying on the top edge of the screen, with icicles hanging from it: `x` is the column.
void SnowLine(TextCanvas& s, int row, const std::vector<Hanging>& icicles) {
    constexpr int kDrift[] = {15, 15, 11, 15, 7, 15, 11, 11, 15, 7};
    for (int c = 1; c <= kColumns; ++c) s.Put(c, row, kFullBlock, Attr(kDrift[(c * 7) % 10]));
    for (const Hanging& icicle : icicles) Drip(s, icicle.x, row + 1, icicle.length, {11, 3, 1});
}

}  // namespace

// The group's own recruitment ad: the gold lettering, what the group wants from whom, and where to apply.
TextCanvas BannerAScreen() {
    TextCanvas s(Attr(7, 0));
    // The top rule keeps to the upper half of its row, a pixel clear of the lettering.
    RampedRule(s, 1, 1, kColumns, kUpperHalf, {8, 4, 6, 14});
    const LogoStyle gold = BoldGroupGold();
    const LetterMask logo = SetInLetters("THORNVEX", Lettering::kBold, 2);
    const int logoLeft = 1 + (kColumns - LogoColumns(logo, gold)) / 2;
    const int logoRight = logoLeft + LogoColumns(logo, gold) - 1;
    DrawLogo(s, logoLeft, 2, logo, gold);
    const std::string incorporated = Spaced("incorporated");
    const int incorporatedLeft = logoRight - static_cast<int>(incorporated.size());
    s.Text(incorporatedLeft, 9, incorporated, Attr(6));
    s.Put(incorporatedLeft, 9, 'i', Attr(14));
    s.Text(logoLeft + 1, 9, "est.", Attr(8));
    s.Text(logoLeft + 6, 9, "1992", Attr(7));

    TitledRule(s, 2, 79, 10, "ansi \xF9 rip \xF9 vga", 6, 15, 8);

    // The two halves of the ad, each framed in brown half blocks with a gold bar on top.
    HalfBlockFrame(s, 3, 11, 36, 10, 6);
    s.Fill(4, 12, 34, 1, ' ', Attr(15, 6));
    s.Text(6, 12, "now recruiting", Attr(15, 6));
    ShadeFade(s, 35, 12, 3, 14);
    Bullet(s, 7, 14, "ansi artists");
    Bullet(s, 7, 15, "rip artists");
    Bullet(s, 7, 16, "vga artists");
    s.Text(7, 18, "send a sample, get a reply.", Attr(7));

    HalfBlockFrame(s, 43, 11, 36, 10, 6);
    s.Fill(44, 12, 34, 1, ' ', Attr(15, 6));
    s.Text(46, 12, "contact", Attr(15, 6));
    ShadeFade(s, 75, 12, 3, 14);
    s.Text(47, 14, "The Verdant Abyss", Attr(15));
    s.Text(47, 15, "tvx world hq", Attr(6));
    Detail(s, 47, 17, "call", "(313) 555-0142", 9, 6, 14);
    Detail(s, 47, 18, "apply", "new user", 9, 6, 7);

    // Between the halves a gold pillar fading into the ground.
    for (int c : {40, 41}) ShadeColumn(s, c, 11, 10, c == 40 ? 14 : 6);

    TitledRule(s, 2, 79, 21, "", 6, 15, 8);
    s.TextCentred(22, "ANSi / RIP / VGA art group  \xFA  est. 1992  \xFA  now recruiting artists", Attr(7));
    s.Text(76, 24, "kln!", Attr(8));
    RampedRule(s, 1, 25, kColumns, kUpperHalf, {8, 4, 6, 14});
    return s;
}

// The headquarters board: its name in slime-green letters dripping into the dark, the board's details in a node panel.
TextCanvas BannerBScreen() {
    TextCanvas s(Attr(7, 0));
    const LogoStyle green = BoldVerdantGreen();
    const LetterMask verdant = SetInLetters("VERDANT", Lettering::kBold, 2);
    const LetterMask abyss = SetInLetters("ABYSS", Lettering::kBold, 2);
    s.Text(3, 1, Spaced("the"), Attr(2));
    // The second line stands a row below the first's shadow, to the right of its drips.
    DrawLogo(s, 3, 2, verdant, green);
    DrawLogo(s, 33, 10, abyss, green);
    DripsUnder(s, 3, 2, verdant, {{4, 2}, {11, 1}, {23, 3}, {28, 2}, {58, 1}}, {2, 2, 8});
    DripsUnder(s, 33, 10, abyss, {{6, 2}, {22, 1}, {40, 2}}, {2, 2, 8});

    // The board's tag, boxed, clear of the second line's lettering.
    s.Box(3, 12, 28, 3, Frame::kDoubleSides, Attr(2));
    s.Text(5, 13, "TVX World HQ", Attr(10));
    s.Put(18, 13, kBullet, Attr(2));
    s.Text(20, 13, "est. 1992", Attr(2));

    // The node panel: a green title bar, the details in two columns on a dark green ground.
    HeaderBar(s, 3, 18, 76, "the verdant abyss", 2, 15);
    s.Box(5, 19, 72, 5, Frame::kDoubleSides, Attr(2));
    s.Fill(42, 20, 1, 3, kLeftHalf, Attr(2));
    Detail(s, 8, 20, "dial", "(313) 555-0142", 10, 10, 15);
    Detail(s, 8, 21, "nodes", "4", 10, 10, 15);
    Detail(s, 8, 22, "speed", "28.8k", 10, 10, 15);
    Detail(s, 45, 20, "sysop", "Mossback", 10, 10, 15);
    Detail(s, 45, 21, "status", "TVX World HQ", 10, 10, 15);
    Detail(s, 45, 22, "art", "ANSi / RIP / VGA", 10, 10, 7);
    HalfBlockLine(s, 3, 24, 76, 2);
    s.TextCentred(25, "world headquarters of thornvex incorporated", Attr(2));
    s.Text(73, 25, "sbl/tvx", Attr(2));
    return s;
}

// The member board: ice lettering under a snow line with icicles, the peaks beside it, the board's
// details in a frozen frame.
TextCanvas BannerCScreen() {
    TextCanvas s(Attr(7, 0));
    // Short icicles over the lettering, longer ones where the snow line runs on past it.
    SnowLine(s, 1, {{6, 1}, {15, 1}, {29, 1}, {44, 1}, {53, 1}, {61, 3}, {65, 2}, {70, 4}, {74, 1}, {77, 2}});
    const LogoStyle ice = BoldGlacierIce();
    const LetterMask glacier = SetInLetters("GLACIER", Lettering::kBold, 2);
    const LetterMask point = SetInLetters("POINT", Lettering::kBold, 2);
    // The second line stands a row below the first's shadow; the first's icicles hang left of it.
    DrawLogo(s, 3, 4, glacier, ice);
    DrawLogo(s, 38, 12, point, ice);
    DripsUnder(s, 3, 4, glacier, {{2, 2}, {13, 1}, {18, 2}, {31, 1}, {53, 1}}, {3, 11, 15});
    DripsUnder(s, 38, 12, point, {{1, 2}, {28, 1}, {35, 2}}, {3, 11, 15});
    GlacierPeaks(s, 3, 12);

    s.Box(3, 20, 76, 5, Frame::kSingle, Attr(1));
    s.Fill(2, 20, 1, 5, kRightHalf, Attr(3));
    s.Fill(79, 20, 1, 5, kLeftHalf, Attr(3));
    s.Text(6, 20, "[ glacier point ]", Attr(1));
    s.Text(8, 20, "glacier point", Attr(11));
    Detail(s, 7, 21, "phone", "(612) 555-0187", 10, 3, 15);
    Detail(s, 7, 22, "nodes", "2", 10, 3, 15);
    Detail(s, 7, 23, "speed", "v.32bis 14.4k", 10, 3, 15);
    Detail(s, 44, 21, "sysop", "Rime", 10, 3, 15);
    Detail(s, 44, 22, "status", "TVX Member Board", 10, 3, 11);
    s.TextCentred(25, "a member board of thornvex incorporated", Attr(3));
    s.Text(73, 25, "umb/tvx", Attr(3));
    return s;
}

}  // namespace screengen
