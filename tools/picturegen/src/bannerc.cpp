// The member board's loader picture: an ice crystal beside an ice-blue "GLACIER POINT", above a range of
// snow-capped peaks.
//
// The loader draws this picture one element right of and one row below where it was composed; the right-most
// column would wrap round to the left edge of the screen, so nothing is drawn in it.
#include <algorithm>
#include <cmath>

#include "crystal.h"
#include "effects.h"
#include "logo.h"
#include "picture.h"

namespace picturegen {

namespace {

// Element column x shows at screen column x + 2, so the screen's middle column 160 is 158.
constexpr int kCentre = 158;
// The logo's lines are centred in the space right of the crystal.
constexpr int kLogoCentre = 203;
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
    double slopeLeft;   // rows down per column out from the summit, on each side
    double slopeRight;
    double light;       // far peaks are dimmer
    unsigned seed;      // varies the skyline, the snow line and the rock
};

unsigned Hash(unsigned seed, int x, int y) {
    unsigned h = seed * 2654435761u ^ static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// The ridge's height over column x: straight flanks from the summit, broken by a shoulder a third of the way
// down each side and by a one-element roughness, so no two slopes read alike.
int RidgeTop(const Peak& peak, int x) {
    const int out = std::abs(x - peak.summitX);
    const double slope = x < peak.summitX ? peak.slopeLeft : peak.slopeRight;
    double drop = out * slope;
    const int shoulder = 10 + static_cast<int>(peak.seed % 7);
    if (out > shoulder) drop -= std::min(out - shoulder, 6) * slope * 0.6;  // the flank eases off, then steepens
    const int rough = static_cast<int>(Hash(peak.seed, x / 2, 0) % 3) - 1;
    return peak.summitY + static_cast<int>(drop) + (out > 2 ? rough : 0);
}

// One peak lit from the upper left: the face left of the ridge line is in light, the one right of it in shade,
// and both fade into the dark towards the foot. The snow line is ragged, and below it the rock shows gullies
// running down the lit face and loose scree.
void DrawPeak(Canvas& canvas, const Peak& peak, int foot, const Colours& colours) {
    const int height = foot - peak.summitY;
    const int left = std::max(0, peak.summitX - static_cast<int>(height / peak.slopeLeft) - 8);
    const int right = std::min(kDrawnWidth - 1, peak.summitX + static_cast<int>(height / peak.slopeRight) + 8);
    auto nearest = [](const Ramp& ramp, double t) {
        return ramp.Step(static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (ramp.Count() - 1))));
    };
    for (int x = left; x <= right; ++x) {
        const int top = RidgeTop(peak, x);
        if (top >= foot) continue;
        const int snowDepth = height / 4 + static_cast<int>(Hash(peak.seed, x / 3, 1) % 5) + (x % 4 == 0 ? 1 : 0);
        for (int y = top; y < foot; ++y) {
            const int below = y - peak.summitY;
            // The ridge line wanders down and to the right of the summit.
            const double ridge = peak.summitX + 0.35 * below / peak.slopeRight + (Hash(peak.seed, 0, y / 3) % 3) - 1;
            const bool lit = x < ridge;
            const double fall = static_cast<double>(below) / height;
            if (below < snowDepth) {
                const double t = peak.light * (lit ? 1.0 : 0.62) - 0.25 * fall - (y == top && !lit ? 0.1 : 0);
                canvas.Set(x, y, y == top && lit ? colours.ice.Brightest() : nearest(colours.ice, t));
                continue;
            }
            // The rock in faces: a lit face, a shaded one, and between the ridge and a spur that runs down
            // the lit side a half-lit one; each face one flat step of blue that deepens in bands towards the
            // foot, so the planes read from afar rather than a speckle.
            // A spur splits each face: on the lit side a half-lit plane between it and the ridge, on the shaded
            // side a deeper plane beyond it; where the spur starts varies from peak to peak.
            const double spurLit = peak.summitX - 0.5 * below / peak.slopeLeft + 4 + static_cast<int>(peak.seed % 5);
            const double spurShade = ridge + 0.6 * below / peak.slopeRight - 2 - static_cast<int>(peak.seed % 4);
            const bool lower = below > height / 3 + static_cast<int>(peak.seed % 6);
            const double face = lit ? (x > spurLit && lower ? 0.68 : 0.9) : (x > spurShade && lower ? 0.32 : 0.45);
            double t = peak.light * face * (1.0 - std::floor(fall * 6) / 6.5);
            if (std::abs(x - ridge) < 1) t += 0.1;  // the ridge's edge catches the light
            if (y - top < 2 && lit) t += 0.1;                       // lit crest
            canvas.Set(x, y, nearest(colours.blue, t));
        }
    }
}

void DrawMountains(Canvas& canvas, const Colours& colours) {
    const int foot = kPictureHeight - 1;  // the last row stays clear
    // Back range first, then the nearer, taller peaks over it.
    const Peak peaks[] = {
        {40, 166, 0.8, 1.0, 0.7, 3},   {128, 170, 0.7, 0.95, 0.7, 8}, {214, 163, 0.95, 0.75, 0.7, 5},
        {298, 167, 0.85, 1.1, 0.7, 2}, {84, 154, 1.15, 0.85, 1.0, 11}, {172, 149, 0.95, 1.25, 1.0, 4},
        {262, 157, 1.05, 0.9, 1.0, 9},
    };
    for (const Peak& peak : peaks) DrawPeak(canvas, peak, foot, colours);
}

