// The enlargement of the screen done on the CPU, for windows drawn without a
// GPU: each source pixel made a block of whole factors (nearest), and that
// block picture filtered linearly to the layout's size, as the renderer path
// does with two textures. Rows and columns are looked up in tables made once
// per layout, and only the part of the picture that changed is redone.
#pragma once

#include <cstdint>
#include <vector>

#include "display_layout.h"

namespace pc {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The smallest rectangle holding both (an empty one adds nothing).
PixelRect Union(const PixelRect& a, const PixelRect& b);

// The pixels in which two pictures of `width` x `height` differ, as the
// smallest rectangle around them; empty when they are equal.
PixelRect ChangedArea(const uint32_t* before, const uint32_t* after, int width, int height);

// ChangedArea for each band of `bandHeight` rows from the top (the last one
// may be shorter), in the whole picture's coordinates: what a fade of text
// on a black screen changes, without the black rows and margins between.
std::vector<PixelRect> ChangedBands(const uint32_t* before, const uint32_t* after, int width, int height,
                                    int bandHeight);
// The same for pictures of one byte a pixel (colour numbers).
PixelRect ChangedArea(const uint8_t* before, const uint8_t* after, int width, int height);
std::vector<PixelRect> ChangedBands(const uint8_t* before, const uint8_t* after, int width, int height,
                                    int bandHeight);

// The non-empty bands, top to bottom, with neighbours joined where the
// rectangle around both is little larger than the two: fewer, larger parts
// to redo and send (a whole picture in a fade of mode 13h), without joining
// across black rows.
std::vector<PixelRect> JoinBands(const std::vector<PixelRect>& bands);

class SharpScaler {
public:
    // For a `sourceWidth` x `sourceHeight` picture shown at the layout's
    // size with its whole factors.
    void Configure(int sourceWidth, int sourceHeight, const DisplayLayout& layout);

    // The output pixels (counted from the picture's corner) that depend on
    // the source pixels of `changed`.
    PixelRect OutputOf(const PixelRect& changed) const;

    // Writes the output pixels of `area` from `source` (sourceWidth pixels a
    // row) into `dest`, which points at the picture's corner and has
    // `destPitch` pixels a row.
    void Scale(const uint32_t* source, const PixelRect& area, uint32_t* dest, int destPitch) const;

    // An output row (or column): source row `first`, blended towards
    // `second` by weight / 256 (weight 0, and second == first, when it lies
    // inside one block).
    struct Tap {
        int first = 0, second = 0;
        uint8_t weight = 0;
    };
    const std::vector<Tap>& RowTaps() const { return rows_; }
    const std::vector<Tap>& ColumnTaps() const { return columns_; }

private:
    static std::vector<Tap> AxisTaps(int sourceSize, int factor, int outputSize);
    static std::pair<int, int> OutputSpan(const std::vector<Tap>& taps, int first, int end);
    bool SameRows(const uint32_t* source, int a, int b, const PixelRect& area) const;
    const uint32_t* Across(const uint32_t* source, int row, const PixelRect& area, const uint32_t* keep) const;

    int sourceWidth_ = 0;
    std::vector<Tap> rows_;
    std::vector<Tap> columns_;
    bool columnsBlend_ = false;           // whether any output column is a blend
    std::vector<uint8_t> columnWeights_;  // each column's weight, once for each byte of its pixel
    // Source rows scaled across, each buffer for a run of equal rows.
    struct Rows {
        int first = -2, last = -2;
    };
    mutable std::vector<uint32_t> across_[2];
    mutable Rows held_[2];
    mutable int newest_ = 0;
    mutable std::vector<uint32_t> left_, right_;   // a row's two samples for each output column
};

}  // namespace pc
