// The 31-instrument, four-channel MOD format as the module player accepts
// it: the header's layout, and a check of a whole file image that computes
// the size the header promises instead of trusting the file to be complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc::mod {

inline constexpr size_t kTitleBytes = 20;
inline constexpr size_t kSampleHeaderBytes = 30;
inline constexpr int kInstruments = 31;
inline constexpr size_t kSongLengthOffset = 950;
inline constexpr size_t kRestartOffset = 951;
inline constexpr size_t kOrdersOffset = 952;
inline constexpr int kOrderEntries = 128;
inline constexpr size_t kTagOffset = 1080;
inline constexpr size_t kHeaderBytes = 1084;
inline constexpr int kChannels = 4;
inline constexpr int kRowsPerPattern = 64;
inline constexpr size_t kCellBytes = 4;
inline constexpr size_t kPatternBytes = kRowsPerPattern * kChannels * kCellBytes;   // 1024

enum class Verdict {
    Ok,
    CutInHeader,        // shorter than the 1084-byte header
    NotFourChannel,     // no tag of a four-channel, 31-instrument module
    BadSongLength,      // song length outside 1 to 128
    CutInPatterns,      // ends inside the pattern data
    CutInSamples,       // ends inside the sample data
};

struct Layout {
    int songLength = 0;
    int patterns = 0;          // highest pattern number in the order table, plus one
    size_t sampleBytes = 0;    // the sum of the 31 sample lengths
    size_t requiredBytes = 0;  // header, patterns and samples: what a complete file holds
};

// Checks a whole file image. Bytes past the samples are allowed (some
// trackers append data); a file that ends before them is not.
Verdict CheckModule(std::span<const uint8_t> file, Layout* layout = nullptr);

std::string_view VerdictName(Verdict verdict);

// Removes every volume slide (effect Axy) from the patterns of a module that
// passed the check, for a player told to ignore that effect.
void StripVolumeSlides(std::span<uint8_t> file, const Layout& layout);

// Points the header's restart position at the first order, so that a song
// that loops starts again from its beginning whatever the file said.
void RestartAtFirstOrder(std::span<uint8_t> file);

}  // namespace pc::mod
