#include "crest.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects.h"
#include "shapes.h"

namespace picturegen {

namespace {

// The shield in its own coordinates: a heater shape, straight sides for the upper half, then curving to a point.
const std::vector<Point> kShield = {{0, 0},   {60, 0},  {60, 36}, {56, 50}, {48, 62}, {38, 71},
                                    {30, 76}, {22, 71}, {12, 62}, {4, 50},  {0, 36}};
// The inner edge of the gold rim, and the field inside a dark groove.
const std::vector<Point> kRimInside = {{4, 4},   {56, 4},    {56, 35}, {52.3, 48}, {45, 59}, {36, 67},
                                       {30, 71}, {24, 67},   {15, 59}, {7.7, 48},  {4, 35}};
const std::vector<Point> kField = {{6, 6},   {54, 6},     {54, 34.5}, {50.5, 47}, {43.5, 57.5}, {35, 65},
                                   {30, 68.5}, {25, 65}, {16.5, 57.5}, {9.5, 47}, {6, 34.5}};
// Gold steps of the rim, one per side from the top edge round to the left: the light comes from the upper left,
// so the top and the left side catch it, the right side and the lower right curve turn away.
const std::vector<int> kRimSteps = {29, 13, 11, 8, 6, 4, 8, 12, 16, 21, 25};

// The quarters of the field, split at the gem's centre.
constexpr double kMidX = 30, kMidY = 34;

// A brilliant seen from above: eight sectors round a flat table. Each sector is a star facet between two girdle
// facets; its steps, left girdle, star, right girdle, are set by which way the sector faces: up, up-right,
// right, and so on round to up-left, which faces the light.
constexpr int kGemSteps[8][3] = {
    {17, 23, 12}, {9, 14, 5}, {4, 8, 1}, {0, 3, 0}, {2, 6, 1}, {8, 13, 5}, {19, 25, 14}, {27, 31, 22},
};
constexpr double kGemRadius = 17;
constexpr double kTableRadius = 8.5;
constexpr double kPixelAspect = 1.2;  // elements show taller than wide; the gem is squashed to look round

Point OnGem(double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {kMidX + radius * std::cos(a), kMidY + radius * std::sin(a) / kPixelAspect};
}

std::vector<Point> Octagon(double radius) {
    std::vector<Point> corners;
    for (int k = 0; k < 8; ++k) corners.push_back(OnGem(radius, -112.5 + 45 * k));
    return corners;
}

void DrawGem(Canvas& canvas, double dx, double dy, double scale, const CrestColours& colours) {
    // A dark setting round the stone, so it stands off the field.
    FillPolygon(canvas, Placed(Octagon(kGemRadius + 2), dx, dy, scale), colours.brown->Step(0));
    std::vector<Facet> facets;
    for (int k = 0; k < 8; ++k) {
        const double from = -112.5 + 45 * k, to = from + 45, middle = from + 22.5;
        const Point outerFrom = OnGem(kGemRadius, from), outerTo = OnGem(kGemRadius, to);
        const Point tableFrom = OnGem(kTableRadius, from), tableTo = OnGem(kTableRadius, to);
        const Point girdle = OnGem(kGemRadius * 1.02, middle);
        const int* steps = kGemSteps[k];
        facets.push_back({colours.gold->Step(steps[0]), Placed({outerFrom, girdle, tableFrom}, dx, dy, scale)});
        facets.push_back({colours.gold->Step(steps[1]), Placed({tableFrom, girdle, tableTo}, dx, dy, scale)});
        facets.push_back({colours.gold->Step(steps[2]), Placed({girdle, outerTo, tableTo}, dx, dy, scale)});
    }
    // The table, its edge bevelled: bright where it faces the light, dark on the lower right.
    std::vector<std::uint8_t> edge;
    for (int step : {24, 12, 5, 2, 4, 10, 20, 30}) edge.push_back(colours.gold->Step(step));
    DrawFacets(canvas, facets);
    facets.clear();
    DrawBand(canvas, Placed(Octagon(kTableRadius + 1.2), dx, dy, scale), Placed(Octagon(kTableRadius), dx, dy, scale),
             edge);
    facets.push_back({colours.gold->Step(20), Placed(Octagon(kTableRadius), dx, dy, scale)});
    // The window of light on the table, towards the upper left.
    facets.push_back({colours.gold->Step(28), Placed({OnGem(kTableRadius - 1.5, -112.5), OnGem(kTableRadius - 1.5, -157.5),
                                                      OnGem(kTableRadius - 1.5, 157.5), OnGem(2, 200)},
                                                     dx, dy, scale)});
    DrawFacets(canvas, facets);
}

// A thorned stem from `from` to `to`, two elements thick: its upper half lit, its lower half in shade, with a
// thorn every nine elements on alternate sides, each leaning towards the stem's far end.
void DrawThornStem(Canvas& canvas, Point from, Point to, double dx, double dy, double scale,
                   const CrestColours& colours) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
    // The side of the stem that faces up.
    const double nx = uy > 0 ? uy : -uy, ny = uy > 0 ? -ux : ux;
    auto at = [&](double along, double side) { return Point{from.x + ux * along + nx * side, from.y + uy * along + ny * side}; };
    const Ramp& brown = *colours.brown;
    const Ramp& gold = *colours.gold;
    std::vector<Facet> facets = {
        {brown.Step(0), Placed({at(0, -2.2), at(length, -2.2), at(length, 2.2), at(0, 2.2)}, dx, dy, scale)},
        {brown.Step(15), Placed({at(0, 0), at(length, 0), at(length, 1.6), at(0, 1.6)}, dx, dy, scale)},
        {brown.Step(7), Placed({at(0, -1.6), at(length, -1.6), at(length, 0), at(0, 0)}, dx, dy, scale)},
    };
    int side = 1;
    for (double along = 4; along < length - 3; along += 8, side = -side) {
        const Point base0 = at(along - 2, side * 1.4), base1 = at(along + 2, side * 1.4);
        const Point tip = at(along + 4, side * 6.5);
        const Point ridge = at(along + 0.5, side * 1.4);
        facets.push_back({side > 0 ? gold.Step(12) : brown.Step(12), Placed({base0, ridge, tip}, dx, dy, scale)});
        facets.push_back({brown.Step(side > 0 ? 8 : 3), Placed({ridge, base1, tip}, dx, dy, scale)});
    }
    DrawFacets(canvas, facets);
}

}  // namespace

