// The two module tunes shipped with the loaders: their files must be
// well-formed four-channel "M.K." modules that play for 40 to 90 seconds,
// make sound throughout, and on the loop skip their intro.
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "committed_tunes.h"

namespace {

constexpr std::size_t kHeaderBytes = 1084;
constexpr std::size_t kPatternBytes = 1024;
constexpr std::size_t kSignatureOffset = 1080;
constexpr std::size_t kOrderTableOffset = 952;
constexpr int kOutputRate = 10000;  // what the loaders ask the player for

struct Tune {
    const char* path;
    const char* title;
    std::vector<int> quietPositions;  // intro or breakdown
    std::vector<int> fullPositions;
    int leadChannel;                  // from 0
    int chordChannel;
};

void PrintTo(const Tune& tune, std::ostream* out) { *out << tune.path; }

const Tune kTunes[] = {
    {"loader/assets/bannera/KV-1.MOD", "thornvex loader 1", {0}, {2, 3, 4, 5}, 3, 2},
    {"loader/assets/bannerb/KV-3.MOD", "thornvex loader 3", {8}, {2, 3, 4, 5, 6, 7}, 2, 3},
};

std::size_t BigEndianWord(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::size_t>(bytes[offset]) << 8 | bytes[offset + 1];
}

std::vector<float> RenderMono(openmpt::module& module) {
    std::vector<float> audio;
    std::vector<float> block(1024);
    while (const std::size_t frames = module.read(kOutputRate, block.size(), block.data())) {
        audio.insert(audio.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames));
    }
    return audio;
}

double Rms(const float* begin, const float* end) {
    double sum = 0;
    for (const float* p = begin; p != end; ++p) sum += static_cast<double>(*p) * *p;
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// The mix's loudness (RMS in dB of full scale) in each order position of one pass, as the
// player mixes it: no interpolation, no volume ramping. `solo` keeps one channel audible.
std::map<int, double> LoudnessByPosition(const std::vector<std::uint8_t>& bytes, int solo = -1) {
    openmpt::module_ext module(bytes);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
    auto* interactive = static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
    if (solo >= 0)
        for (int channel = 0; channel < 4; ++channel) interactive->set_channel_volume(channel, channel == solo ? 1.0 : 0.0);
    std::map<int, std::pair<double, std::size_t>> sums;
    std::vector<float> block(100);
    while (true) {
        const int position = module.get_current_order();
        const std::size_t frames = module.read(kOutputRate, block.size(), block.data());
        if (frames == 0) break;
        auto& [sum, count] = sums[position];
        for (std::size_t i = 0; i < frames; ++i) sum += static_cast<double>(block[i]) * block[i];
        count += frames;
    }
    std::map<int, double> loudness;
    for (const auto& [position, sum] : sums) loudness[position] = 10 * std::log10(sum.first / sum.second + 1e-12);
    return loudness;
}

class CommittedTune : public testing::TestWithParam<Tune> {
protected:
    void SetUp() override {
        bytes_ = committed_tunes::Read(GetParam().path);
        ASSERT_GT(bytes_.size(), kHeaderBytes) << GetParam().path << " is missing or truncated";
    }

    openmpt::module Open() const { return openmpt::module(bytes_); }

    std::vector<std::uint8_t> bytes_;
};

TEST_P(CommittedTune, HasTheFourChannelSignature) {
    EXPECT_EQ(std::string(bytes_.begin() + kSignatureOffset, bytes_.begin() + kHeaderBytes), "M.K.");
    openmpt::module module = Open();
    EXPECT_EQ(module.get_num_channels(), 4);
    EXPECT_EQ(module.get_metadata("type"), "mod");
    EXPECT_EQ(module.get_metadata("title"), GetParam().title);
}

TEST_P(CommittedTune, SizeMatchesItsHeader) {
    const auto orders = bytes_.begin() + kOrderTableOffset;
    const std::size_t patterns = *std::max_element(orders, orders + 128) + 1u;
    std::size_t sampleBytes = 0;
    for (std::size_t slot = 0; slot < 31; ++slot) sampleBytes += 2 * BigEndianWord(bytes_, 20 + slot * 30 + 22);
    EXPECT_EQ(bytes_.size(), kHeaderBytes + patterns * kPatternBytes + sampleBytes);
    EXPECT_EQ(Open().get_num_patterns(), static_cast<std::int32_t>(patterns));
}

TEST_P(CommittedTune, PlaysForFortyToNinetySeconds) {
    const double seconds = Open().get_duration_seconds();
    EXPECT_GE(seconds, 40.0);
    EXPECT_LE(seconds, 90.0);
}

// Every second of the song carries sound, and the mix stays below full
// scale so the player's output does not clip, while its loudest hits come
// within 1.5 dB of it, as loud as a finished module plays.
TEST_P(CommittedTune, SoundsThroughoutWithoutClipping) {
    openmpt::module module = Open();
    const std::vector<float> audio = RenderMono(module);
    ASSERT_GE(audio.size(), static_cast<std::size_t>(40 * kOutputRate));
    EXPECT_GT(Rms(audio.data(), audio.data() + audio.size()), 0.03);
    for (std::size_t start = 0; start + kOutputRate <= audio.size(); start += kOutputRate) {
        EXPECT_GT(Rms(audio.data() + start, audio.data() + start + kOutputRate), 0.005)
            << "silent second at " << start / kOutputRate << " s";
    }
    float peak = 0;
    for (float sample : audio) peak = std::max(peak, std::abs(sample));
    EXPECT_LT(peak, 0.99f);
    EXPECT_GT(peak, 0.84f);  // -1.5 dB of full scale
}

// The loaders play the song on and on; its last row jumps back to order
// position 1, so the loop carries on past the intro instead of replaying it.
TEST_P(CommittedTune, LoopsBackPastItsIntro) {
    openmpt::module module = Open();
    const double seconds = module.get_duration_seconds();
    module.set_repeat_count(1);
    module.set_position_seconds(seconds - 0.5);
    std::vector<float> block(static_cast<std::size_t>(kOutputRate));  // one second: past the end
    ASSERT_EQ(module.read(kOutputRate, block.size(), block.data()), block.size());
    EXPECT_EQ(module.get_current_order(), 1);
    EXPECT_LT(module.get_current_row(), 16);
}

// The quiet sections sit at least 6 dB under every full one, so the full ones land.
TEST_P(CommittedTune, QuietSectionsSitSixDecibelsUnderTheFullOnes) {
    const std::map<int, double> loudness = LoudnessByPosition(bytes_);
    for (int quiet : GetParam().quietPositions) {
        ASSERT_TRUE(loudness.count(quiet)) << "position " << quiet;
        for (int full : GetParam().fullPositions) {
            ASSERT_TRUE(loudness.count(full)) << "position " << full;
            EXPECT_LE(loudness.at(quiet), loudness.at(full) - 6.0)
                << "quiet position " << quiet << " against full position " << full;
        }
    }
}

// Over the full sections the lead stands at least 3 dB over the chords behind it.
TEST_P(CommittedTune, TheLeadStandsOverTheChords) {
    const std::map<int, double> lead = LoudnessByPosition(bytes_, GetParam().leadChannel);
    const std::map<int, double> chords = LoudnessByPosition(bytes_, GetParam().chordChannel);
    for (int full : GetParam().fullPositions) {
        if (lead.at(full) < -60) continue;  // a section without the lead
        EXPECT_GE(lead.at(full), chords.at(full) + 3.0) << "position " << full;
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, CommittedTune, testing::ValuesIn(kTunes), [](const auto& info) {
    return committed_tunes::TestName(info.param.path);
});

}  // namespace
