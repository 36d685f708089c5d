// No looped sample may ring on for long without being played again: a looped
// sample sounds until something stops it, so a channel whose pattern leaves
// it alone holds one note like a stuck key. The check walks a module's order
// list row by row as the player does (pattern breaks, position jumps, pattern
// loops, the song's wrap back to its start) and measures, per channel, how
// many rows a looped sample stays audible without a new note, a zero volume
// or a note cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "committed_tunes.h"

namespace {

constexpr std::size_t kSampleHeaders = 20;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kSongLengthOffset = 950;
constexpr std::size_t kOrdersOffset = 952;
constexpr std::size_t kPatternsOffset = 1084;
constexpr int kRows = 64;
constexpr int kChannels = 4;
constexpr int kLongestHold = 16;  // rows; a bar at four rows a beat

struct HeldNote {
    int channel;   // from 0
    int position;  // where the note started
    int row;
    int rows;      // how long it rang on unplayed
};

std::ostream& operator<<(std::ostream& out, const HeldNote& held) {
    return out << "channel " << held.channel + 1 << ", note at position " << held.position << " row " << held.row
               << " rings " << held.rows << " rows";
}

struct Cell {
    int sample;
    int period;
    int effect;
    int param;
};

class ModuleWalk {
public:
    explicit ModuleWalk(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
        songLength_ = std::clamp<int>(bytes_.at(kSongLengthOffset), 1, 128);
        for (int slot = 1; slot <= 31; ++slot) {
            const std::size_t header = kSampleHeaders + static_cast<std::size_t>(slot - 1) * kSampleHeaderBytes;
            volume_[slot] = std::min<int>(bytes_.at(header + 25), 64);
            looped_[slot] = Word(header + 28) > 1;  // a loop of one word is the format's "no loop"
        }
    }

    // Every hold longer than `limit` rows over two laps of the song, so that a
    // note held across the wrap back to the start counts as well.
    std::vector<HeldNote> HoldsLongerThan(int limit) {
        std::vector<HeldNote> found;
        std::array<Voice, kChannels> voices{};
        std::map<std::pair<int, int>, int> visits;
        int position = 0;
        int row = 0;
        int speed = 6;
        int loopRow = 0;
        int loopCount = 0;
        while (true) {
            if (loopCount == 0 && ++visits[{position, row}] > 2) break;
            int nextPosition = position;
            int nextRow = row + 1;
            bool jumped = false;
            for (int channel = 0; channel < kChannels; ++channel) {
                const Cell cell = CellAt(position, row, channel);
                if (cell.effect == 0xF && cell.param > 0 && cell.param < 32) speed = cell.param;
            }
            for (int channel = 0; channel < kChannels; ++channel) {
                const Cell cell = CellAt(position, row, channel);
                Voice& voice = voices[channel];
                PlayRow(cell, speed, voice, position, row);
                switch (cell.effect) {
                case 0xB:
                    nextPosition = cell.param;
                    if (!jumped) nextRow = 0;
                    jumped = true;
                    break;
                case 0xD:
                    if (!jumped) nextPosition = position + 1;
                    nextRow = (cell.param >> 4) * 10 + (cell.param & 0xF);
                    if (nextRow >= kRows) nextRow = 0;
                    jumped = true;
                    break;
                case 0xE:
                    if ((cell.param >> 4) == 0x6) {
                        const int count = cell.param & 0xF;
                        if (count == 0) {
                            loopRow = row;
                        } else if (loopCount == 0 || --loopCount > 0) {
                            if (loopCount == 0) loopCount = count;
                            nextPosition = position;
                            nextRow = loopRow;
                        }
                    }
                    break;
                default:
                    break;
                }
                if (voice.ringing && voice.volume > 0) {
                    ++voice.rows;
                } else {
                    voice.rows = 0;
                }
                if (voice.rows == limit + 1) {
                    voice.finding = found.size();
                    found.push_back({channel, voice.position, voice.row, 0});
                }
                if (voice.rows > limit) found[voice.finding].rows = voice.rows;
            }
            if (nextRow >= kRows) {
                nextRow = 0;
                nextPosition = position + 1;
            }
            if (nextPosition >= songLength_) nextPosition = 0;  // the song starts again from its first position
            if (nextPosition != position) loopRow = 0;  // a pattern loop starts at row 0 of each new pattern
            position = nextPosition;
            row = nextRow;
        }
        return found;
    }

private:
    struct Voice {
        int sample = 0;
        int volume = 0;
        bool ringing = false;  // a looped sample was struck and is still sounding
        int rows = 0;          // rows it has rung since it was last played, silenced or cut
        int position = 0;
        int row = 0;
        std::size_t finding = 0;  // its entry in the list, once it rang too long
    };

