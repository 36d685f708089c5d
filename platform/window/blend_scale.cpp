/*
 * Scales a picture of colour numbers smoothly while keeping the costly work apart from the
 * colours. Each output pixel holds the index of a blend, meaning up to four source numbers and two
 * weights, and each blend's colour is computed once. A palette change therefore recolours the
 * blends and rewrites only the pixels that use them. BlendedPicture collects changes in Take; Redo
 * draws everything after a new size or layout, and Update only what changed. Both must index
 * first, then set the colours, then write.
 */
#include "blend_scale.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pc {

namespace {

constexpr int kSlotBits = 17;   // twice the most blends, so that probes stay short
// Lies above the fields packed by Key, so no key is 0 and 0 can mark an empty slot.
constexpr uint64_t kUsedSlot = uint64_t{1} << 48;

uint64_t Key(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t across, uint8_t down) {
    return kUsedSlot | uint64_t{a} | uint64_t{b} << 8 | uint64_t{c} << 16 | uint64_t{d} << 24 |
           uint64_t{across} << 32 | uint64_t{down} << 40;
}

// Multiplying spreads the key's bits upwards; the top 17 then give a slot from 0 to 131071.
size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)); }

// Each byte of p blended towards q by w / 256, rounded as SharpScaler
// does. Red and blue are done together in 16-bit lanes, in which
// a * (256 - w) + b * w + 128 never carries into the next lane.
uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t keep = 256 - w;
    // For bytes 100 and 200 with w = 64: 100 * 192 + 200 * 64 + 128 = 32128, and shifted right by
    // 8 that is 125. The largest sum, 255 * 256 + 128 = 65408, still fits 16 bits.
    const uint32_t redBlue = ((p & 0x00FF00FF) * keep + (q & 0x00FF00FF) * w + 0x00800080) >> 8 & 0x00FF00FF;
    // These bytes were shifted down before the product, so its high bytes already stand in their
    // final places and need only the mask.
    const uint32_t greenTop = ((p >> 8 & 0x00FF00FF) * keep + (q >> 8 & 0x00FF00FF) * w + 0x00800080) & 0xFF00FF00;
    return redBlue | greenTop;
}

}  // namespace

// Must run before indexing, and again for each new size or layout: it sizes the tables by the
// output and forgets all blends.
void BlendScaler::Configure(int sourceWidth, int sourceHeight, const DisplayLayout& layout) {
    scaler_.Configure(sourceWidth, sourceHeight, layout);
    sourceWidth_ = sourceWidth;
    width_ = layout.width;
    height_ = layout.height;
    index_.assign(static_cast<size_t>(width_) * height_, 0);
    sameAsAbove_.assign(static_cast<size_t>(height_), 0);
    bandUsers_.assign(static_cast<size_t>((height_ + kBandRows - 1) / kBandRows) * 256, Users{});
    Clear();
}

// The table with the single numbers only; every blend's colour to be found.
void BlendScaler::Clear() {
    // Entries 0 to 255 stand for the plain numbers, so a pixel's number is also its blend index
    // and needs no search.
    blends_.resize(256);
    for (int n = 0; n < 256; ++n) {
        const auto number = static_cast<uint8_t>(n);
        blends_[static_cast<size_t>(n)] = Blend{{number, number, number, number}, 0, 0};
    }
    slotKeys_.assign(size_t{1} << kSlotBits, 0);
    slotBlends_.assign(size_t{1} << kSlotBits, 0);
    coloured_ = 0;
}

