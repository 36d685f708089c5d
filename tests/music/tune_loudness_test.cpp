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
#include <numbers>
#include <ostream>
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

// The short-term loudness once a second, each reading over the 3 s before it
// (the first one at 3 s).
std::vector<double> ShortTermEachSecond(const std::vector<float>& audio) {
    Meter meter(EBUR128_MODE_S);
    std::vector<double> readings;
    for (std::size_t second = 0; (second + 1) * kRate <= audio.size(); ++second) {
        meter.Add(audio, second * kRate, (second + 1) * kRate);
        double loudness = -HUGE_VAL;
        ebur128_loudness_shortterm(meter.state(), &loudness);
        if (second + 1 >= kShortTermSeconds) readings.push_back(loudness);
    }
    return readings;
}

struct FlatStretch {
    double seconds = 0;  // of audio that the readings' windows cover
    double from = 0;     // where the first window starts
};

// The longest run of consecutive readings within 0.5 LU of each other.
FlatStretch LongestFlatStretch(const std::vector<double>& readings) {
    FlatStretch longest;
    for (std::size_t from = 0; from < readings.size(); ++from) {
        double low = readings[from];
        double high = readings[from];
        std::size_t to = from;
        while (to + 1 < readings.size() &&
               std::max(high, readings[to + 1]) - std::min(low, readings[to + 1]) <= kFlatWithinLu) {
            ++to;
            low = std::min(low, readings[to]);
            high = std::max(high, readings[to]);
        }
        const double covered = static_cast<double>(to - from) + kShortTermSeconds;
        if (covered > longest.seconds) longest = {covered, static_cast<double>(from)};
    }
    return longest;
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
    const FlatStretch flat = LongestFlatStretch(ShortTermEachSecond(audio_));
    std::printf("%s: longest flat stretch %.0f s from %.0f s\n", GetParam(), flat.seconds, flat.from);
    EXPECT_LE(flat.seconds, kLongestFlatSeconds) << "flat within " << kFlatWithinLu << " LU from " << flat.from << " s";
}

INSTANTIATE_TEST_SUITE_P(Loaders, TuneLoudness, testing::ValuesIn(committed_tunes::kPaths),
                         [](const auto& info) { return committed_tunes::TestName(info.param); });

// The flatness measure itself, over plain tones: a 1 kHz sine 40 s long whose
// level in dB follows `gainDb(second)`.
struct ToneCase {
    const char* name;
    double (*gainDb)(double second);
    double lowest;  // the longest flat stretch the measure must find, in seconds
    double highest;
};

std::vector<float> Tone(double (*gainDb)(double)) {
    std::vector<float> audio(40 * kRate);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        audio[i] = static_cast<float>(0.25 * std::pow(10.0, gainDb(t) / 20) * std::sin(2 * std::numbers::pi * 1000 * t));
    }
    return audio;
}

void PrintTo(const ToneCase& tone, std::ostream* out) { *out << tone.name; }

const ToneCase kTones[] = {
    {"steady", [](double) { return 0.0; }, 39, 40},
    // 2 dB up or down every 8 s: no window spans more than one step
    {"steps_every_8_s", [](double t) { return static_cast<int>(t / 8) % 2 == 0 ? 0.0 : -2.0; }, 8, 11},
    // a slow fade, 0.1 dB a second: about 5 s of readings stay within 0.5 LU
    {"slow_fade", [](double t) { return -0.1 * t; }, 7, 10},
    // the level swings within 0.4 dB: flat all through, though it moves
    {"small_wobble", [](double t) { return 0.2 * std::sin(t); }, 39, 40},
};

class FlatnessMeasure : public testing::TestWithParam<ToneCase> {};

TEST_P(FlatnessMeasure, FindsTheLongestStretchWithinHalfAnLu) {
    const FlatStretch flat = LongestFlatStretch(ShortTermEachSecond(Tone(GetParam().gainDb)));
    EXPECT_GE(flat.seconds, GetParam().lowest);
    EXPECT_LE(flat.seconds, GetParam().highest);
}

INSTANTIATE_TEST_SUITE_P(Tones, FlatnessMeasure, testing::ValuesIn(kTones),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
