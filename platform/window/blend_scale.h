// SharpScaler's enlargement kept in colour numbers. Each output pixel is an
// index into a table of blends: the distinct combinations of source colour
// numbers and weights the enlargement mixes (most output pixels are one
// number at full weight, edge pixels mix two or four). Cells change rarely;
// in a fade only the colours behind the numbers do, and a picture is then
// the table's colours, worked out once, looked up for each pixel.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "display_layout.h"
#include "screen_render.h"
#include "sharp_scale.h"

namespace pc {

class BlendScaler {
public:
    // Output rows are grouped in bands of this many for finding which parts
    // use a colour number.
    static constexpr int kBandRows = 16;
    // Indices are 16 bits: at most this many blends, the 256 single numbers first.
    static constexpr size_t kMaxBlends = 65536;

    void Configure(int sourceWidth, int sourceHeight, const DisplayLayout& layout);
    PixelRect OutputOf(const PixelRect& changed) const { return scaler_.OutputOf(changed); }

    // Indexes the output pixels of `area` from `numbers` (sourceWidth a
    // row). When the table is full it is made anew for the whole picture;
    // false when even that does not fit, and nothing can be written then.
    bool Index(const uint8_t* numbers, const PixelRect& area);
    // The colours of the 256 numbers (0x00RRGGBB); the blends' colours are
    // worked out again where they changed or are new. Returns the numbers
    // whose colour changed.
    std::bitset<256> SetColours(const std::array<uint32_t, 256>& colours);
    // The output pixels of output band `band` that mix any of `numbers`, as
    // the rectangle around them.
    PixelRect UsersOf(int band, const std::bitset<256>& numbers) const;
    int BandCount() const { return static_cast<int>(bandUsers_.size() / 256); }
    // Writes the output pixels of `area` into `dest`, as SharpScaler::Scale.
    void Write(const PixelRect& area, uint32_t* dest, int destPitch) const;

    size_t BlendCount() const { return blends_.size(); }
    // Spoils one blend's colour, for checks that a wrong table shows.
    void SpoilBlendForTest(size_t blend) { blendColours_.at(blend) ^= 0x010101u; }

private:
    struct Blend {
        std::array<uint8_t, 4> numbers{};   // upper left, upper right, lower left, lower right
        uint8_t across = 0, down = 0;       // weights / 256
    };
    // Where a colour number is used in an output band: columns [left, right).
    struct Users {
        int left = 0, right = 0;
    };
    void Clear();
    bool IndexArea(const uint8_t* numbers, const PixelRect& area);
    int Find(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t across, uint8_t down);
    void FindUsers(int band);
    uint32_t ColourOf(const Blend& blend) const;

    SharpScaler scaler_;
    int sourceWidth_ = 0, width_ = 0, height_ = 0;
    std::vector<Blend> blends_;
    std::vector<uint32_t> blendColours_;
    size_t coloured_ = 0;                  // blends [0, coloured_) have their colour
    std::array<uint32_t, 256> colours_{};
    std::vector<uint16_t> index_;          // the output pixels, width_ a row
    std::vector<uint8_t> sameAsAbove_;     // whether an output row's indices are the row above's
    // The table's look-up by key, open addressing: 0 is an empty slot.
    std::vector<uint64_t> slotKeys_;
    std::vector<uint16_t> slotBlends_;
    std::vector<Users> bandUsers_;         // 256 for each output band
};

// A screen in colour numbers, enlarged into a window's picture by a
// BlendScaler and kept: after a change only what changed is redone.
class BlendedPicture {
public:
    // Takes a copy of the newest screen; one of another size must be laid
    // out with Redo before the next Update.
    void Take(const ColourNumbers& screen);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& numbers() const { return numbers_; }
    const std::array<uint32_t, 256>& colours() const { return colours_; }

    // Lays the picture out anew and writes all of it (`dest` at the
    // picture's corner, `destPitch` pixels a row); false when its blends do
    // not fit in a table, and nothing was written.
    bool Redo(const DisplayLayout& layout, uint32_t* dest, int destPitch);
    // Writes the output pixels changed by the screens taken since the last
    // Redo or Update and sets `written` to the parts (output coordinates);
    // false when the blends no longer fit, and Redo is needed.
    bool Update(uint32_t* dest, int destPitch, std::vector<PixelRect>& written);

    BlendScaler& scaler() { return scaler_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> numbers_;
    std::array<uint32_t, 256> colours_{};
    std::vector<PixelRect> changed_;       // each band's changed numbers since the last Update
    std::vector<PixelRect> redo_;          // the parts of each output band to write
    BlendScaler scaler_;
};

}  // namespace pc