// The blend of an output pixel from its four source numbers and weights.
// A weight that mixes equal colours changes nothing and is dropped, so that
// equal mixtures share one blend; -1 when the table is full.
int BlendScaler::Find(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t across, uint8_t down) {
    // Numbers 5, 5, 9, 9 with down = 0 lose their across weight here, then have the lower pair
    // replaced by the upper one, and end as plain number 5. Overwriting the unused numbers also
    // keeps FindUsers from listing colours that have no effect.
    if (a == b && c == d) across = 0;
    if (across == 0) {
        b = a;
        d = c;
    }
    if (a == c && b == d) down = 0;
    if (down == 0) {
        c = a;
        d = b;
    }
    if (across == 0 && down == 0) return a;
    const uint64_t key = Key(a, b, c, d, across, down);
    const size_t mask = (size_t{1} << kSlotBits) - 1;
    // Linear probing that wraps at the end of the table; it ends because the table has more slots
    // than there can be blends.
    for (size_t slot = Slot(key);; slot = (slot + 1) & mask) {
        if (slotKeys_[slot] == key) return slotBlends_[slot];
        if (slotKeys_[slot] != 0) continue;
        // Checked only once the key is known to be absent, so known blends are still found in a
        // full table.
        if (blends_.size() >= kMaxBlends) return -1;
        slotKeys_[slot] = key;
        slotBlends_[slot] = static_cast<uint16_t>(blends_.size());
        blends_.push_back(Blend{{a, b, c, d}, across, down});
        return static_cast<int>(blends_.size() - 1);
    }
}

// Gives each pixel of the area its blend. On false, when the table is full, the area is left
// partly indexed, and Index has to start over.
bool BlendScaler::IndexArea(const uint8_t* numbers, const PixelRect& area) {
    const std::vector<SharpScaler::Tap>& rows = scaler_.RowTaps();
    const SharpScaler::Tap* column = &scaler_.ColumnTaps()[static_cast<size_t>(area.x)];
    for (int y = area.y; y < area.y + area.height; ++y) {
        const SharpScaler::Tap& row = rows[static_cast<size_t>(y)];
        const uint8_t* upper = numbers + static_cast<size_t>(row.first) * sourceWidth_;
        const uint8_t* lower = numbers + static_cast<size_t>(row.second) * sourceWidth_;
        uint16_t* out = &index_[static_cast<size_t>(y) * width_ + area.x];
        for (int i = 0; i < area.width; ++i) {
            const uint8_t a = upper[column[i].first], b = upper[column[i].second];
            const uint8_t c = lower[column[i].first], d = lower[column[i].second];
            // Inside a block of one colour the weights do not matter, so the search is skipped.
            if (a == b && a == c && a == d) {
                out[i] = a;
                continue;
            }
            const int blend = Find(a, b, c, d, column[i].weight, row.weight);
            if (blend < 0) return false;
            out[i] = static_cast<uint16_t>(blend);
        }
    }
    return true;
}

bool BlendScaler::Index(const uint8_t* numbers, const PixelRect& area) {
    if (area.Empty()) return true;
    int firstBand = area.y / kBandRows, lastBand = (area.y + area.height - 1) / kBandRows;
    if (!IndexArea(numbers, area)) {
        // Blends no longer used since cells changed fill the table: start afresh.
        Clear();
        // Clear made every stored index meaningless, so the whole output is indexed again, not
        // just the area. If even that overflows, the picture has too many different blends for
        // this method.
        if (!IndexArea(numbers, {0, 0, width_, height_})) return false;
        firstBand = 0;
        lastBand = BandCount() - 1;
    }
    for (int band = firstBand; band <= lastBand; ++band) FindUsers(band);
    // Goes one row past the last band, because that row's comparison with the row above may have
    // changed too. Row 0 has none above and keeps its 0.
    const int top = std::max(1, firstBand * kBandRows), bottom = std::min(height_, (lastBand + 1) * kBandRows + 1);
    for (int y = top; y < bottom; ++y) {
        const uint16_t* row = &index_[static_cast<size_t>(y) * width_];
        sameAsAbove_[static_cast<size_t>(y)] = std::memcmp(row, row - width_, width_ * sizeof(uint16_t)) == 0;
    }
    return true;
}

