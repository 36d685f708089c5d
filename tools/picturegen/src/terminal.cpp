#include "terminal.h"

#include "effects.h"
#include "shapes.h"

namespace picturegen {

namespace {

// Outlines in the terminal's own coordinates, corners in order round from the top left; each chamfered corner
// adds a corner, so a band round them has eight sides: top, upper right, right, lower right, bottom, and so on.
const std::vector<Point> kCase = {{3, 0}, {81, 0}, {84, 3}, {84, 63}, {81, 66}, {3, 66}, {0, 63}, {0, 3}};
const std::vector<Point> kCaseFace = {{5, 3}, {79, 3}, {81, 5}, {81, 61}, {79, 63}, {5, 63}, {3, 61}, {3, 5}};
const std::vector<Point> kRecess = {{9, 6}, {75, 6}, {77, 8}, {77, 50}, {75, 52}, {9, 52}, {7, 50}, {7, 8}};
const std::vector<Point> kRecessFloor = {{12, 9}, {72, 9}, {74, 11}, {74, 47}, {72, 49}, {12, 49}, {10, 47}, {10, 11}};
// The glass bulges a little: its sides bow out by one element at the middle.
const std::vector<Point> kGlass = {{13, 9}, {71, 9}, {74, 12}, {75, 30}, {74, 46}, {71, 49}, {13, 49}, {10, 46},
                                   {9, 30}, {10, 12}};

// The case's bevel, lit from the upper left; the recess round the glass is the other way round, its lower and
// right walls facing the light.
const std::vector<int> kCaseBevel = {13, 11, 6, 4, 3, 5, 9, 12};
const std::vector<int> kRecessWalls = {2, 4, 8, 10, 11, 7, 3, 2};

}  // namespace

void DrawTerminal(Canvas& canvas, int left, int top, const TerminalColours& colours) {
    const double dx = left, dy = top;
    const Ramp& grey = *colours.grey;
    const Ramp& phosphor = *colours.phosphor;
    auto shades = [&](const std::vector<int>& steps) {
        std::vector<std::uint8_t> indices;
        for (int step : steps) indices.push_back(grey.Step(step));
        return indices;
    };

    // The shadow on the desk behind the case, and under the foot.
    FillPolygon(canvas, Placed(kCase, dx + 4, dy + 3), colours.darkGrey->Step(1));
    FillPolygon(canvas, Placed({{10, 82}, {78, 82}, {82, 85}, {14, 85}}, dx, dy), colours.darkGrey->Step(1));

    // The stand: a neck, then a foot with a lit top and a shaded front.
    DrawFacets(canvas, {
        {grey.Step(7), Placed({{34, 66}, {42, 66}, {42, 74}, {31, 74}}, dx, dy)},
        {grey.Step(4), Placed({{42, 66}, {50, 66}, {53, 74}, {42, 74}}, dx, dy)},
        {grey.Step(11), Placed({{18, 74}, {66, 74}, {72, 79}, {12, 79}}, dx, dy)},
        {grey.Step(4), Placed({{12, 79}, {72, 79}, {72, 82}, {12, 82}}, dx, dy)},
        {grey.Step(2), Placed({{72, 79}, {75, 76}, {75, 79}, {72, 82}}, dx, dy)},
    });
    for (int x = left + 13; x < left + 72; ++x) canvas.Set(x, top + 79, grey.Step(13));  // the foot's front edge

    DrawBand(canvas, Placed(kCase, dx, dy), Placed(kCaseFace, dx, dy), shades(kCaseBevel));
    FillPolygon(canvas, Placed(kCaseFace, dx, dy), grey.Step(8));
    DrawBand(canvas, Placed(kRecess, dx, dy), Placed(kRecessFloor, dx, dy), shades(kRecessWalls));

    // The glass: dark at the rim, the phosphor's glow brighter towards the middle.
    FillPolygon(canvas, Placed(kGlass, dx, dy), phosphor.Step(1));
    FillPolygon(canvas, Placed({{15, 11}, {70, 11}, {72, 14}, {72, 45}, {70, 47}, {15, 47}, {12, 45}, {12, 14}}, dx, dy),
                phosphor.Step(2));
    FillPolygon(canvas, Placed({{20, 15}, {64, 15}, {67, 19}, {67, 40}, {64, 43}, {20, 43}, {17, 40}, {17, 19}}, dx, dy),
                phosphor.Step(3));

    // The connect message in bright phosphor, each letter blooming into the glass below and right of it.
    const TextStyle text{.ramp = &phosphor, .curve = {{0, 0.9}, {1, 0.75}}, .edgeLight = 0.05, .shadow = &phosphor,
        .shadowLevel = 0.22};
    DrawText(canvas, "CONNECT", left + 17, top + 15, text);
    DrawText(canvas, "28800", left + 17, top + 25, text);
    // The cursor, a block at full brightness.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) canvas.Set(left + 17 + x, top + 36 + y, phosphor.Step(phosphor.Count() - 1 - (y == 6)));
    // The window's reflection on the curved glass, upper left, and its brightest point.
    DrawFacets(canvas, {
        {phosphor.Step(9), Placed({{10, 15}, {14, 11}, {16.5, 11}, {10, 17.5}}, dx, dy)},
        {phosphor.Step(6), Placed({{10, 21}, {10, 19.5}, {18.5, 11}, {20, 11}}, dx, dy)},
    });
    canvas.Set(left + 12, top + 13, colours.white);

    // The bezel's details: vent slots on the lower left, the power lamp and its switch on the lower right.
    for (int slot = 0; slot < 5; ++slot) {
        const int x = left + 10 + slot * 4;
        for (int y = top + 56; y < top + 60; ++y) {
            canvas.Set(x, y, grey.Step(2));
            canvas.Set(x + 1, y, grey.Step(11));
        }
    }
    canvas.Set(left + 70, top + 57, colours.glow->Step(8));
    canvas.Set(left + 71, top + 57, colours.glow->Step(6));
    canvas.Set(left + 70, top + 58, colours.glow->Step(4));
    canvas.Set(left + 71, top + 58, colours.glow->Step(2));
    canvas.Set(left + 69, top + 56, colours.glow->Step(1));
    FillPolygon(canvas, Placed({{74, 55}, {78, 55}, {78, 60}, {74, 60}}, dx, dy), grey.Step(4));
    FillPolygon(canvas, Placed({{74, 55}, {77, 55}, {77, 59}, {74, 59}}, dx, dy), grey.Step(12));
}

}  // namespace picturegen
