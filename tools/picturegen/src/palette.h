// Colour ramps: runs of consecutive palette indices holding 6-bit VGA colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace picturegen {

struct Rgb6 {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb6&) const = default;
};

// A colour at a position 0..1 along a ramp.
struct RampKey {
    double at;
    Rgb6 colour;
};

// A point of a piecewise-linear curve on 0..1.
struct CurvePoint {
    double t;
    double value;
};
using Curve = std::vector<CurvePoint>;
double Evaluate(const Curve& curve, double t);

class Ramp {
public:
    // `count` indices from `firstIndex`, coloured by linear interpolation between the keys (rounded to 6 bits).
    Ramp(int firstIndex, int count, std::vector<RampKey> keys);

    int First() const { return first_; }
    int Count() const { return static_cast<int>(colours_.size()); }
    int Last() const { return first_ + Count() - 1; }
    const std::vector<Rgb6>& Colours() const { return colours_; }

    // The index of step `step` (0 = first), clamped to the ramp.
    std::uint8_t Step(int step) const;
    std::uint8_t Brightest() const { return Step(Count() - 1); }
    // The index for brightness t (0..1), ordered-dithered between the two nearest steps at (x, y).
    std::uint8_t Dithered(double t, int x, int y) const;

private:
    int first_;
    std::vector<Rgb6> colours_;
};

// The colours assigned to the 256 palette indices; unassigned indices stay black in the PNG.
using PaletteMap = std::array<std::optional<Rgb6>, 256>;

// Places every ramp's colours at its indices; fails when two ramps claim one index.
PaletteMap AssignRamps(const std::vector<const Ramp*>& ramps);

}  // namespace picturegen
