// Flat-shaded shapes for drawn emblems: each polygon, or each facet of a band, carries the one palette index the
// artist chose for it, so the light on an emblem is placed shape by shape.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"

namespace picturegen {

struct Point {
    double x;
    double y;
};

struct Facet {
    std::uint8_t index;
    std::vector<Point> corners;
};

// Fills the elements whose centres lie inside the polygon (even-odd rule, so a polygon may be concave).
void FillPolygon(Canvas& canvas, const std::vector<Point>& corners, std::uint8_t index);

// Fills each facet in turn; later facets cover earlier ones.
void DrawFacets(Canvas& canvas, const std::vector<Facet>& facets);

// A band between two outlines with the same number of corners, closed round: segment i joins outer corners i and
// i + 1 to inner corners i + 1 and i, and takes shades[i]. Fails unless both outlines and the shades agree in count.
void DrawBand(Canvas& canvas, const std::vector<Point>& outer, const std::vector<Point>& inner,
              const std::vector<std::uint8_t>& shades);

// The outline moved by (dx, dy) and scaled by `scale` about the origin first: to place an emblem drawn in its own
// coordinates.
std::vector<Point> Placed(const std::vector<Point>& outline, double dx, double dy, double scale = 1.0);

}  // namespace picturegen
