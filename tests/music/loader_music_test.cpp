// Whole runs of the loaders through the headless runner, with a module that
// this project did not write in the place of the edition's tune: every path
// of the music gate, as the trace, the output and the sound capture show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mod_format.h"
#include "module_engine.h"
#include "music_support.h"
#include "release_programs.h"
#include "run_program.h"

namespace {

using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TraceRecord;

struct Edition {
    pc::Program program;
    std::string moduleFile;
};
const Edition kEditionsWithMusic[] = {{runners::kBanneraProgram, "KV-1.MOD"}, {runners::kBannerbProgram, "KV-3.MOD"}};

struct LoaderRun {
    RunResult result;
    std::vector<uint8_t> audio;   // the capture's samples

    std::vector<std::string> PlayerCalls() const {
        std::vector<std::string> calls;
        for (const TraceRecord& r : result.Events("minimod")) calls.push_back(r.Get("op"));
        return calls;
    }
    // Position in the trace of the first event that `match` accepts; npos when none.
    template <typename Match>
    size_t Find(Match match, size_t from = 0) const {
        for (size_t i = from; i < result.records.size(); ++i)
            if (match(result.records[i])) return i;
        return std::string::npos;
    }
    size_t FindMode(int mode, size_t from = 0) const {
        return Find([mode](const TraceRecord& r) { return r.ev() == "mode" && r.Int("mode") == mode; }, from);
    }
    size_t FindCall(const std::string& op) const {
        return Find([&op](const TraceRecord& r) { return r.ev() == "minimod" && r.Get("op") == op; });
    }
};

LoaderRun RunLoader(const TempDir& dir, const pc::Program& program, int keyMs, std::vector<std::string> extra = {}) {
    const std::string wav = (dir.path() / "capture.wav").string();
    std::vector<std::string> args = {std::string(program.name), "--dir", dir.str(), "--key",
                                     std::to_string(keyMs) + ":Enter", "--audio", wav, "--timeout", "600000"};
    args.insert(args.end(), extra.begin(), extra.end());
    LoaderRun run;
    run.result = testing_support::RunProgramHeadless({runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram}, args);
    std::vector<uint8_t> file = music_test::ReadBytes(wav);
    run.audio.assign(file.begin() + 44, file.end());
    return run;
}

// The text screen (its palette read-back and its 1500 ms) and the credits'
// text mode come after `from`.
void ExpectTextScreenAndCredits(const LoaderRun& run, size_t from, const std::string& what) {
    size_t read = run.Find([](const TraceRecord& r) { return r.ev() == "dacread"; }, from);
    ASSERT_NE(read, std::string::npos) << what << ": no text screen";
    size_t hold = run.Find([](const TraceRecord& r) { return r.ev() == "delay" && r.Int("ms") == 1500; }, read);
    ASSERT_NE(hold, std::string::npos) << what << ": no text screen";
    EXPECT_NE(run.FindMode(3, hold), std::string::npos) << what << ": no credits";
    EXPECT_EQ(run.result.exitCode, 0) << what;
}

TEST(LoaderMusic, WithoutTheModuleThePictureRunsInSilence) {
    for (const Edition& edition : kEditionsWithMusic) {
        for (bool readOnly : {false, true}) {
            TempDir dir;
            std::string what = std::string(edition.program.name) + (readOnly ? ", read-only module" : ", no module");
            if (readOnly) {
                music_test::WriteBytes(dir.path() / edition.moduleFile, music_test::ReadBytes(music_test::kLoopingModule));
                music_test::MakeReadOnly(dir.path() / edition.moduleFile);
            }
            LoaderRun run = RunLoader(dir, edition.program, 3000);
            ASSERT_EQ(run.result.exitCode, 0) << what;
            EXPECT_TRUE(run.PlayerCalls().empty()) << what << ": no player call";
            EXPECT_NE(run.FindMode(0x13), std::string::npos) << what << ": the picture runs";
            EXPECT_TRUE(run.audio.empty()) << what;
            // The presence test is the only file operation, and it failed.
            std::vector<TraceRecord> files = run.result.Events("file");
            ASSERT_EQ(files.size(), 1u) << what;
            EXPECT_EQ(files[0].Get("op"), "open");
            EXPECT_EQ(files[0].Get("name"), edition.moduleFile);
            EXPECT_EQ(files[0].Int("result"), readOnly ? 5 : 2) << what;
            EXPECT_EQ(run.result.stdoutText.find("Mod missing"), std::string::npos) << what;
        }
    }
}

TEST(LoaderMusic, TheTunePlaysBehindThePictureAndLoops) {
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    const double songSeconds = pc::LoadModuleEngine(module)->DurationSeconds();
    for (const Edition& edition : kEditionsWithMusic) {
        TempDir dir;
        std::string what(edition.program.name);
        music_test::WriteBytes(dir.path() / edition.moduleFile, module);
        // The key comes when the song has started again.
        LoaderRun run = RunLoader(dir, edition.program, static_cast<int>(songSeconds * 1000) + 3000);
        ASSERT_EQ(run.result.exitCode, 0) << what;
        const std::vector<std::string> calls = {"DetectSoundDevices", "SetChannelVolumes", "PlayModule", "StopModule"};
        EXPECT_EQ(run.PlayerCalls(), calls) << what;
        const TraceRecord& play = run.result.records[run.FindCall("PlayModule")];
        EXPECT_EQ(play.Int("status"), 0) << what;
        EXPECT_EQ(play.Get("file"), edition.moduleFile) << what;
        EXPECT_EQ(run.result.records[run.FindCall("SetChannelVolumes")].Get("volumes"), "ffffffff");

        // Play, the picture from mode 13h back to mode 3, then Stop.
        size_t picture = run.FindMode(0x13);
        size_t back = run.FindMode(3, picture);
        ASSERT_NE(back, std::string::npos) << what;
        EXPECT_LT(run.FindCall("PlayModule"), picture) << what;
        EXPECT_GT(run.FindCall("StopModule"), back) << what;
        ExpectTextScreenAndCredits(run, run.FindCall("StopModule"), what);

        // Sound from PlayModule to StopModule, sample for sample the song at
        // full volume, through its end and on from its start.
        const int64_t playedUs = run.result.records[run.FindCall("StopModule")].Int("t") - play.Int("t");
        EXPECT_NEAR(static_cast<double>(run.audio.size()), playedUs / 100.0, 1.0) << what;
        auto engine = pc::LoadModuleEngine(module);
        engine->SetLoopForever(true);
        std::vector<uint8_t> expected(run.audio.size());
        engine->Render(music_test::kRate, expected.data(), expected.size());
        EXPECT_EQ(run.audio, expected) << what;
        size_t songEnd = static_cast<size_t>(songSeconds * music_test::kRate);
        ASSERT_GT(run.audio.size(), songEnd + 2 * music_test::kRate);
        EXPECT_GT(music_test::Level(run.audio, songEnd, songEnd + 2 * music_test::kRate), 10.0) << what;
    }
}

TEST(LoaderMusic, AnUnplayableModuleSaysWhyAndShowsNoPicture) {
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    pc::mod::Layout layout;
    ASSERT_EQ(pc::mod::CheckModule(module, &layout), pc::mod::Verdict::Ok);
    auto cut = [&](size_t size) { return std::vector<uint8_t>(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size)); };
    struct Case {
        std::string what;
        std::vector<uint8_t> file;
        std::vector<std::string> extra;
        std::string line;
        uint64_t sparseSize = 0;   // when set, the file is extended to it unwritten
    };
    const Case cases[] = {
        {"empty", {}, {}, "Mod missing\n"},
        {"cut in the header", cut(1083), {}, "Mod missing\n"},
        {"cut in the patterns", cut(1084 + 1024), {}, "Mod missing\n"},
        {"cut in the samples", cut(module.size() - 1), {}, "Mod missing\n"},
        {"too little memory", module, {"--free-memory", "20000"}, "Out of memory.\n"},
        {"read as an Impulse Tracker module", music_test::WithForeignHeader(module, music_test::ImpulseTrackerHeader()), {},
         "Mod missing\n"},
        {"read as an extended module", music_test::WithForeignHeader(module, music_test::ExtendedModuleHeader()), {},
         "Mod missing\n"},
        {"4 GiB", {}, {}, "Out of memory.\n", music_test::kFourGiB},
        {"the module and 4 GiB after it", module, {}, "Out of memory.\n", music_test::kFourGiB + module.size()},
    };
    for (const Edition& edition : kEditionsWithMusic) {
        // The credits as a run without music prints them.
        TempDir plainDir;
        const std::string credits = RunLoader(plainDir, edition.program, 3000).result.stdoutText;
        for (const Case& c : cases) {
            TempDir dir;
            std::string what = std::string(edition.program.name) + ", " + c.what;
            music_test::WriteBytes(dir.path() / edition.moduleFile, c.file);
            if (c.sparseSize) music_test::ExtendSparse(dir.path() / edition.moduleFile, c.sparseSize);
            LoaderRun run = RunLoader(dir, edition.program, 3000, c.extra);
            EXPECT_EQ(run.result.stdoutText, c.line + credits) << what;
            EXPECT_EQ(run.FindMode(0x13), std::string::npos) << what << ": no picture";
            const std::vector<std::string> calls = {"DetectSoundDevices", "SetChannelVolumes", "PlayModule", "StopModule"};
            EXPECT_EQ(run.PlayerCalls(), calls) << what;
            EXPECT_TRUE(run.audio.empty()) << what;
            // The message comes before any mode change.
            size_t out = run.Find([](const TraceRecord& r) { return r.ev() == "out"; });
            EXPECT_LT(out, run.Find([](const TraceRecord& r) { return r.ev() == "mode"; })) << what;
            ExpectTextScreenAndCredits(run, run.FindCall("StopModule"), what);
        }
    }
}

TEST(LoaderMusic, BannercLooksForNoModule) {
    TempDir dir;
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    music_test::WriteBytes(dir.path() / "KV-1.MOD", module);
    music_test::WriteBytes(dir.path() / "KV-3.MOD", module);
    LoaderRun run = RunLoader(dir, runners::kBannercProgram, 3000);
    ASSERT_EQ(run.result.exitCode, 0);
    EXPECT_TRUE(run.result.Events("file").empty());
    EXPECT_TRUE(run.PlayerCalls().empty());
    EXPECT_NE(run.FindMode(0x13), std::string::npos);
    EXPECT_TRUE(run.audio.empty());
}

}  // namespace
