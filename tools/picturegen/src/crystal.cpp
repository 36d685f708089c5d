#include "crystal.h"

#include <cmath>
#include <numbers>

#include "effects.h"
#include "shapes.h"

namespace picturegen {

namespace {

constexpr double kPixelAspect = 1.2;  // elements show taller than wide

// The ice steps of each arm's two facets, the one clockwise of its ridge first, for the arms pointing right,
// down-right, down-left, left, up-left and up-right. The light comes from the upper left: the up-left arm is the
// brightest, the down-right one the darkest, and on each arm the facet turned towards the light is the brighter.
constexpr int kArmSteps[6][2] = {{13, 25}, {5, 15}, {19, 9}, {29, 17}, {34, 26}, {22, 31}};
// The core's six facets, between the arms, from the one below the right arm round clockwise.
constexpr int kCoreSteps[6] = {12, 7, 14, 24, 33, 27};

struct Frame {
    double cx, cy;
    Point At(double radius, double degrees) const {
        const double a = degrees * std::numbers::pi / 180;
        return {cx + radius * std::cos(a), cy + radius * std::sin(a) / kPixelAspect};
    }
    // A point `along` out on a spike from `root` in direction `degrees`, `side` off its ridge.
    Point Off(Point root, double degrees, double along, double side) const {
        const double a = degrees * std::numbers::pi / 180;
        return {root.x + along * std::cos(a) - side * std::sin(a),
                root.y + (along * std::sin(a) + side * std::cos(a)) / kPixelAspect};
    }
};

// A spike from `root` out `length` in direction `degrees`, `width` across at its root, narrowing at a shoulder a
// sixth from its end to a point: two facets split along its ridge, or, with `grow`, the one outline grown by that
// much all round.
void DrawSpike(Canvas& canvas, const Frame& frame, Point root, double degrees, double length, double width,
               std::uint8_t clockwise, std::uint8_t anticlockwise, double grow = 0) {
    const double half = width / 2 + grow;
    const double shoulder = length * 5 / 6;
    const Point base = frame.Off(root, degrees, -grow, 0);
    const Point tip = frame.Off(root, degrees, length + 1.5 * grow, 0);
    const Point baseCw = frame.Off(root, degrees, -grow, half), baseAcw = frame.Off(root, degrees, -grow, -half);
    const Point shoulderCw = frame.Off(root, degrees, shoulder, half * 0.85);
    const Point shoulderAcw = frame.Off(root, degrees, shoulder, -half * 0.85);
    if (grow > 0) {
        FillPolygon(canvas, {baseCw, shoulderCw, tip, shoulderAcw, baseAcw}, clockwise);
        return;
    }
    DrawFacets(canvas, {{clockwise, {base, baseCw, shoulderCw, tip}}, {anticlockwise, {base, tip, shoulderAcw, baseAcw}}});
}

// One arm and its branches; the branches at +-60 degrees run parallel to the neighbouring arms and take their
// steps, so every face turned the same way catches the same light.
struct Branch {
    double at;      // how far out along the arm, as a share of its length
    double length;  // as a share of the arm's length
};
constexpr Branch kBranches[] = {{0.36, 0.3}, {0.58, 0.26}, {0.8, 0.14}};

// A real crystal grows unevenly: each arm its own length and a few degrees off the even six, and each branch
// a little further out or shorter than its twin on the other arms (per arm, then per branch and side).
constexpr double kArmLength[6] = {1.0, 0.93, 0.97, 1.04, 0.95, 1.01};
constexpr double kArmTurn[6] = {0, 2.5, -1.5, 1, -2.5, 1.5};
constexpr double kBranchShift[6][3] = {
    {0, 0.02, -0.01}, {-0.03, 0, 0.02}, {0.02, -0.02, 0}, {0, 0.03, -0.02}, {0.03, -0.01, 0.01}, {-0.02, 0.01, 0},
};
constexpr double kBranchLength[6][3][2] = {
    {{1.0, 0.9}, {1.05, 1.0}, {0.8, 1.1}},  {{0.9, 1.05}, {1.0, 0.85}, {1.1, 0.9}}, {{1.05, 1.0}, {0.9, 1.1}, {1.0, 0.7}},
    {{1.0, 1.1}, {0.85, 1.0}, {1.2, 1.0}},  {{0.95, 1.0}, {1.1, 0.95}, {0.9, 1.0}}, {{1.1, 0.9}, {1.0, 1.05}, {0.75, 1.0}},
};

void DrawArm(Canvas& canvas, const Frame& frame, int arm, double radius, const CrystalColours& colours, double grow) {
    const double degrees = arm * 60.0 + kArmTurn[arm];
    const double length = radius * kArmLength[arm];
    const Ramp& ice = *colours.ice;
    auto steps = [&](int k, int facet) {
        return grow > 0 ? colours.halo->Step(4) : ice.Step(kArmSteps[((k % 6) + 6) % 6][facet]);
    };
    for (int b = 0; b < 3; ++b) {
        const Branch& branch = kBranches[b];
        const Point root = frame.At(length * (branch.at + kBranchShift[arm][b]), degrees);
        for (int side : {-1, 1}) {
            const int parallel = arm + side;
            const double spike = length * branch.length * kBranchLength[arm][b][side > 0 ? 1 : 0];
            DrawSpike(canvas, frame, root, degrees + 60.0 * side, spike, 3.2, steps(parallel, 0), steps(parallel, 1),
                      grow);
        }
    }
    DrawSpike(canvas, frame, frame.At(length * 0.12, degrees), degrees, length * 0.88, 5.6, steps(arm, 0),
              steps(arm, 1), grow);
}

}  // namespace

void DrawCrystal(Canvas& canvas, double centreX, double centreY, double radius, const CrystalColours& colours) {
    const Frame frame{centreX, centreY};
    for (int arm = 0; arm < 6; ++arm) DrawArm(canvas, frame, arm, radius, colours, 1.5);
    for (int arm = 0; arm < 6; ++arm) DrawArm(canvas, frame, arm, radius, colours, 0);
    const double core = radius * 0.26;
    std::vector<Facet> facets;
    for (int k = 0; k < 6; ++k) {
        facets.push_back({colours.ice->Step(kCoreSteps[k]),
                          {frame.At(0, 0), frame.At(core, 60.0 * k), frame.At(core, 60.0 * (k + 1))}});
    }
    DrawFacets(canvas, facets);
    // Where the light strikes: the centre, and the tip of the arm that points at it.
    const Point centre = frame.At(0, 0);
    canvas.Set(static_cast<int>(centre.x), static_cast<int>(centre.y), colours.glint);
    const Point tip = frame.At(radius * kArmLength[4] * 0.97, 240 + kArmTurn[4]);
    DrawSparkle(canvas, static_cast<int>(tip.x), static_cast<int>(tip.y), 5, *colours.ice, colours.glint);
}

}  // namespace picturegen