// Notes for each colour number the leftmost and rightmost use within the band; right is exclusive,
// and -1 means unused.
void BlendScaler::FindUsers(int band) {
    Users* users = &bandUsers_[static_cast<size_t>(band) * 256];
    std::fill_n(users, 256, Users{std::numeric_limits<int>::max(), -1});
    const int top = band * kBandRows, bottom = std::min(height_, top + kBandRows);
    for (int y = top; y < bottom; ++y) {
        const uint16_t* row = &index_[static_cast<size_t>(y) * width_];
        // Steps by runs of equal blends, so that wide areas of one colour cost one update per
        // number.
        for (int x = 0; x < width_;) {
            const uint16_t blend = row[x];
            int end = x + 1;
            while (end < width_ && row[end] == blend) ++end;
            for (uint8_t number : blends_[blend].numbers) {
                Users& u = users[number];
                u.left = std::min(u.left, x);
                u.right = std::max(u.right, end);
            }
            x = end;
        }
    }
}

uint32_t BlendScaler::ColourOf(const Blend& blend) const {
    const auto& n = blend.numbers;
    const uint32_t upper = Mix(colours_[n[0]], colours_[n[1]], blend.across);
    // Without a down weight the lower pair has no influence and its mix is saved.
    if (blend.down == 0) return upper;
    return Mix(upper, Mix(colours_[n[2]], colours_[n[3]], blend.across), blend.down);
}

// Returns the numbers whose colour changed. The blends must be complete by now, since Write looks
// up only colours computed here.
std::bitset<256> BlendScaler::SetColours(const std::array<uint32_t, 256>& colours) {
    std::bitset<256> changed;
    for (size_t n = 0; n < 256; ++n) changed[n] = colours[n] != colours_[n];
    colours_ = colours;
    // Any changed colour recomputes all blends; otherwise only new ones are done, such as 300 to
    // 309 when 300 of 310 had colours.
    if (changed.any()) coloured_ = 0;
    blendColours_.resize(blends_.size());
    for (size_t i = coloured_; i < blends_.size(); ++i) blendColours_[i] = ColourOf(blends_[i]);
    coloured_ = blends_.size();
    return changed;
}

// One rectangle around all uses, gaps included: uses at 10 to 20 and at 50 to 60 give left 10 and
// width 50. It is empty when the band uses none of the numbers.
PixelRect BlendScaler::UsersOf(int band, const std::bitset<256>& numbers) const {
    const Users* users = &bandUsers_[static_cast<size_t>(band) * 256];
    int left = std::numeric_limits<int>::max(), right = -1;
    for (size_t n = 0; n < 256; ++n) {
        if (!numbers[n] || users[n].right < 0) continue;
        left = std::min(left, users[n].left);
        right = std::max(right, users[n].right);
    }
    if (right < 0) return {};
    const int top = band * kBandRows;
    return {left, top, right - left, std::min(height_, top + kBandRows) - top};
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC builds the function twice and picks the version for the running CPU at load time.
#define PC_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define PC_WIDER_VECTORS
#endif

// Made gather instructions where the CPU has them.
PC_WIDER_VECTORS void LookUp(const uint16_t* __restrict blend, const uint32_t* __restrict colour,
                             uint32_t* __restrict out, int count) {
    for (int i = 0; i < count; ++i) out[i] = colour[blend[i]];
}

}  // namespace

// An output row indexed like the one above it (both inside one source row's
// block, or the same glyph line again) is a copy of it.
void BlendScaler::Write(const PixelRect& area, uint32_t* dest, int destPitch) const {
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* out = dest + static_cast<size_t>(y) * destPitch + area.x;
        // The area's first row is always looked up, since the row above it in dest lies outside
        // this write and may be out of date. destPitch counts pixels, not bytes.
        if (y > area.y && sameAsAbove_[static_cast<size_t>(y)]) {
            std::memcpy(out, out - destPitch, static_cast<size_t>(area.width) * sizeof(uint32_t));
            continue;
        }
        LookUp(&index_[static_cast<size_t>(y) * width_ + area.x], blendColours_.data(), out, area.width);
    }
}

