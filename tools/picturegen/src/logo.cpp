#include "logo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "big_font.h"
#include "failure.h"

namespace picturegen {

namespace {

// A ramp this long steps finer than the eye tells apart on a letter: its nearest step reads smoother than a
// dither pattern would. Short ramps still get the pattern between their few steps.
constexpr int kSmoothRampSteps = 24;

std::uint8_t Shade(const Ramp& ramp, double t, int x, int y) {
    if (ramp.Count() < kSmoothRampSteps) return ramp.Dithered(t, x, y);
    return ramp.Step(static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (ramp.Count() - 1))));
}

// A pixel shows 6/5 as tall as it is wide; distances and normals are measured in that shape.
constexpr double kPixelAspect = 1.2;

int GlyphPixels(const BigGlyph& glyph, const LogoStyle& style) {
    return static_cast<int>(std::lround(glyph.width * style.unitWidth));
}

// How much of each element the letters cover, from 4 x 4 samples: an element at least half covered belongs to
// the face, one covered by less lies on the letters' fringe.
constexpr int kSamples = 4;

Grid<std::uint8_t> RasteriseLetters(std::string_view text, int left, int top, const LogoStyle& style,
                                    std::vector<LetterBox>& boxes) {
    Grid<std::uint8_t> coverage;
    const int height = LogoHeight(style);
    int x0 = left;
    for (char c : text) {
        const BigGlyph& glyph = BigGlyphFor(style.letterforms, c);
        const int width = GlyphPixels(glyph, style);
        for (int y = -1; y <= height; ++y) {
            for (int x = -1; x <= width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double u = (x + (sx + 0.5) / kSamples) / style.unitWidth;
                        const double v = (y + (sy + 0.5) / kSamples) / style.unitHeight;
                        if (u >= 0 && v >= 0 && u <= glyph.width && v <= kBigGlyphHeight && glyph.Covers(u, v)) ++hits;
                    }
                }
                const int cx = x0 + x, cy = top + y;
                if (hits > coverage.At(cx, cy)) coverage.Set(cx, cy, static_cast<std::uint8_t>(hits));
            }
        }
        if (c != ' ') boxes.push_back({c, x0, top, x0 + width, top + height});
        x0 += width + style.letterGap;
    }
    return coverage;
}

constexpr int kFullCoverage = kSamples * kSamples;

Mask FaceOf(const Grid<std::uint8_t>& coverage) {
    Mask face;
    for (int y = 0; y < coverage.Height(); ++y)
        for (int x = 0; x < coverage.Width(); ++x)
            if (2 * coverage.At(x, y) >= kFullCoverage) face.Set(x, y, 1);
    return face;
}

// The fringe: elements the letters cover by a quarter to a half, drawn where nothing else lies, in the rim's dark
// end, so a diagonal or a curve steps down to black through one or two darker colours.
void DrawFringe(Canvas& canvas, const Grid<std::uint8_t>& coverage, const LogoStyle& style) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const int hits = coverage.At(x, y);
            if (4 * hits < kFullCoverage || 2 * hits >= kFullCoverage || canvas.At(x, y) != 0) continue;
            // A quarter covered shows the rim's step above black, each further sixteenth one step brighter.
            canvas.Set(x, y, style.rim->Step(hits - kFullCoverage / 4 + 1));
        }
    }
}

// Extrusion step (1..depth) behind each uncovered pixel, 0 where the extrusion does not reach.
Grid<std::uint8_t> Extrude(const Mask& face, int depth) {
    Grid<std::uint8_t> steps;
    for (int y = 0; y < steps.Height(); ++y) {
        for (int x = 0; x < steps.Width(); ++x) {
            if (face.At(x, y)) continue;
            for (int k = 1; k <= depth; ++k) {
                if (face.At(x - k, y - k)) {
                    steps.Set(x, y, static_cast<std::uint8_t>(k));
                    break;
                }
            }
        }
    }
    return steps;
}

// Distance from a face pixel to the nearest uncovered pixel, and the outward direction towards it (the sum over
// all nearest ones, so a corner faces diagonally).
struct EdgeInfo {
    double distance;
    double nx;
    double ny;
};

EdgeInfo NearestEdge(const Mask& face, int x, int y, int reach) {
    double best = std::numeric_limits<double>::max();
    double sx = 0, sy = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            if (face.At(x + dx, y + dy)) continue;
            const double ex = dx, ey = dy * kPixelAspect;
            const double d = std::sqrt(ex * ex + ey * ey);
            if (d < best - 1e-6) {
                best = d;
                sx = ex;
                sy = ey;
            } else if (d < best + 1e-6) {
                sx += ex;
                sy += ey;
            }
        }
    }
    const double length = std::sqrt(sx * sx + sy * sy);
    if (length == 0) return {best, 0, 0};
    return {best, sx / length, sy / length};
}

