#include "sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Each byte of `a` blended towards `b` by w / 256, rounded to nearest. The
// loops are written byte by byte so that the compiler makes them vector
// code (every step fits 16 bits), with wider vectors where the CPU has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PC_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define PC_WIDER_VECTORS
#endif

PC_WIDER_VECTORS void BlendBytes(const uint8_t* a, const uint8_t* b, unsigned w, uint8_t* out, size_t count) {
    const uint16_t keep = static_cast<uint16_t>(256 - w), take = static_cast<uint16_t>(w);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>((a[i] * keep + b[i] * take + 128) >> 8);
}

PC_WIDER_VECTORS void BlendBytes(const uint8_t* a, const uint8_t* b, const uint8_t* w, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint16_t take = w[i], keep = static_cast<uint16_t>(256 - take);
        out[i] = static_cast<uint8_t>((a[i] * keep + b[i] * take + 128) >> 8);
    }
}

uint8_t* Bytes(uint32_t* pixels) { return reinterpret_cast<uint8_t*>(pixels); }
const uint8_t* Bytes(const uint32_t* pixels) { return reinterpret_cast<const uint8_t*>(pixels); }

}  // namespace

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

namespace {

template <typename Pixel>
bool SameRun(const Pixel* a, const Pixel* b, int count) {
    return count <= 0 || std::memcmp(a, b, static_cast<size_t>(count) * sizeof(Pixel)) == 0;
}


// The top and bottom rows that differ are found from each end; between them
// only the parts of a row outside the columns found so far are looked at,
// so that a fade (every row differs) reads each row about once.
template <typename Pixel>
PixelRect ChangedAreaOf(const Pixel* before, const Pixel* after, int width, int height) {
    auto row = [&](const Pixel* picture, int y) { return picture + static_cast<size_t>(y) * width; };
    int top = 0;
    while (top < height && SameRun(row(before, top), row(after, top), width)) ++top;
    if (top == height) return {};
    int bottom = height - 1;
    while (SameRun(row(before, bottom), row(after, bottom), width)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const Pixel* a = row(before, y);
        const Pixel* b = row(after, y);
        if (!SameRun(a, b, left)) {
            int first = 0;
            while (a[first] == b[first]) ++first;
            left = first;
        }
        if (!SameRun(a + right + 1, b + right + 1, width - right - 1)) {
            int last = width - 1;
            while (a[last] == b[last]) --last;
            right = last;
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

template <typename Pixel>
std::vector<PixelRect> ChangedBandsOf(const Pixel* before, const Pixel* after, int width, int height,
                                      int bandHeight) {
    std::vector<PixelRect> bands;
    for (int top = 0; top < height; top += bandHeight) {
        const size_t offset = static_cast<size_t>(top) * width;
        PixelRect band = ChangedAreaOf(before + offset, after + offset, width, std::min(bandHeight, height - top));
        band.y += top;
        bands.push_back(band);
    }
    return bands;
}

}  // namespace

PixelRect ChangedArea(const uint32_t* before, const uint32_t* after, int width, int height) {
    return ChangedAreaOf(before, after, width, height);
}

PixelRect ChangedArea(const uint8_t* before, const uint8_t* after, int width, int height) {
    return ChangedAreaOf(before, after, width, height);
}

std::vector<PixelRect> ChangedBands(const uint32_t* before, const uint32_t* after, int width, int height,
                                    int bandHeight) {
    return ChangedBandsOf(before, after, width, height, bandHeight);
}

std::vector<PixelRect> ChangedBands(const uint8_t* before, const uint8_t* after, int width, int height,
                                    int bandHeight) {
    return ChangedBandsOf(before, after, width, height, bandHeight);
}

std::vector<PixelRect> JoinBands(const std::vector<PixelRect>& bands) {
    auto area = [](const PixelRect& r) { return static_cast<int64_t>(r.width) * r.height; };
    std::vector<PixelRect> joined;
    bool follows = false;   // whether the last band was a part of joined.back()
    for (const PixelRect& band : bands) {
        if (band.Empty()) {
            follows = false;
            continue;
        }
        if (follows) {
            PixelRect& last = joined.back();
            const PixelRect both = Union(last, band);
            if (area(both) * 8 <= (area(last) + area(band)) * 9) {
                last = both;
                continue;
            }
        }
        joined.push_back(band);
        follows = true;
    }
    return joined;
}

void SharpScaler::Configure(int sourceWidth, int sourceHeight, const DisplayLayout& layout) {
    sourceWidth_ = sourceWidth;
    columns_ = AxisTaps(sourceWidth, layout.scaleX, layout.width);
    rows_ = AxisTaps(sourceHeight, layout.scaleY, layout.height);
    columnsBlend_ = false;
    columnWeights_.assign(columns_.size() * 4, 0);
    for (size_t x = 0; x < columns_.size(); ++x) {
        std::fill_n(&columnWeights_[x * 4], 4, columns_[x].weight);
        columnsBlend_ = columnsBlend_ || columns_[x].weight != 0;
    }
    for (auto& row : across_) row.assign(columns_.size(), 0);
    left_.assign(columns_.size(), 0);
    right_.assign(columns_.size(), 0);
}

// The block picture is sampled at each output pixel's centre, between the
// two nearest block pixels, as a linear texture filter samples.
std::vector<SharpScaler::Tap> SharpScaler::AxisTaps(int sourceSize, int factor, int outputSize) {
    const int64_t enlarged = static_cast<int64_t>(sourceSize) * factor;
    const int64_t scale = 2 * static_cast<int64_t>(outputSize);
    std::vector<Tap> taps(static_cast<size_t>(outputSize));
    for (int o = 0; o < outputSize; ++o) {
        // The sample's place in block pixels, times 2 x outputSize.
        const int64_t place = (2 * static_cast<int64_t>(o) + 1) * enlarged - outputSize;
        int64_t below = FloorDiv(place, scale);
        const int64_t fraction = place - below * scale;
        int64_t weight = (fraction * 256 + outputSize) / scale;
        if (weight == 256) {
            ++below;
            weight = 0;
        }
        const int64_t above = std::clamp<int64_t>(below + 1, 0, enlarged - 1);
        below = std::clamp<int64_t>(below, 0, enlarged - 1);
        Tap& tap = taps[static_cast<size_t>(o)];
        tap.first = static_cast<int>(below / factor);
        tap.second = static_cast<int>(above / factor);
        if (tap.first == tap.second) weight = 0;
        if (weight == 0) tap.second = tap.first;
        tap.weight = static_cast<uint8_t>(weight);
    }
    return taps;
}

// The output pixels [first, end) of one axis whose taps touch source pixels
// [from, to). Both taps of an output pixel are at most one source pixel
// apart and never go back from one output pixel to the next, so those
// output pixels are the ones whose second tap is at `from` or beyond and
// whose first tap is before `to`, found by halving.
std::pair<int, int> SharpScaler::OutputSpan(const std::vector<Tap>& taps, int from, int to) {
    const auto begin = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < from; });
    const auto end = std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.first < to; });
    if (begin == end) return {-1, -1};
    return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
}