    std::size_t Word(std::size_t offset) const {
        return static_cast<std::size_t>(bytes_.at(offset)) << 8 | bytes_.at(offset + 1);
    }

    Cell CellAt(int position, int row, int channel) const {
        const int pattern = bytes_.at(kOrdersOffset + static_cast<std::size_t>(position));
        const std::size_t at = kPatternsOffset +
                               static_cast<std::size_t>(((pattern * kRows + row) * kChannels + channel) * 4);
        const std::uint8_t* cell = &bytes_.at(at);
        (void)bytes_.at(at + 3);  // the whole cell lies in the file
        return {(cell[0] & 0xF0) | (cell[2] >> 4), (cell[0] & 0x0F) << 8 | cell[1], cell[2] & 0x0F, cell[3]};
    }

    // What one row does to a channel's sound, tick by tick where it matters.
    void PlayRow(const Cell& cell, int speed, Voice& voice, int position, int row) const {
        if (cell.sample != 0) {
            voice.sample = cell.sample;
            voice.volume = volume_[cell.sample];
        }
        const bool delayed = cell.effect == 0xE && (cell.param >> 4) == 0xD;
        if (cell.period != 0 && !(delayed && (cell.param & 0xF) >= speed)) {
            // A tone portamento glides to its note rather than striking it, but
            // the ear hears the new pitch: it counts as playing the channel again.
            const bool glide = cell.effect == 0x3 || cell.effect == 0x5;
            if (!glide) voice.ringing = looped_[voice.sample];
            voice.rows = -1;  // counted back to 0 at the end of the row
            voice.position = position;
            voice.row = row;
        }
        switch (cell.effect) {
        case 0xC:
            voice.volume = std::min(cell.param, 64);
            break;
        case 0xA:
        case 0x5:
        case 0x6: {
            const int up = cell.param >> 4;
            const int down = cell.param & 0xF;
            const int step = up != 0 ? up : -down;
            voice.volume = std::clamp(voice.volume + step * (speed - 1), 0, 64);
            break;
        }
        case 0xE:
            if ((cell.param >> 4) == 0xA) voice.volume = std::min(voice.volume + (cell.param & 0xF), 64);
            if ((cell.param >> 4) == 0xB) voice.volume = std::max(voice.volume - (cell.param & 0xF), 0);
            if ((cell.param >> 4) == 0xC && (cell.param & 0xF) < speed) voice.volume = 0;
            break;
        default:
            break;
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    int songLength_ = 1;
    std::array<int, 32> volume_{};
    std::array<bool, 32> looped_{};
};

std::string Describe(const std::vector<HeldNote>& holds) {
    std::ostringstream out;
    for (const HeldNote& held : holds) out << "\n  " << held;
    return out.str();
}

class CommittedTuneNotes : public testing::TestWithParam<const char*> {};

TEST_P(CommittedTuneNotes, NoLoopedNoteRingsOnUnplayed) {
    const std::vector<std::uint8_t> bytes = committed_tunes::Read(GetParam());
    ASSERT_GT(bytes.size(), kPatternsOffset) << GetParam() << " is missing or truncated";
    const std::vector<HeldNote> holds = ModuleWalk(bytes).HoldsLongerThan(kLongestHold);
    EXPECT_TRUE(holds.empty()) << GetParam() << ":" << Describe(holds);
}

INSTANTIATE_TEST_SUITE_P(Loaders, CommittedTuneNotes, testing::ValuesIn(committed_tunes::kPaths),
                         [](const auto& info) { return committed_tunes::TestName(info.param); });

// A small module to show the walk's rules: sample 1 loops, sample 2 does not.
class Fixture {
public:
    explicit Fixture(std::vector<int> orders, int patterns = 1)
        : bytes_(kPatternsOffset + static_cast<std::size_t>(patterns) * kRows * kChannels * 4, 0) {
        SetSample(1, 64, true);
        SetSample(2, 64, false);
        bytes_[kSongLengthOffset] = static_cast<std::uint8_t>(orders.size());
        for (std::size_t i = 0; i < orders.size(); ++i) bytes_[kOrdersOffset + i] = static_cast<std::uint8_t>(orders[i]);
        std::copy_n("M.K.", 4, bytes_.begin() + 1080);
    }

    Fixture& Note(int pattern, int row, int channel, int sample, int effect = 0, int param = 0) {
        return Put(pattern, row, channel, sample, 428, effect, param);
    }
    Fixture& Effect(int pattern, int row, int channel, int effect, int param) {
        return Put(pattern, row, channel, 0, 0, effect, param);
    }

    std::vector<HeldNote> Holds() const { return ModuleWalk(bytes_).HoldsLongerThan(kLongestHold); }

private:
    void SetSample(int slot, int volume, bool loop) {
        const std::size_t header = kSampleHeaders + static_cast<std::size_t>(slot - 1) * kSampleHeaderBytes;
        bytes_[header + 23] = 100;  // length in words
        bytes_[header + 25] = static_cast<std::uint8_t>(volume);
        bytes_[header + 29] = loop ? 50 : 1;
    }

    Fixture& Put(int pattern, int row, int channel, int sample, int period, int effect, int param) {
        std::uint8_t* cell = &bytes_.at(kPatternsOffset +
                                        static_cast<std::size_t>(((pattern * kRows + row) * kChannels + channel) * 4));
        cell[0] = static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8));
        cell[1] = static_cast<std::uint8_t>(period & 0xFF);
        cell[2] = static_cast<std::uint8_t>((sample & 0x0F) << 4 | effect);
        cell[3] = static_cast<std::uint8_t>(param);
        return *this;
    }

