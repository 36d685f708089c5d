// The loader's edge cases: keys before and after the wait, extended keys,
// Ctrl-Break, where each picture lands, and failing credit writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "release_programs.h"
#include "loader_edition.h"
#include "png_reader.h"
#include "run_program.h"
#include "screen_render.h"
#include "shell_quoted.h"

namespace {

using testing_support::RunProgramHeadless;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TraceRecord;

std::vector<pc::Program> AllLoaders() { return {runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram}; }

RunResult RunLoaderEdition(const std::string& program, std::vector<std::string> extra) {
    TempDir dir;
    std::vector<std::string> args{program, "--dir", dir.str()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgramHeadless(AllLoaders(), args);
}

TEST(LoaderKeys, AKeyTypedBeforeStartEndsTheWaitAtOnce) {
    RunResult run = RunLoaderEdition("bannerc", {"--key", "0:Enter"});
    ASSERT_EQ(run.exitCode, 0);
    // The key is taken at the end of the fade in and the fade out follows at once.
    const auto& r = run.records;
    auto key = std::find_if(r.begin(), r.end(), [](const TraceRecord& e) { return e.ev() == "key"; });
    ASSERT_NE(key, r.end());
    const TraceRecord& lastDelay = *(key - 1);
    const TraceRecord& firstFadeOut = *(key + 1);
    ASSERT_EQ(lastDelay.ev(), "delay");
    EXPECT_EQ(key->Int("t"), lastDelay.Int("t") + 8000);
    EXPECT_EQ(firstFadeOut.ev(), "dac");
    EXPECT_EQ(firstFadeOut.Int("t"), key->Int("t"));
}

TEST(LoaderKeys, AnExtendedKeyIsOneKeyAndLaterKeysStayInTheBuffer) {
    RunResult run = RunLoaderEdition("bannerc", {"--key", "0:Up", "--key", "0:x", "--key", "1000:a"});
    ASSERT_EQ(run.exitCode, 0);
    auto keys = run.Events("key");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Get("word"), "4800");
    EXPECT_EQ(run.Events("exit").at(0).Int("pendingKeys"), 2);
}

TEST(LoaderKeys, CtrlBreakAtTheWaitStopsAfterTheFirstCreditLine) {
    RunResult run = RunLoaderEdition("bannera", {"--key", "2000:CtrlBreak"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.Events("key").at(0).Get("word"), "0000");
    std::string first(loader::kBanneraAssets.creditLines[0]);
    EXPECT_EQ(run.stdoutText, first + "\n^C\n");
}

// Keys of the enhanced keyboard alone are dropped by the read-key service, so
// the picture stays up: the runner stops the loader when the script runs dry.
TEST(LoaderKeys, KeysTheReadKeyServiceDropsDoNotEndThePicture) {
    for (const char* key : {"F11", "F12", "Ctrl+Up", "Alt+Enter", "Ctrl+Tab"}) {
        RunResult run = RunLoaderEdition("bannerc", {"--key", std::string("100:") + key});
        EXPECT_EQ(run.exitCode, 124) << key;
        EXPECT_TRUE(run.Events("key").empty()) << key;
    }
}

TEST(LoaderKeys, AKeyAfterADroppedOneEndsTheWait) {
    RunResult run = RunLoaderEdition("bannerc", {"--key", "100:F11", "--key", "3000:F10"});
    ASSERT_EQ(run.exitCode, 0);
    auto keys = run.Events("key");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Get("word"), "4400");
    EXPECT_EQ(keys[0].Int("t"), 3'000'000);
    EXPECT_EQ(run.Events("exit").at(0).Int("pendingKeys"), 0);
}

TEST(LoaderKeys, WithoutAKeyTheRunnerGivesUp) {
    RunResult run = RunLoaderEdition("bannerb", {});
    EXPECT_EQ(run.exitCode, 124);
}

// The frame that the picture must produce: each element at its offset.
std::vector<uint32_t> ExpectedFrame(const loader::EditionAssets& assets, int pictureOffset) {
    std::array<uint32_t, 256> colour{};
    for (const loader::PaletteEntry& e : assets.paletteTable)
        colour[e.index] = (uint32_t(pc::Dac6To8(e.red)) << 16) | (uint32_t(pc::Dac6To8(e.green)) << 8) | pc::Dac6To8(e.blue);
    std::vector<uint32_t> frame(320 * 200, 0);
    for (int r = 1; r <= loader::kPictureRows; ++r)
        for (int c = 1; c <= loader::kPictureColumns; ++c) {
            uint8_t v = assets.picture[(r - 1) * loader::kPictureColumns + (c - 1)];
            int offset = (r - 1) * 320 + c + pictureOffset;
            if (v != 0 && offset < 64000) frame[offset] = colour[v];
        }
    return frame;
}

struct Placement {
    std::string program;
    const loader::EditionAssets* assets;
    int offset;
    int leftEdgePixels;   // drawn pixels at x = 0
};

void PrintTo(const Placement& placement, std::ostream* os) { *os << placement.program; }

class PictureLanding : public ::testing::TestWithParam<Placement> {};

TEST_P(PictureLanding, EveryElementLandsAtItsOffset) {
    const Placement& p = GetParam();
    TempDir out;
    std::string png = (out.path() / "picture.png").string();
    RunResult run = RunLoaderEdition(p.program, {"--snapshot", "2000:" + png, "--key", "3000:Esc"});
    ASSERT_EQ(run.exitCode, 0);
    testing_support::Image shot = testing_support::ReadPng(png);
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    std::vector<uint32_t> expected = ExpectedFrame(*p.assets, p.offset);
    int mismatches = 0, leftEdge = 0;
    for (int i = 0; i < 64000; ++i) mismatches += shot.pixels[i] != expected[i];
    for (int y = 0; y < 200; ++y) leftEdge += shot.At(0, y) != 0;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(leftEdge, p.leftEdgePixels);
    if (p.offset == 321) {
        // Row 0 stays black: nothing lands above the picture's first row.
        for (int x = 0; x < 320; ++x) ASSERT_EQ(shot.At(x, 0), 0u) << x;
    } else {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(shot.At(x, 199), 0u) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PictureLanding,
                         ::testing::Values(Placement{"bannera", &loader::kBanneraAssets, 0, 0},
                                           Placement{"bannerb", &loader::kBannerbAssets, 321, 18},
                                           Placement{"bannerc", &loader::kBannercAssets, 321, 0}),
                         [](const auto& info) { return info.param.program; });

// `text` as one word for the shell, whatever it holds (a clone's path may
// have spaces or quotes).
// The shipped runner with standard output on a full device.
int RunToFullDevice(const std::string& program, std::string& stderrText) {
    TempDir dir;
    std::string errFile = (dir.path() / "stderr.txt").string();
    using testing_support::ShellQuoted;
    std::string command = ShellQuoted(std::string(BUILD_DIR) + "/pcrun") + " " + program + " --dir " +
                          ShellQuoted(dir.str()) + " --key 2000:Enter >/dev/full 2>" + ShellQuoted(errFile);
    int status = std::system(command.c_str());
    std::ifstream err(errFile);
    stderrText.assign(std::istreambuf_iterator<char>(err), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LoaderCredits, BannercStopsWithARuntimeErrorWhenStdoutIsFull) {
    std::string err;
    EXPECT_EQ(RunToFullDevice("bannerc", err), 101);
    EXPECT_TRUE(err.rfind("Runtime error 101 at ", 0) == 0) << err;
    EXPECT_EQ(err.substr(err.size() - 2), ".\n");
}

TEST(LoaderCredits, BanneraIgnoresAFullStdout) {
    std::string err;
    EXPECT_EQ(RunToFullDevice("bannera", err), 0);
    EXPECT_EQ(err, "");
}

}  // namespace