// Icicles hanging from the lower edges of the lettering. Each is one to three elements wide at its root and
// tapers to a one-element tip; lengths and spacings vary from one to the next. The light from the upper left
// catches the root's left element, the right side is in shade, and the ice thins and darkens towards the tip.
void DrawIcicles(Canvas& canvas, const Mask& solid, const Colours& colours) {
    auto open = [&](int x, int y) {
        for (int d = 1; d <= kOpenBelow; ++d)
            if (solid.At(x, y + d)) return false;
        return true;
    };
    auto level = [&](double t) { return colours.ice.Step(static_cast<int>(std::lround(t * (colours.ice.Count() - 1)))); };
    int nextFree = 0;  // the first column a new icicle may start in
    for (int x = 0; x < kDrawnWidth; ++x) {
        for (int y = 0; y + 1 < canvas.Height(); ++y) {
            if (!solid.At(x, y) || solid.At(x, y + 1) || x < nextFree) continue;
            const unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            if (hash % 7 > 1) continue;
            const int length = 3 + static_cast<int>((hash / 7) % 10);  // 3 .. 12
            const int width = length >= 9 ? 3 : (length >= 5 ? 2 : 1);
            bool clear = true;
            for (int c = 0; c < width; ++c) clear = clear && solid.At(x + c, y) && !solid.At(x + c, y + 1) && open(x + c, y);
            if (!clear) continue;
            for (int d = 1; d <= length; ++d) {
                const double along = static_cast<double>(d) / length;
                // Columns still filled at this depth: the full root, narrowing to the tip column.
                const int filled = std::max(1, static_cast<int>(std::ceil(width * (1.0 - along * along))));
                const int tip = width / 2;
                const int from = std::max(0, tip - (filled - 1) / 2 - ((filled - 1) % 2 && width == 2 ? 1 : 0));
                for (int c = from; c < std::min(width, from + filled); ++c) {
                    double t = 0.85 - 0.6 * along;
                    if (c == from && filled > 1) t += 0.1;           // lit side
                    if (c == from + filled - 1 && filled > 1) t -= 0.3;  // shaded side
                    canvas.Set(x + c, y + d, level(std::clamp(t, 0.05, 1.0)));
                }
            }
            canvas.Set(x, y + 1, colours.ice.Brightest());  // the highlight where the light meets the root
            nextFree = x + width + 2;
            break;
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
        .letterforms = Letterforms::kAngular,
        .unitWidth = 6,
        .unitHeight = 5,
        .face = &colours.ice,
        .faceCurve = {{0, 1.0}, {0.42, 0.62}, {0.5, 0.15}, {0.6, 0.4}, {1, 0.9}},
        .rim = &colours.cyan,
        .extrusion = &colours.blue,
        .shadow = &colours.darkGrey,
    };
    const int glacierWidth = LogoWidth("GLACIER", logo) + logo.depth;
    const DrawnLogo glacier = DrawLogo(canvas, "GLACIER", kLogoCentre - glacierWidth / 2, 14, logo);
    const int pointWidth = LogoWidth("POINT", logo) + logo.depth;
    const DrawnLogo point = DrawLogo(canvas, "POINT", kLogoCentre - pointWidth / 2, 62, logo);

    DrawCrystal(canvas, 52, 62, 45, {&colours.ice, &colours.cyan, colours.ice.Brightest()});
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
        {8, 12, 20},  {14, 112, 12},  {12, 98, 26},  {44, 116, 9},  {294, 8, 18},  {306, 60, 24},  {284, 98, 11},
        {300, 124, 16}, {62, 146, 14}, {252, 144, 21}, {150, 150, 8}, {196, 156, 13}, {110, 158, 17}, {30, 140, 10},
    };
    for (const auto& star : stars) canvas.Set(star.x, star.y, colours.cyan.Step(star.brightness));
    // The picture's artist's tag, small and dim in the upper left corner of the sky, clear of the lettering.
    const TextStyle tag{.ramp = &colours.blue, .curve = {{0, 0.55}, {1, 0.35}}, .edgeLight = 0.05};
    DrawText(canvas, "FRB", 6, 3, tag);
    const std::uint8_t glint = colours.ice.Brightest();
    DrawSparkle(canvas, 88, 104, 3, colours.cyan, glint);
    DrawSparkle(canvas, 296, 84, 3, colours.cyan, glint);
    DrawSparkle(canvas, 238, 154, 2, colours.cyan, glint);
    const LetterBox& g = glacier.letters.front();
    DrawSparkle(canvas, g.left + 3, g.top + 2, 6, colours.cyan, glint);
    const LetterBox& t = point.letters.back();
    DrawSparkle(canvas, t.right - 3, t.top + 2, 4, colours.cyan, glint);
    return picture;
}

}  // namespace picturegen
