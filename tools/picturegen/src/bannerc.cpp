// The member board's loader picture: an ice-blue "GLACIER POINT" above a range of snow-capped peaks.
//
// The loader draws this picture one element right of and one row below where it was composed; the right-most
// column would wrap round to the left edge of the screen, so nothing is drawn in it.
#include <algorithm>
#include <cmath>

#include "effects.h"
#include "logo.h"
#include "picture.h"

namespace picturegen {

namespace {

// Element column x shows at screen column x + 2, so the screen's middle column 160 is 158.
constexpr int kCentre = 158;
constexpr int kDrawnWidth = kPictureWidth - 1;
// Icicles hang only where this much clear space lies under an edge, so none grows into a letter's counter.
constexpr int kOpenBelow = 30;

struct Colours {
    Ramp darkGrey{124, 8, {{0, {2, 2, 2}}, {1, {14, 15, 17}}}};
    Ramp blue{132, 32, {{0, {0, 1, 9}}, {0.35, {0, 7, 28}}, {0.7, {8, 24, 50}}, {1, {42, 52, 63}}}};
    Ramp cyan{164, 32, {{0, {0, 5, 8}}, {0.4, {0, 28, 36}}, {0.75, {12, 52, 58}}, {1, {52, 63, 63}}}};
    Ramp ice{219, 35, {{0, {1, 5, 18}}, {0.3, {6, 26, 46}}, {0.7, {28, 52, 60}}, {1, {57, 61, 61}}}};

