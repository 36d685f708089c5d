// The world headquarters board's loader picture: the board's terminal beside a mossy green "THE VERDANT ABYSS",
// between two copper bars.
//
// The loader draws this picture one element right of and one row below where it was composed, so the right-most
// column wraps round to the left edge of the screen one row lower. The copper bars run out to that column on
// purpose: their ends are the pixels that show at the left edge.
#include <cmath>
#include <numbers>

#include "effects.h"
#include "logo.h"
#include "picture.h"
#include "terminal.h"

namespace picturegen {

namespace {

// Element column x shows at screen column x + 2, so the screen's middle column 160 is 158.
constexpr int kCentre = 158;
// The logo's lines are centred in the space right of the terminal.
constexpr int kLogoCentre = 203;
constexpr int kBarRows = 9;

struct Colours {
    Ramp darkGrey{122, 8, {{0, {1, 1, 1}}, {1, {14, 15, 14}}}};
    Ramp moss{130, 24, {{0, {0, 7, 2}}, {0.4, {0, 28, 6}}, {0.75, {0, 50, 14}}, {1, {0, 63, 36}}}};
    Ramp copper{154, 19, {{0, {0, 9, 2}}, {0.55, {0, 40, 10}}, {1, {0, 63, 32}}}};
    Ramp white{196, 1, {{0, {63, 63, 63}}}};
    Ramp glow{197, 10, {{0, {38, 14, 0}}, {0.5, {60, 38, 4}}, {1, {63, 60, 24}}}};
    Ramp grey{207, 16, {{0, {8, 9, 8}}, {1, {58, 60, 58}}}};
    Ramp bark{223, 10, {{0, {7, 4, 1}}, {1, {34, 21, 9}}}};
    Ramp barEdge{253, 1, {{0, {0, 15, 1}}}};

    std::vector<const Ramp*> All() const { return {&darkGrey, &moss, &copper, &white, &glow, &grey, &bark, &barEdge}; }
};

// A copper bar across the whole picture width: dark edge rows, a bright centre row, and a gentle sheen that
// peaks in the middle of the screen.
void DrawCopperBar(Canvas& canvas, int top, const Colours& colours) {
    for (int x = 0; x < kPictureWidth; ++x) {
        canvas.Set(x, top, colours.barEdge.First());
        canvas.Set(x, top + kBarRows - 1, colours.barEdge.First());
    }
    FillGradient(canvas, {0, top + 1, kPictureWidth, top + kBarRows - 1}, colours.copper, [](double u, double v) {
        const double across = 0.8 + 0.2 * std::cos((u - 0.5) * std::numbers::pi);
        return std::sin(v * std::numbers::pi) * across;
    });
}

// A firefly: a warm dot with a faint halo, brighter ones with a longer glint.
void DrawFirefly(Canvas& canvas, int x, int y, bool bright, const Colours& colours) {
    if (bright) {
        DrawSparkle(canvas, x, y, 3, colours.glow, colours.white.First());
        return;
    }
    canvas.Set(x - 1, y, colours.glow.Step(2));
    canvas.Set(x + 1, y, colours.glow.Step(2));
    canvas.Set(x, y - 1, colours.glow.Step(1));
    canvas.Set(x, y + 1, colours.glow.Step(0));
    canvas.Set(x, y, colours.glow.Step(8));
}

}  // namespace

Picture MakeBannerb() {
    const Colours colours;
    Picture picture{Canvas{}, AssignRamps(colours.All())};
    Canvas& canvas = picture.canvas;

    DrawCopperBar(canvas, 0, colours);
    DrawCopperBar(canvas, kPictureHeight - 1 - kBarRows, colours);

    const TextStyle the{.ramp = &colours.glow, .curve = {{0, 1.0}, {1, 0.35}}, .scaleX = 2, .scaleY = 2, .tracking = 2,
        .edgeLight = 0.1, .shadow = &colours.darkGrey, .shadowLevel = 0.2};
    DrawRuledText(canvas, "THE", kLogoCentre, 13, the, 92, colours.copper);

    const LogoStyle logo{
        .letterforms = Letterforms::kRounded,
        .unitWidth = 5,
        .face = &colours.moss,
        .faceCurve = {{0, 1.0}, {0.42, 0.55}, {0.5, 0.12}, {0.6, 0.35}, {1, 0.85}},
        .rim = &colours.moss,
        .extrusion = &colours.moss,
        .extrusionLevel = 0.42,
        .extrusionBack = &colours.darkGrey,
        .shadow = &colours.bark,
        .specular = &colours.glow,
        .specularCore = colours.white.First(),
    };
    const int verdantWidth = LogoWidth("VERDANT", logo) + logo.depth;
    const DrawnLogo verdant = DrawLogo(canvas, "VERDANT", kLogoCentre - verdantWidth / 2, 31, logo);
    const int abyssWidth = LogoWidth("ABYSS", logo) + logo.depth;
    const DrawnLogo abyss = DrawLogo(canvas, "ABYSS", kLogoCentre - abyssWidth / 2, 86, logo);

    DrawTerminal(canvas, 12, 40, {&colours.grey, &colours.moss, &colours.darkGrey, &colours.glow, colours.white.Brightest()});

    const TextStyle details{.ramp = &colours.grey, .curve = {{0, 0.95}, {1, 0.45}}, .edgeLight = 0.1,
        .shadow = &colours.darkGrey, .shadowLevel = 0.0};
    DrawTextCentred(canvas, "(313) 555-0142  *  4 NODES  *  28.8K", kCentre, 142, details);
    const TextStyle hq{.ramp = &colours.glow, .curve = {{0, 1.0}, {0.5, 0.75}, {1, 0.3}}, .scaleX = 2, .scaleY = 2,
        .tracking = 2, .edgeLight = 0.1, .shadow = &colours.darkGrey, .shadowLevel = 0.1};
    DrawTextCentred(canvas, "TVX WORLD HQ", kCentre, 155, hq);
    const TextStyle sysop{.ramp = &colours.grey, .curve = {{0, 0.7}, {1, 0.3}}, .edgeLight = 0.1};
    DrawRuledText(canvas, "SYSOP: MOSSBACK", kCentre, 177, sysop, 119, colours.grey);

    // The artist's tag, small and dim in the lower right corner, clear of the rule.
    const TextStyle tag{.ramp = &colours.grey, .curve = {{0, 0.4}, {1, 0.2}}, .edgeLight = 0.05};
    DrawText(canvas, "SBL", kPictureWidth - 12 - TextWidth("SBL", tag), 177, tag);

    const LetterBox& v = verdant.letters.front();
    DrawSparkle(canvas, v.left + 2, v.top + 2, 6, colours.moss, colours.white.First());
    const LetterBox& s = abyss.letters.back();
    DrawSparkle(canvas, s.right - 2, s.top + 2, 4, colours.moss, colours.white.First());

    const struct { int x, y; bool bright; } fireflies[] = {
        {22, 16, false}, {92, 24, true}, {104, 132, false}, {14, 150, false}, {306, 72, false},
        {300, 122, true}, {5, 100, false}, {30, 174, false}, {292, 170, true}, {312, 16, false},
    };
    for (const auto& f : fireflies) DrawFirefly(canvas, f.x, f.y, f.bright, colours);
    return picture;
}

}  // namespace picturegen
