// The two committed tunes as the loaders' module player renders them (its
// 8-bit output at 10000 Hz, the song looping on), measured with an EBU R128
// loudness meter (libebur128: K-weighted, so LUFS and LU):
// - the sample peak lies between -2 and -0.1 dBFS: loud, never clipped;
// - the quietest order position sits at least 6 LU under the loudest one
//   (integrated, gated loudness of each position of the first pass);
// - the short-term loudness (a 3 s window, read every second over two laps
//   of the song) never stays within 0.5 LU for more than 20 s: the music
//   keeps moving.
// Each figure is printed, so that a change to a tune can be read by numbers.
#include <ebur128.h>
#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "committed_tunes.h"
#include "module_engine.h"

namespace {

constexpr int kRate = 10000;  // what the loaders ask the player for
constexpr double kShortTermSeconds = 3.0;
constexpr double kLongestFlatSeconds = 20.0;
constexpr double kFlatWithinLu = 0.5;

// One mono meter at the player's rate.
class Meter {
public:
    explicit Meter(int mode) : state_(ebur128_init(1, kRate, mode)) {}
    ~Meter() { ebur128_destroy(&state_); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    void Add(const std::vector<float>& audio, std::size_t from, std::size_t to) {
        ebur128_add_frames_float(state_, audio.data() + from, std::min(to, audio.size()) - from);
    }
    ebur128_state* state() { return state_; }

private:
    ebur128_state* state_;
};

// The player's output as a loader hears it, in full scale -1..1.
std::vector<float> RenderWithThePlayer(const std::vector<std::uint8_t>& bytes, double seconds) {
    std::unique_ptr<pc::ModuleEngine> engine = pc::LoadModuleEngine(bytes);
    if (!engine) return {};
    engine->SetLoopForever(true);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(seconds * kRate));
    engine->Render(kRate, out.data(), out.size());
    std::vector<float> audio(out.size());
    std::transform(out.begin(), out.end(), audio.begin(), [](std::uint8_t s) { return (s - 128) / 128.0f; });
    return audio;
}

struct Section {
    int position;
    double start;  // seconds
    double end;
};

// Where each order position of the first pass starts and ends.
std::vector<Section> Sections(const std::vector<std::uint8_t>& bytes) {
    openmpt::module module(bytes);
    std::vector<Section> sections;
    const double duration = module.get_duration_seconds();
    for (int position = 0; position < module.get_num_orders(); ++position) {
        const double start = module.set_position_order_row(position, 0);
        if (!sections.empty()) sections.back().end = start;
        sections.push_back({position, start, duration});
    }
    return sections;
}

class TuneLoudness : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bytes_ = committed_tunes::Read(GetParam());
        ASSERT_GT(bytes_.size(), 1084u) << GetParam() << " is missing or truncated";
        lap_ = openmpt::module(bytes_).get_duration_seconds();
        audio_ = RenderWithThePlayer(bytes_, 2 * lap_);
        ASSERT_FALSE(audio_.empty()) << "the player cannot read " << GetParam();
    }

    std::vector<std::uint8_t> bytes_;
    double lap_ = 0;
    std::vector<float> audio_;
};

TEST_P(TuneLoudness, PeaksJustUnderFullScale) {
    float peak = 0;
    for (float sample : audio_) peak = std::max(peak, std::abs(sample));
    const double peakDb = 20 * std::log10(std::max(peak, 1e-6f));
    std::printf("%s: peak %.2f dBFS\n", GetParam(), peakDb);
    EXPECT_GE(peakDb, -2.0);
    EXPECT_LE(peakDb, -0.1);
}

TEST_P(TuneLoudness, QuietestSectionSixLuUnderTheLoudest) {
    double quietest = 0;
    double loudest = -1000;
    for (const Section& section : Sections(bytes_)) {
        Meter meter(EBUR128_MODE_I);
        meter.Add(audio_, static_cast<std::size_t>(section.start * kRate), static_cast<std::size_t>(section.end * kRate));
        double loudness = -HUGE_VAL;
        ASSERT_EQ(ebur128_loudness_global(meter.state(), &loudness), EBUR128_SUCCESS);
        std::printf("%s: position %d (%.1f..%.1f s) %.1f LUFS\n", GetParam(), section.position, section.start,
                    section.end, loudness);
        if (section.position == 0 || loudness < quietest) quietest = loudness;
        loudest = std::max(loudest, loudness);
    }
    std::printf("%s: range %.1f LU\n", GetParam(), loudest - quietest);
    EXPECT_GE(loudest - quietest, 6.0);
}

TEST_P(TuneLoudness, NeverFlatForLong) {
    Meter meter(EBUR128_MODE_S);
    std::vector<double> shortTerm;  // one value a second, each over the 3 s before it
    for (std::size_t second = 0; (second + 1) * kRate <= audio_.size(); ++second) {
        meter.Add(audio_, second * kRate, (second + 1) * kRate);
        double loudness = -HUGE_VAL;
        ebur128_loudness_shortterm(meter.state(), &loudness);
        if (second + 1 >= kShortTermSeconds) shortTerm.push_back(loudness);
    }
    ASSERT_GT(shortTerm.size(), 20u);
    // The longest stretch of consecutive readings within 0.5 LU of each other,
    // as the time of audio their windows cover.
    double longest = 0;
    std::size_t longestFrom = 0;
    for (std::size_t from = 0; from < shortTerm.size(); ++from) {
        double low = shortTerm[from];
        double high = shortTerm[from];
        std::size_t to = from;
        while (to + 1 < shortTerm.size() && std::max(high, shortTerm[to + 1]) - std::min(low, shortTerm[to + 1]) <= kFlatWithinLu) {
            ++to;
            low = std::min(low, shortTerm[to]);
            high = std::max(high, shortTerm[to]);
        }
        const double covered = static_cast<double>(to - from) + kShortTermSeconds;
        if (covered > longest) {
            longest = covered;
            longestFrom = from;
        }
    }
    std::printf("%s: longest flat stretch %.0f s from %.0f s\n", GetParam(), longest, static_cast<double>(longestFrom));
    EXPECT_LE(longest, kLongestFlatSeconds) << "flat within " << kFlatWithinLu << " LU from " << longestFrom << " s";
}

INSTANTIATE_TEST_SUITE_P(Loaders, TuneLoudness, testing::ValuesIn(committed_tunes::kPaths),
                         [](const auto& info) { return committed_tunes::TestName(info.param); });

}  // namespace