namespace {

// Rows of the screen whose changes are found together: a text row.
constexpr int kScreenBandRows = 16;

}  // namespace

void BlendedPicture::Take(const ColourNumbers& screen) {
    const size_t size = static_cast<size_t>(screen.width) * screen.height;
    if (screen.width != width_ || screen.height != height_ || numbers_.size() != size) {
        width_ = screen.width;
        height_ = screen.height;
        numbers_.assign(screen.numbers, screen.numbers + size);
        // A new size leaves no record of what changed, so only Redo can bring the output up to
        // date.
        changed_.clear();
    } else {
        const std::vector<PixelRect> bands =
            ChangedBands(numbers_.data(), screen.numbers, width_, height_, kScreenBandRows);
        changed_.resize(bands.size());
        bool any = false;
        for (size_t i = 0; i < bands.size(); ++i) {
            // Joined with earlier changes, so several calls may come before one Update without
            // losing any.
            changed_[i] = Union(changed_[i], bands[i]);
            any = any || !bands[i].Empty();
        }
        if (any) std::memcpy(numbers_.data(), screen.numbers, size);
    }
    // Entries past colourCount become 0, so leftovers of an earlier palette do not count as
    // changes.
    colours_.fill(0);
    std::copy_n(screen.colours.begin(), std::clamp(screen.colourCount, 0, 256), colours_.begin());
}

// Returns false when there is no picture yet or its blends do not fit; dest is then untouched.
bool BlendedPicture::Redo(const DisplayLayout& layout, uint32_t* dest, int destPitch) {
    std::fill(changed_.begin(), changed_.end(), PixelRect{});
    scaler_.Configure(width_, height_, layout);
    const PixelRect whole{0, 0, layout.width, layout.height};
    if (numbers_.empty() || !scaler_.Index(numbers_.data(), whole)) return false;
    scaler_.SetColours(colours_);
    scaler_.Write(whole, dest, destPitch);
    return true;
}

// Rewrites what changed since the last call and lists it in `written`. Indexing, the one step that
// can fail, comes before any write, so after false dest still shows the old picture.
bool BlendedPicture::Update(uint32_t* dest, int destPitch, std::vector<PixelRect>& written) {
    written.clear();
    redo_.assign(static_cast<size_t>(scaler_.BandCount()), PixelRect{});
    // Cuts an area at the band borders and joins each piece to its band's rectangle, so pixels
    // both changed and recoloured are written once.
    auto add = [&](const PixelRect& area) {
        if (area.Empty()) return;
        for (int band = area.y / BlendScaler::kBandRows; band <= (area.y + area.height - 1) / BlendScaler::kBandRows;
             ++band) {
            const int top = std::max(area.y, band * BlendScaler::kBandRows);
            const int bottom = std::min(area.y + area.height, (band + 1) * BlendScaler::kBandRows);
            PixelRect& part = redo_[static_cast<size_t>(band)];
            part = Union(part, PixelRect{area.x, top, area.width, bottom - top});
        }
    };
    for (const PixelRect& band : JoinBands(changed_)) {
        const PixelRect area = scaler_.OutputOf(band);
        if (area.Empty()) continue;
        if (!scaler_.Index(numbers_.data(), area)) return false;
        add(area);
    }
    std::fill(changed_.begin(), changed_.end(), PixelRect{});
    // After the indexing, so that new blends get colours and UsersOf sees the current uses.
    const std::bitset<256> recoloured = scaler_.SetColours(colours_);
    if (recoloured.any())
        for (int band = 0; band < scaler_.BandCount(); ++band) add(scaler_.UsersOf(band, recoloured));
    for (const PixelRect& part : JoinBands(redo_)) {
        scaler_.Write(part, dest, destPitch);
        written.push_back(part);
    }
    return true;
}

}  // namespace pc