void DrawShadow(Canvas& canvas, const Mask& face, const Grid<std::uint8_t>& extrusion, int top,
                const LogoStyle& style) {
    auto solid = [&](int x, int y) { return face.At(x, y) || extrusion.At(x, y); };
    const double height = LogoHeight(style) + style.depth;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (solid(x, y) || !solid(x - style.shadowDx, y - style.shadowDy)) continue;
            const double t = (y - style.shadowDy - top + 0.5) / height;
            canvas.Set(x, y, Shade(*style.shadow, Evaluate(style.shadowCurve, t), x, y));
        }
    }
}

void DrawExtrusion(Canvas& canvas, const Mask& face, const Grid<std::uint8_t>& extrusion, int top,
                   const LogoStyle& style) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const int k = extrusion.At(x, y);
            if (k == 0) continue;
            // Which side of the letter this pixel belongs to: under a bottom edge it faces down (lighter),
            // beside a right edge it faces right (darker).
            const int sx = x - k, sy = y - k;
            const bool underBottom = !face.At(sx, sy + 1);
            const bool besideRight = !face.At(sx + 1, sy);
            const double base = underBottom && !besideRight ? 1.0 : (besideRight && !underBottom ? 0.55 : 0.75);
            const double fade = 0.55 * (k - 1) / std::max(1, style.depth - 1);
            // Less light reaches the lower parts of the letters' sides.
            const double lower = 0.2 * (y - top) / LogoHeight(style);
            if (style.extrusionBack && k == style.depth) {
                canvas.Set(x, y, Shade(*style.extrusionBack, base - lower, x, y));
                continue;
            }
            canvas.Set(x, y, Shade(*style.extrusion, style.extrusionLevel * (base - fade - lower + 0.1), x, y));
        }
    }
}

// Where along its letter, 0 at the left side to 1 at the right, column x lies.
double AcrossLetter(const std::vector<LetterBox>& letters, int x) {
    for (const LetterBox& box : letters)
        if (x >= box.left && x < box.right) return (x - box.left + 0.5) / (box.right - box.left);
    return 1.0;
}

void DrawFace(Canvas& canvas, const Mask& face, int top, const LogoStyle& style, const std::vector<LetterBox>& letters) {
    // Light falls from the upper left, mostly from above.
    const double lx = -0.55, ly = -0.835;
    const double height = LogoHeight(style);
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (!face.At(x, y)) continue;
            const EdgeInfo edge = NearestEdge(face, x, y, style.rimWidth + 1);
            if (edge.distance < style.rimWidth + 0.5) {
                const double lit = edge.nx * lx + edge.ny * ly;
                const double strength = edge.distance < 1.5 ? 1.0 : 0.93;
                // The glint runs along the outer row of the edges facing the light, over the left half of each
                // letter: from the rim's own brightest colour it climbs to the specular ramp's top a quarter of the
                // way across, and to the core colour at its peak and where a corner faces the light squarely.
                if (style.specular && edge.distance < 1.5 && lit > 0.8) {
                    const double closeness = 1.0 - std::abs(AcrossLetter(letters, x) - 0.25) / 0.28;
                    if (closeness > 0 || lit > 0.97) {
                        const bool core = style.specularCore != 0 && (closeness > 0.75 || lit > 0.97);
                        std::uint8_t index = closeness > 0.35 ? style.specular->Brightest() : style.rim->Brightest();
                        if (core) index = static_cast<std::uint8_t>(style.specularCore);
                        canvas.Set(x, y, index);
                        continue;
                    }
                }
                canvas.Set(x, y, Shade(*style.rim, 0.5 + 0.6 * lit * strength, x, y));
            } else {
                const double t = (y - top + 0.5) / height;
                canvas.Set(x, y, Shade(*style.face, Evaluate(style.faceCurve, t), x, y));
            }
        }
    }
}

}  // namespace

int LogoWidth(std::string_view text, const LogoStyle& style) {
    int width = 0;
    for (char c : text) width += GlyphPixels(BigGlyphFor(style.letterforms, c), style) + style.letterGap;
    return text.empty() ? 0 : width - style.letterGap;
}

int LogoHeight(const LogoStyle& style) { return static_cast<int>(kBigGlyphHeight) * style.unitHeight; }

DrawnLogo DrawLogo(Canvas& canvas, std::string_view text, int left, int top, const LogoStyle& style) {
    if (!style.face || !style.rim || !style.extrusion || !style.shadow) Fail("a logo style lacks one of its ramps");
    DrawnLogo logo;
    const Grid<std::uint8_t> coverage = RasteriseLetters(text, left, top, style, logo.letters);
    logo.face = FaceOf(coverage);
    const Grid<std::uint8_t> extrusion = Extrude(logo.face, style.depth);
    DrawShadow(canvas, logo.face, extrusion, top, style);
    DrawExtrusion(canvas, logo.face, extrusion, top, style);
    DrawFace(canvas, logo.face, top, style, logo.letters);
    DrawFringe(canvas, coverage, style);
    for (int y = 0; y < logo.solid.Height(); ++y) {
        for (int x = 0; x < logo.solid.Width(); ++x) {
            if (logo.face.At(x, y) || extrusion.At(x, y)) logo.solid.Set(x, y, 1);
        }
    }
    return logo;
}

}  // namespace picturegen
