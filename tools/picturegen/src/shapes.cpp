#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "failure.h"

namespace picturegen {

void FillPolygon(Canvas& canvas, const std::vector<Point>& corners, std::uint8_t index) {
    if (corners.size() < 3) return;
    double top = corners.front().y, bottom = top;
    for (const Point& p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(canvas.Height() - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            // Half-open in y, so a corner shared by two edges counts once.
            if ((a.y <= cy) == (b.y <= cy)) continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Elements whose centre x + 0.5 lies in [from, to).
            const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int to = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            for (int x = from; x < to; ++x) canvas.Set(x, y, index);
        }
    }
}

void DrawFacets(Canvas& canvas, const std::vector<Facet>& facets) {
    for (const Facet& facet : facets) FillPolygon(canvas, facet.corners, facet.index);
}

void DrawBand(Canvas& canvas, const std::vector<Point>& outer, const std::vector<Point>& inner,
              const std::vector<std::uint8_t>& shades) {
    if (outer.size() != inner.size() || outer.size() != shades.size()) {
        Fail("a band needs as many shades as corners on each outline (" + std::to_string(outer.size()) + ", " +
             std::to_string(inner.size()) + ", " + std::to_string(shades.size()) + ")");
    }
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::size_t next = (i + 1) % outer.size();
        FillPolygon(canvas, {outer[i], outer[next], inner[next], inner[i]}, shades[i]);
    }
}

std::vector<Point> Placed(const std::vector<Point>& outline, double dx, double dy, double scale) {
    std::vector<Point> placed;
    placed.reserve(outline.size());
    for (const Point& p : outline) placed.push_back({p.x * scale + dx, p.y * scale + dy});
    return placed;
}

}  // namespace picturegen