    std::vector<std::uint8_t> bytes_;
};

// Each case: a looped note at row 0 of pattern 0, what follows it, and how
// long the walk finds it ringing on (0: no hold past the limit).
struct WalkCase {
    const char* name;
    Fixture fixture;
    int heldRows;
};

void PrintTo(const WalkCase& walk, std::ostream* out) { *out << walk.name; }

std::vector<WalkCase> WalkCases() {
    std::vector<WalkCase> cases;
    cases.push_back({"replayed_every_bar", Fixture({0}).Note(0, 0, 0, 1).Note(0, 16, 0, 1).Note(0, 32, 0, 1).Note(0, 48, 0, 1), 0});
    cases.push_back({"left_ringing", Fixture({0}).Note(0, 0, 0, 1).Note(0, 32, 0, 1), 31});
    cases.push_back({"cut", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 8, 0, 0xE, 0xC0).Note(0, 32, 0, 1).Note(0, 48, 0, 1), 0});
    cases.push_back({"cut_too_late_in_the_row", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 16, 0, 0xE, 0xC7).Effect(0, 20, 0, 0xC, 0).Note(0, 32, 0, 1).Note(0, 48, 0, 1), 19});
    cases.push_back({"zero_volume", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 10, 0, 0xC, 0).Note(0, 40, 0, 1).Effect(0, 50, 0, 0xC, 0), 0});
    cases.push_back({"faded_out", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 4, 0, 0xA, 0x0F).Note(0, 20, 0, 1).Effect(0, 24, 0, 0xA, 0x0F).Note(0, 40, 0, 1).Effect(0, 44, 0, 0xA, 0x0F), 0});
    cases.push_back({"one_shot_sample", Fixture({0}).Note(0, 0, 0, 2), 0});
    cases.push_back({"volume_back_up_without_a_note", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 2, 0, 0xC, 0).Effect(0, 4, 0, 0xC, 40).Note(0, 24, 0, 1).Note(0, 40, 0, 1).Note(0, 56, 0, 1), 20});
    // Row 48's note rings on over the wrap into rows 0..15 of the next lap.
    cases.push_back({"held_across_the_wrap", Fixture({0}).Note(0, 16, 0, 1).Note(0, 32, 0, 1).Note(0, 48, 0, 1), 31});
    // A break on row 4 skips the rest of pattern 0; pattern 1 leaves the note alone.
    cases.push_back({"through_a_pattern_break", Fixture({0, 1}, 2).Note(0, 0, 0, 1).Effect(0, 4, 1, 0xD, 0x00).Note(1, 24, 0, 1).Note(1, 40, 0, 1).Note(1, 56, 0, 1), 28});
    // A jump from row 8 back to position 0: the note is struck every 9 rows.
    cases.push_back({"position_jump", Fixture({0, 0}).Note(0, 0, 0, 1).Effect(0, 8, 1, 0xB, 0x00), 0});
    // Rows 1..4 played four times over (16 rows), then rows 5..21 up to the next note.
    cases.push_back({"pattern_loop", Fixture({0}).Note(0, 0, 0, 1).Effect(0, 1, 1, 0xE, 0x60).Effect(0, 4, 1, 0xE, 0x63).Note(0, 22, 0, 1).Note(0, 38, 0, 1).Note(0, 54, 0, 1), 33});
    cases.push_back({"glide_to_a_new_pitch", Fixture({0}).Note(0, 0, 0, 1).Note(0, 16, 0, 0, 0x3, 0x08).Note(0, 32, 0, 0, 0x3, 0x08).Note(0, 48, 0, 0, 0x3, 0x08), 0});
    return cases;
}

class ModuleWalkRules : public testing::TestWithParam<WalkCase> {};

TEST_P(ModuleWalkRules, MeasuresTheLongestHold) {
    const std::vector<HeldNote> holds = GetParam().fixture.Holds();
    int longest = 0;
    for (const HeldNote& held : holds) longest = std::max(longest, held.rows);
    EXPECT_EQ(longest, GetParam().heldRows) << Describe(holds);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ModuleWalkRules, testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
