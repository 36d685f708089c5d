#include "mod_format.h"

#include <algorithm>
#include <array>

namespace pc::mod {

namespace {

// The tags that four-channel, 31-instrument modules carry: ProTracker's own,
// ProTracker's for more than 64 patterns, and two other trackers' names.
constexpr std::array<std::string_view, 4> kFourChannelTags = {"M.K.", "M!K!", "FLT4", "4CHN"};

size_t BigEndianWord(std::span<const uint8_t> file, size_t at) {
    return static_cast<size_t>(file[at]) << 8 | file[at + 1];
}

// Sample lengths are stored in 16-bit words.
size_t SampleBytes(std::span<const uint8_t> file) {
    size_t total = 0;
    for (int i = 0; i < kInstruments; ++i) {
        size_t header = kTitleBytes + static_cast<size_t>(i) * kSampleHeaderBytes;
        total += BigEndianWord(file, header + 22) * 2;
    }
    return total;
}

}  // namespace

Verdict CheckModule(std::span<const uint8_t> file, Layout* layout) {
    if (file.size() < kHeaderBytes) return Verdict::CutInHeader;
    std::string_view tag(reinterpret_cast<const char*>(file.data() + kTagOffset), 4);
    if (std::find(kFourChannelTags.begin(), kFourChannelTags.end(), tag) == kFourChannelTags.end())
        return Verdict::NotFourChannel;

    Layout found;
    found.songLength = file[kSongLengthOffset];
    if (found.songLength < 1 || found.songLength > kOrderEntries) return Verdict::BadSongLength;
    // Every pattern up to the highest one named anywhere in the order table is
    // stored, also when the song itself does not reach it.
    auto orders = file.subspan(kOrdersOffset, kOrderEntries);
    found.patterns = *std::max_element(orders.begin(), orders.end()) + 1;
    found.sampleBytes = SampleBytes(file);
    size_t patternsEnd = kHeaderBytes + static_cast<size_t>(found.patterns) * kPatternBytes;
    found.requiredBytes = patternsEnd + found.sampleBytes;
    if (layout) *layout = found;

    if (file.size() < patternsEnd) return Verdict::CutInPatterns;
    if (file.size() < found.requiredBytes) return Verdict::CutInSamples;
    return Verdict::Ok;
}

std::string_view VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::CutInHeader: return "cut in header";
    case Verdict::NotFourChannel: return "not a four-channel module";
    case Verdict::BadSongLength: return "bad song length";
    case Verdict::CutInPatterns: return "cut in patterns";
    case Verdict::CutInSamples: return "cut in samples";
    }
    return "?";
}

void StripVolumeSlides(std::span<uint8_t> file, const Layout& layout) {
    constexpr uint8_t kVolumeSlide = 0xA;
    size_t end = std::min(file.size(), kHeaderBytes + static_cast<size_t>(layout.patterns) * kPatternBytes);
    // A cell: sample and period in bytes 0-1, sample low nibble and effect in byte 2, parameter in byte 3.
    for (size_t cell = kHeaderBytes; cell + kCellBytes <= end; cell += kCellBytes) {
        if ((file[cell + 2] & 0x0F) != kVolumeSlide) continue;
        file[cell + 2] &= 0xF0;
        file[cell + 3] = 0;
    }
}

void RestartAtFirstOrder(std::span<uint8_t> file) {
    if (file.size() > kRestartOffset) file[kRestartOffset] = 0;
}

}  // namespace pc::mod