void DrawCrest(Canvas& canvas, int left, int top, double scale, const CrestColours& colours) {
    const double dx = left, dy = top;
    // Two thorned stems crossed behind the shield.
    DrawThornStem(canvas, {-5, 8}, {66, 78}, dx, dy, scale, colours);
    DrawThornStem(canvas, {65, 8}, {-6, 78}, dx, dy, scale, colours);
    FillPolygon(canvas, Placed(kShield, dx + 3, dy + 3, scale), colours.darkGrey->Step(2));
    std::vector<std::uint8_t> rim;
    for (int step : kRimSteps) rim.push_back(colours.gold->Step(step));
    DrawBand(canvas, Placed(kShield, dx, dy, scale), Placed(kRimInside, dx, dy, scale), rim);
    FillPolygon(canvas, Placed(kRimInside, dx, dy, scale), colours.brown->Step(0));  // the groove

    // Quartered: brown where the light falls (upper left) and in the opposite quarter, dark grey between.
    const Point f0 = kField[0], f1 = kField[1], f2 = kField[2], f10 = kField[10];
    const std::vector<Facet> quarters = {
        {colours.brown->Step(9), {f0, {kMidX, f0.y}, {kMidX, kMidY}, {f0.x, kMidY}}},
        {colours.darkGrey->Step(5), {{kMidX, f1.y}, f1, {f1.x, kMidY}, {kMidX, kMidY}}},
        {colours.darkGrey->Step(7),
         {{f10.x, kMidY}, {kMidX, kMidY}, kField[6], kField[7], kField[8], kField[9], f10}},
        {colours.brown->Step(5), {{kMidX, kMidY}, {f2.x, kMidY}, f2, kField[3], kField[4], kField[5], kField[6]}},
    };
    std::vector<Facet> placed;
    for (const Facet& quarter : quarters) placed.push_back({quarter.index, Placed(quarter.corners, dx, dy, scale)});
    DrawFacets(canvas, placed);
    // The quarters' cloth: a wavering grain across the brown ones, a diagonal twill in the grey ones, each a
    // ramp step either side of its quarter's own, on the quarter's pixels only.
    const int right = static_cast<int>(dx + 61 * scale), bottom = static_cast<int>(dy + 77 * scale);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const std::uint8_t here = canvas.At(x, y);
            for (size_t q = 0; q < quarters.size(); ++q) {
                if (here != quarters[q].index) continue;
                const bool brown = q == 0 || q == 3;
                const Ramp& ramp = brown ? *colours.brown : *colours.darkGrey;
                const int step = q == 0 ? 9 : q == 1 ? 5 : q == 2 ? 7 : 5;
                int grain = 0;
                if (brown) {
                    const double wave = std::sin(x * 0.45 + std::sin(y * 0.3) * 1.6) + std::sin(y * 0.9 + x * 0.05);
                    grain = wave > 1.3 ? 1 : (wave < -1.5 ? -1 : 0);
                } else {
                    grain = (x + y) % 4 == 0 ? 1 : ((x - y + 400) % 8 == 0 ? -1 : 0);
                }
                canvas.Set(x, y, ramp.Step(std::clamp(step + grain, 0, ramp.Count() - 1)));
            }
        }
    }
    // A sheen across the upper-left quarter, where the light strikes the field.
    FillPolygon(canvas, Placed({{6, 12}, {12, 6}, {20, 6}, {6, 20}}, dx, dy, scale), colours.brown->Step(12));

    // One stem comes out from under the gem's setting and crosses in front of the shield's lower left.
    DrawThornStem(canvas, {26.6, 45.6}, {-6, 78}, dx, dy, scale, colours);
    DrawGem(canvas, dx, dy, scale, colours);
    // Glints where the light meets the rim's corner and the gem's brightest facet.
    auto at = [&](Point p) { return Placed({p}, dx, dy, scale).front(); };
    const Point corner = at({2, 1.5});
    DrawSparkle(canvas, static_cast<int>(corner.x), static_cast<int>(corner.y), 5, *colours.gold, colours.white);
    const Point facet = at(OnGem(kGemRadius * 0.72, -150));
    DrawSparkle(canvas, static_cast<int>(facet.x), static_cast<int>(facet.y), 3, *colours.gold, colours.white);
    // The highlight on the table: a short bright arc along its upper left edge, where the light enters.
    for (double degrees = -160; degrees <= -110; degrees += 6) {
        const Point p = at(OnGem(kTableRadius - 2, degrees));
        canvas.Set(static_cast<int>(p.x), static_cast<int>(p.y), degrees > -150 && degrees < -120 ? colours.white
                                                                                                 : colours.gold->Step(31));
    }

    // Studs down the rim's sides: a dark socket, a gold dome lit on its upper left.
    for (const Point stud : {Point{2, 12}, Point{2, 26}, Point{58, 12}, Point{58, 26}, Point{30, 2}}) {
        const Point p = at(stud);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        canvas.Set(x, y, colours.gold->Step(30));
        canvas.Set(x + 1, y, colours.gold->Step(18));
        canvas.Set(x, y + 1, colours.gold->Step(14));
        canvas.Set(x + 1, y + 1, colours.gold->Step(4));
        canvas.Set(x + 2, y + 1, colours.brown->Step(0));
        canvas.Set(x + 1, y + 2, colours.brown->Step(0));
        canvas.Set(x + 2, y + 2, colours.brown->Step(0));
    }
}

}  // namespace picturegen