PixelRect SharpScaler::OutputOf(const PixelRect& changed) const {
    if (changed.Empty()) return {};
    const auto [left, right] = OutputSpan(columns_, changed.x, changed.x + changed.width);
    const auto [top, bottom] = OutputSpan(rows_, changed.y, changed.y + changed.height);
    if (left < 0 || top < 0) return {};
    return {left, top, right - left, bottom - top};
}

// Whether source rows a and b are equal in the columns that the output
// columns of `area` sample.
bool SharpScaler::SameRows(const uint32_t* source, int a, int b, const PixelRect& area) const {
    const size_t width = static_cast<size_t>(sourceWidth_);
    const int first = columns_[static_cast<size_t>(area.x)].first;
    const int last = columns_[static_cast<size_t>(area.x + area.width - 1)].second;
    return std::memcmp(source + static_cast<size_t>(a) * width + first, source + static_cast<size_t>(b) * width + first,
                       static_cast<size_t>(last - first + 1) * sizeof(uint32_t)) == 0;
}

// Source row `row` scaled across the columns of `area`. Each of the two
// buffers stands for a run of equal source rows (most scan lines of a text
// screen equal the one above): a row equal to the newest buffer's last one
// joins its run without being scaled again. Rows are asked for going down,
// and `keep` (the other row of an output row) is never written over.
const uint32_t* SharpScaler::Across(const uint32_t* source, int row, const PixelRect& area,
                                    const uint32_t* keep) const {
    for (int b = 0; b < 2; ++b)
        if (row >= held_[b].first && row <= held_[b].last) return across_[b].data();
    const int newest = newest_;
    if (row == held_[newest].last + 1 && SameRows(source, row - 1, row, area)) {
        held_[newest].last = row;
        return across_[newest].data();
    }
    newest_ = keep == across_[1 - newest].data() ? newest : 1 - newest;
    held_[newest_] = {row, row};
    uint32_t* out = across_[newest_].data();
    const uint32_t* from = source + static_cast<size_t>(row) * sourceWidth_;
    const Tap* tap = &columns_[static_cast<size_t>(area.x)];
    if (!columnsBlend_) {
        for (int i = 0; i < area.width; ++i) out[i] = from[tap[i].first];
        return out;
    }
    for (int i = 0; i < area.width; ++i) {
        left_[static_cast<size_t>(i)] = from[tap[i].first];
        right_[static_cast<size_t>(i)] = from[tap[i].second];
    }
    BlendBytes(Bytes(left_.data()), Bytes(right_.data()), &columnWeights_[static_cast<size_t>(area.x) * 4], Bytes(out),
               static_cast<size_t>(area.width) * 4);
    return out;
}

void SharpScaler::Scale(const uint32_t* source, const PixelRect& area, uint32_t* dest, int destPitch) const {
    if (area.Empty()) return;
    held_[0] = held_[1] = {-2, -2};
    for (int y = area.y; y < area.y + area.height; ++y) {
        const Tap& tap = rows_[static_cast<size_t>(y)];
        uint32_t* out = dest + static_cast<size_t>(y) * destPitch + area.x;
        const uint32_t* upper = Across(source, tap.first, area, nullptr);
        const uint32_t* lower = tap.weight == 0 ? upper : Across(source, tap.second, area, upper);
        if (lower == upper) {
            std::memcpy(out, upper, static_cast<size_t>(area.width) * sizeof(uint32_t));
            continue;
        }
        BlendBytes(Bytes(upper), Bytes(lower), tap.weight, Bytes(out), static_cast<size_t>(area.width) * 4);
    }
}

}  // namespace pc