    std::vector<const Ramp*> All() const { return {&darkGrey, &blue, &cyan, &ice}; }
};

struct Peak {
    int summitX;
    int summitY;
    double slope;  // rows down per column out from the summit
    double light;  // far peaks are dimmer
};

// A saw-tooth snow line: how far under the summit the snow reaches at column x.
int SnowDepth(int x, int summitX, int height) {
    const int tooth = std::abs((x - summitX) % 6 - 3);
    return height / 4 + tooth + ((x / 6) % 2) * 2;
}

// One peak lit from the upper left: the face left of the ridge line is in light, the one right of it in shade,
// and both fade into the dark towards the foot.
void DrawPeak(Canvas& canvas, const Peak& peak, int foot, const Colours& colours) {
    const int height = foot - peak.summitY;
    const int halfWidth = static_cast<int>(height / peak.slope);
    for (int x = std::max(0, peak.summitX - halfWidth); x <= std::min(kDrawnWidth - 1, peak.summitX + halfWidth); ++x) {
        const int top = peak.summitY + static_cast<int>(std::abs(x - peak.summitX) * peak.slope);
        // The ridge line runs down and to the right of the summit.
        const bool lit = x < peak.summitX + (0.35 * (top - peak.summitY)) / peak.slope;
        for (int y = top; y < foot; ++y) {
            const double fall = static_cast<double>(y - peak.summitY) / height;
            const bool snow = y - peak.summitY < SnowDepth(x, peak.summitX, height);
            if (snow) {
                canvas.Set(x, y, colours.ice.Dithered(peak.light * (lit ? 1.0 : 0.62) - 0.25 * fall, x, y));
            } else {
                canvas.Set(x, y, colours.blue.Dithered(peak.light * (lit ? 0.9 : 0.45) * (1.0 - fall), x, y));
            }
        }
    }
}

void DrawMountains(Canvas& canvas, const Colours& colours) {
    const int foot = kPictureHeight - 1;  // the last row stays clear
    // Back range first, then the nearer, taller peaks over it.
    const Peak peaks[] = {
        {40, 164, 0.9, 0.7},  {128, 170, 0.8, 0.7}, {214, 162, 0.85, 0.7}, {298, 166, 0.9, 0.7},
        {84, 154, 1.05, 1.0}, {172, 149, 1.1, 1.0}, {262, 156, 1.0, 1.0},
    };
    for (const Peak& peak : peaks) DrawPeak(canvas, peak, foot, colours);
}

// Icicles hanging from the lower edges of the lettering: thin runs of ice fading as they taper, at spacings
// that vary from letter to letter.
void DrawIcicles(Canvas& canvas, const Mask& solid, const Colours& colours) {
    for (int x = 0; x < kDrawnWidth; ++x) {
        for (int y = 0; y + 1 < canvas.Height(); ++y) {
            if (!solid.At(x, y) || solid.At(x, y + 1)) continue;
            const int pick = (x * 37 + y * 11) % 13;
            const int length = pick == 0 ? 8 : (pick == 5 ? 5 : (pick == 9 ? 3 : 0));
            // Only under the outside of the lettering, not into a letter's counter.
            bool open = true;
            for (int d = 1; d <= kOpenBelow; ++d) open = open && !solid.At(x, y + d) && !solid.At(x + 1, y + d);
            if (!open) continue;
            for (int d = 1; d <= length; ++d) {
                canvas.Set(x, y + d, colours.ice.Dithered(0.95 - 0.95 * d / length, x, y + d));
                // Thicker at the root, where the ice is in shade.
                if (d <= length / 3) {
                    canvas.Set(x + 1, y + d, colours.ice.Dithered(0.5 - 0.4 * d / length, x + 1, y + d));
                }
            }
        }
    }
}

}  // namespace

Picture MakeBannerc() {
    const Colours colours;
    Picture picture{Canvas{}, AssignRamps(colours.All())};
    Canvas& canvas = picture.canvas;

    DrawMountains(canvas, colours);

    // Lower letters than the other editions' logos, so both lines and their icicles fit under a clear sky.
    const LogoStyle logo{
        .unitHeight = 5,
        .face = &colours.ice,
        .faceCurve = {{0, 1.0}, {0.42, 0.62}, {0.5, 0.15}, {0.6, 0.4}, {1, 0.9}},
        .rim = &colours.cyan,
        .extrusion = &colours.blue,
        .shadow = &colours.darkGrey,
    };
    const int glacierWidth = LogoWidth("GLACIER", logo) + logo.depth;
    const DrawnLogo glacier = DrawLogo(canvas, "GLACIER", kCentre - glacierWidth / 2, 13, logo);
    const int pointWidth = LogoWidth("POINT", logo) + logo.depth;
    const DrawnLogo point = DrawLogo(canvas, "POINT", kCentre - pointWidth / 2, 62, logo);

    DrawIcicles(canvas, glacier.solid, colours);
    DrawIcicles(canvas, point.solid, colours);

    const TextStyle details{.ramp = &colours.cyan, .curve = {{0, 0.95}, {1, 0.5}}, .edgeLight = 0.1,
        .shadow = &colours.darkGrey, .shadowLevel = 0.2};
    DrawTextCentred(canvas, "(612) 555-0187 * 2 NODES * 14.4K", kCentre, 116, details);
    const TextStyle member{.ramp = &colours.blue, .curve = {{0, 1.0}, {0.5, 0.85}, {1, 0.6}}, .scaleY = 2,
        .edgeLight = 0.1, .shadow = &colours.darkGrey, .shadowLevel = 0.4};
    DrawRuledText(canvas, "A THORNVEX MEMBER BOARD", kCentre, 129, member, 139, colours.ice);

    // A clear night sky: faint stars of differing brightness, a few of them twinkling.
    const struct { int x, y, brightness; } stars[] = {
        {8, 12, 20},  {24, 64, 12},  {12, 98, 26},  {44, 116, 9},  {294, 8, 18},  {306, 60, 24},  {284, 98, 11},
        {300, 124, 16}, {62, 146, 14}, {252, 144, 21}, {150, 150, 8}, {196, 156, 13}, {110, 158, 17}, {30, 140, 10},
    };
    for (const auto& star : stars) canvas.Set(star.x, star.y, colours.cyan.Step(star.brightness));
    const std::uint8_t glint = colours.ice.Brightest();
    DrawSparkle(canvas, 20, 30, 3, colours.cyan, glint);
    DrawSparkle(canvas, 296, 84, 3, colours.cyan, glint);
    DrawSparkle(canvas, 238, 154, 2, colours.cyan, glint);
    const LetterBox& g = glacier.letters.front();
    DrawSparkle(canvas, g.left + 3, g.top + 2, 6, colours.cyan, glint);
    const LetterBox& t = point.letters.back();
    DrawSparkle(canvas, t.right - 3, t.top + 2, 4, colours.cyan, glint);
    return picture;
}

}  // namespace picturegen
