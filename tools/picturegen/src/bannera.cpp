// The group's own loader picture: a gold chrome "THORNVEX" over the group's crest and a dark panel with the
// tagline.
#include <algorithm>
#include <cmath>

#include "crest.h"
#include "effects.h"
#include "logo.h"
#include "picture.h"

namespace picturegen {

namespace {

// The loader shows element column x at screen column x + 1, so the screen's middle column 160 is 159.
constexpr int kCentre = 159;

struct Colours {
    Ramp darkGrey{124, 10, {{0, {2, 2, 2}}, {1, {17, 16, 15}}}};
    Ramp gold{134, 32, {{0, {14, 8, 1}}, {0.35, {40, 27, 6}}, {0.7, {56, 46, 20}}, {1, {62, 60, 48}}}};
    Ramp grey{166, 16, {{0, {6, 6, 7}}, {1, {60, 60, 62}}}};
    Ramp brown{182, 16, {{0, {6, 3, 1}}, {1, {38, 23, 10}}}};
    Ramp white{214, 1, {{0, {63, 63, 63}}}};
    Ramp orange{217, 36, {{0, {24, 7, 0}}, {0.45, {54, 28, 3}}, {1, {58, 56, 46}}}};

    std::vector<const Ramp*> All() const { return {&darkGrey, &gold, &grey, &brown, &white, &orange}; }
};

// A three-row bar that glows from dark ends to a bright middle, brightest on its centre row.
void DrawGlowBar(Canvas& canvas, int left, int right, int top, const Ramp& ramp) {
    FillGradient(canvas, {left, top, right, top + 3}, ramp, [](double u, double v) {
        const double across = std::clamp(1.08 * std::sqrt(1.0 - std::abs(2.0 * u - 1.0)) - 0.04, 0.0, 1.0);
        return across * (v < 0.34 ? 0.7 : (v < 0.67 ? 1.0 : 0.5));
    });
}

// The panel falls from its lightest grey at the top to black at the foot in flat bands, one ramp step each
// and each a little deeper than the one above, as a copper list would shade it.
void DrawPanel(Canvas& canvas, const Rect& area, const Colours& colours) {
    const int steps = colours.darkGrey.Count();
    const int height = area.bottom - area.top;
    for (int y = area.top; y < area.bottom; ++y) {
        // Bands grow towards the foot: the light upper steps are narrow, the dark lower ones wide.
        const double v = static_cast<double>(y - area.top) / height;
        const int step = std::clamp(static_cast<int>(std::lround((steps - 1) * (1.0 - std::sqrt(v)))), 0, steps - 1);
        for (int x = area.left; x < area.right; ++x) canvas.Set(x, y, colours.darkGrey.Step(step));
    }
    // A one-element rim, lit along the top and left, in shade along the bottom and right.
    for (int x = area.left; x < area.right; ++x) {
        canvas.Set(x, area.top, colours.grey.Dithered(0.8, x, area.top));
        canvas.Set(x, area.bottom - 1, colours.grey.Dithered(0.25, x, area.bottom - 1));
    }
    for (int y = area.top + 1; y < area.bottom - 1; ++y) {
        canvas.Set(area.left, y, colours.grey.Dithered(0.65, area.left, y));
        canvas.Set(area.right - 1, y, colours.grey.Dithered(0.3, area.right - 1, y));
    }
}

}  // namespace

Picture MakeBannera() {
    const Colours colours;
    Picture picture{Canvas{}, AssignRamps(colours.All())};
    Canvas& canvas = picture.canvas;

    DrawGlowBar(canvas, 10, kPictureWidth - 10, 4, colours.orange);

    // Narrower units than the boards' logos, and wider gaps: the name stands clear of the picture's edges.
    const LogoStyle logo{
        .letterforms = Letterforms::kChiselled,
        .unitWidth = 5,
        .letterGap = 4,
        .face = &colours.gold,
        .faceCurve = {{0, 1.0}, {0.4, 0.62}, {0.5, 0.2}, {0.58, 0.38}, {1, 0.92}},
        .rim = &colours.gold,
        .extrusion = &colours.brown,
        .shadow = &colours.darkGrey,
    };
    const int logoWidth = LogoWidth("THORNVEX", logo) + logo.depth;
    const DrawnLogo drawn = DrawLogo(canvas, "THORNVEX", kCentre - logoWidth / 2, 15, logo);

    const TextStyle incorporated{.ramp = &colours.grey, .curve = {{0, 1.0}, {0.5, 0.55}, {1, 0.8}}, .scaleY = 2,
        .tracking = 5, .shadow = &colours.darkGrey, .shadowLevel = 0.3};
    const int incorporatedTop = 69;
    DrawRuledText(canvas, "INCORPORATED", kCentre, incorporatedTop, incorporated, 135, colours.grey);

    // The crest on the left, the panel with the tagline beside it.
    DrawCrest(canvas, 12, 89, 1.2, {&colours.gold, &colours.brown, &colours.darkGrey, colours.white.Brightest()});
    const Rect panel{100, 96, kPictureWidth - 12, 162};
    const int panelCentre = (panel.left + panel.right) / 2;
    DrawPanel(canvas, panel, colours);
    const TextStyle tagline{.ramp = &colours.gold, .curve = {{0, 1.0}, {0.45, 0.7}, {1, 0.35}}, .scaleY = 2,
        .edgeLight = 0.12, .shadow = &colours.darkGrey, .shadowLevel = 0.0};
    DrawTextCentred(canvas, "ANSI * RIP * VGA - EST. 1992", panelCentre, 106, tagline);
    const TextStyle recruiting{.ramp = &colours.orange, .curve = {{0, 0.95}, {1, 0.45}}, .edgeLight = 0.12,
        .shadow = &colours.darkGrey, .shadowLevel = 0.0};
    DrawTextCentred(canvas, "NOW RECRUITING ARTISTS", panelCentre, 131, recruiting);
    const TextStyle small{.ramp = &colours.grey, .curve = {{0, 0.85}, {1, 0.45}}, .edgeLight = 0.1};
    DrawTextCentred(canvas, "WORLD HQ (313) 555-0142", panelCentre, 145, small);

    DrawTextCentred(canvas, "TVX 1994", panelCentre, 174, small);
    // The artist's tag, small and dim in the lower right corner.
    const TextStyle tag{.ramp = &colours.grey, .curve = {{0, 0.45}, {1, 0.25}}, .edgeLight = 0.05};
    DrawText(canvas, "ASH", kPictureWidth - 14 - TextWidth("ASH", tag), 177, tag);
    DrawGlowBar(canvas, 10, kPictureWidth - 10, 189, colours.orange);

    // Glints where the light catches the upper corners of a few letters.
    const std::uint8_t white = colours.white.First();
    for (const LetterBox& letter : drawn.letters) {
        if (letter.letter == 'T') DrawSparkle(canvas, letter.left + 2, letter.top + 2, 7, colours.gold, white);
        if (letter.letter == 'N') DrawSparkle(canvas, letter.left + 2, letter.top + 2, 4, colours.gold, white);
        if (letter.letter == 'X') DrawSparkle(canvas, letter.right - 3, letter.top + 2, 5, colours.gold, white);
    }
    const int incorporatedRight = kCentre + TextWidth("INCORPORATED", incorporated) / 2;
    DrawSparkle(canvas, incorporatedRight + 2, incorporatedTop + 1, 3, colours.grey, white);
    return picture;
}

}  // namespace picturegen
