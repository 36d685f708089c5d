// Whole runs of each edition, checked event by event against the loader's
// sequence: mode sets, palette set-up, read-back, black-out, the fades with
// their exact values, the key, the text screen and the credits.
#include <gtest/gtest.h>

#include <algorithm>

#include "release_programs.h"
#include "loader_edition.h"
#include "run_program.h"
#include "vga_palettes.h"
#include "vga_timing.h"

namespace {

using testing_support::RunProgramHeadless;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TraceRecord;

struct EditionCase {
    pc::Program program;
    const loader::EditionAssets* assets;
    size_t tableEntries;
    bool checksCredits;
};

std::vector<pc::Program> AllLoaders() { return {runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram}; }

// The value a fade step must send, in integer arithmetic.
uint8_t Expected(uint8_t c, int step, bool fadeOut) {
    int i = fadeOut ? 51 - step : step;
    return static_cast<uint8_t>((2 * c * i + 51) / 102);
}

std::vector<uint8_t> FadeStep(const std::vector<uint8_t>& palette, int step, bool fadeOut) {
    std::vector<uint8_t> out;
    for (uint8_t c : palette) out.push_back(Expected(c, step, fadeOut));
    return out;
}

// Walks the trace in order; each Next() must match the expected event.
class TraceWalk {
public:
    explicit TraceWalk(const std::vector<TraceRecord>& records) {
        // File events belong to the music gate, which its own tests cover.
        for (const TraceRecord& r : records)
            if (r.ev() != "file" && r.ev() != "minimod") records_.push_back(r);
    }
    const TraceRecord& Next(const std::string& ev) {
        if (at_ >= records_.size()) throw std::runtime_error("trace ended, expected " + ev);
        const TraceRecord& r = records_[at_++];
        if (r.ev() != ev) throw std::runtime_error("expected " + ev + ", got " + r.ev() + " at event " + std::to_string(at_));
        return r;
    }
    bool AtEnd() const { return at_ == records_.size(); }

private:
    std::vector<TraceRecord> records_;
    size_t at_ = 0;
};

void ExpectFade(TraceWalk& walk, const std::vector<uint8_t>& palette, bool fadeOut, int entries) {
    for (int step = 0; step < 52; ++step) {
        const TraceRecord& dac = walk.Next("dac");
        ASSERT_EQ(dac.Get("via"), "bios");
        ASSERT_EQ(dac.Int("first"), 0);
        ASSERT_EQ(dac.Int("count"), entries);
        ASSERT_EQ(dac.Bytes("rgb"), FadeStep(palette, step, fadeOut)) << "step " << step;
        ASSERT_EQ(walk.Next("delay").Int("ms"), 8);
    }
}

// The black-out writes all 256 entries black right after a retrace ended.
void ExpectBlackOut(TraceWalk& walk) {
    const TraceRecord& dac = walk.Next("dac");
    EXPECT_EQ(dac.Get("via"), "ports");
    EXPECT_EQ(dac.Int("first"), 0);
    EXPECT_EQ(dac.Int("count"), 256);
    EXPECT_EQ(dac.Bytes("rgb"), std::vector<uint8_t>(768, 0));
    EXPECT_FALSE(dac.Bool("retrace"));
    int64_t ns = dac.Int("t") * 1000;
    // The trace keeps whole microseconds: the retrace ended within the one the event names.
    int64_t endOfRetrace = pc::vga_timing::NextStatusChange(ns - 1000, pc::vga_timing::kVerticalRetrace);
    EXPECT_TRUE(pc::vga_timing::StatusAt(ns - 1000) & pc::vga_timing::kVerticalRetrace);
    EXPECT_GE(endOfRetrace - ns, 0);
    EXPECT_LT(endOfRetrace - ns, 1000);
}

void PrintTo(const EditionCase& edition, std::ostream* os) { *os << edition.program.name; }

class LoaderSequence : public ::testing::TestWithParam<EditionCase> {};

TEST_P(LoaderSequence, FollowsTheStateTableStepByStep) {
    const EditionCase& edition = GetParam();
    TempDir dir;
    RunResult run = RunProgramHeadless(AllLoaders(), {std::string(edition.program.name), "--dir", dir.str(), "--key", "3000:Enter"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    TraceWalk walk(run.records);

    // Picture phase.
    EXPECT_EQ(walk.Next("mode").Int("mode"), 0x13);
    ASSERT_EQ(edition.assets->paletteTable.size(), edition.tableEntries);
    std::vector<uint8_t> picturePalette(pc::kDefaultPalette13h.begin(), pc::kDefaultPalette13h.end());
    for (const loader::PaletteEntry& entry : edition.assets->paletteTable) {
        const TraceRecord& dac = walk.Next("dac");
        ASSERT_EQ(dac.Get("via"), "ports");
        ASSERT_EQ(dac.Int("first"), entry.index);
        ASSERT_EQ(dac.Int("count"), 1);
        ASSERT_EQ(dac.Bytes("rgb"), (std::vector<uint8_t>{entry.red, entry.green, entry.blue}));
        std::copy_n(&entry.red, 3, &picturePalette[entry.index * 3]);
    }
    const TraceRecord& readBack = walk.Next("dacread");
    EXPECT_EQ(readBack.Int("count"), 256);
    ExpectBlackOut(walk);
    ExpectFade(walk, picturePalette, false, 256);
    EXPECT_EQ(walk.Next("key").Get("word"), "1c0d");
    ExpectFade(walk, picturePalette, true, 256);
    EXPECT_EQ(walk.Next("mode").Int("mode"), 0x03);

    // Text screen phase: the 64 default text colours, black-out, fades around the hold.
    std::vector<uint8_t> textPalette(pc::kDefaultPalette03h.begin(), pc::kDefaultPalette03h.end());
    EXPECT_EQ(walk.Next("dacread").Int("count"), 64);
    ExpectBlackOut(walk);
    ExpectFade(walk, textPalette, false, 64);
    EXPECT_EQ(walk.Next("delay").Int("ms"), 1500);
    ExpectFade(walk, textPalette, true, 64);

    // Credits.
    EXPECT_EQ(walk.Next("mode").Int("mode"), 0x03);
    std::string expectedOut;
    for (std::string_view line : edition.assets->creditLines) {
        EXPECT_EQ(walk.Next("out").Get("text"), std::string(line) + "\r\n");
        expectedOut += std::string(line) + "\n";
    }
    const TraceRecord& exit = walk.Next("exit");
    EXPECT_EQ(exit.Int("code"), 0);
    EXPECT_TRUE(walk.AtEnd());
    EXPECT_EQ(run.stdoutText, expectedOut);
}

INSTANTIATE_TEST_SUITE_P(Editions, LoaderSequence,
                         ::testing::Values(EditionCase{runners::kBanneraProgram, &loader::kBanneraAssets, 111, false},
                                           EditionCase{runners::kBannerbProgram, &loader::kBannerbAssets, 89, false},
                                           EditionCase{runners::kBannercProgram, &loader::kBannercAssets, 107, true}),
                         [](const auto& info) { return std::string(info.param.program.name); });

}  // namespace
