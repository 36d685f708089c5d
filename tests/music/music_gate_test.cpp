// The loader's music gate around a stand-in picture phase: which player calls
// it makes, what it prints, and whether the picture runs with the tune.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "loader.h"
#include "minimod.h"
#include "mod_format.h"
#include "music_support.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const loader::Picture kNoPicture{};
const loader::TextScreenRecord kNoTextScreen{};

const loader::LoaderEdition kEdition{
    .hasMusic = true,
    .moduleFileName = "KV-1.MOD",
    .picture = kNoPicture,
    .paletteTable = {},
    .pictureOffset = 0,
    .textScreen = kNoTextScreen,
    .creditLines = {},
    .checkCreditWrites = false,
};

// What the stand-in picture phase saw.
struct PictureLog {
    int runs = 0;
    bool tunePlaying = false;
    bool endProgram = false;   // end the program from inside, as a closed window does
} picture;

void StandInPicturePhase(const loader::LoaderEdition& edition) {
    EXPECT_EQ(&edition, &kEdition);
    ++picture.runs;
    picture.tunePlaying = !pc::MiniModIdle();
    pc::M().Emit(pc::TraceEvent("picture"));
    pc::ConsoleDelay(2000);
    if (picture.endProgram) pc::ExitProgram(124);
}

class MusicGateTest : public testing::Test {
protected:
    void SetUp() override {
        picture = PictureLog{};
        module = music_test::ReadBytes(music_test::kLoopingModule);
    }
    void TearDown() override {
        EXPECT_TRUE(pc::MiniModIdle()) << "the gate left the player holding something";
        if (!pc::MiniModIdle()) pc::MiniModExitProc();
    }

    void Place(const std::vector<uint8_t>& bytes) { music_test::WriteBytes(dir.path() / "KV-1.MOD", bytes); }
    int RunGate() {
        return rig.Run([] { loader::PicturePhaseWithMusic(kEdition, &StandInPicturePhase); });
    }
    // The names of the trace's player calls and stand-in events, in order.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const auto& record : rig.Records()) {
            if (record.ev() == "minimod") calls.push_back(record.Get("op"));
            if (record.ev() == "picture") calls.push_back("picture");
        }
        return calls;
    }
    std::vector<uint8_t> Cut(size_t size) const {
        return {module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size)};
    }

    TempDir dir;
    std::vector<uint8_t> module;
    music_test::SoundPc rig{dir.path()};
};

TEST_F(MusicGateTest, WithoutTheFileThePictureRunsInSilence) {
    ASSERT_EQ(RunGate(), 0);
    EXPECT_EQ(picture.runs, 1);
    EXPECT_FALSE(picture.tunePlaying);
    EXPECT_EQ(Calls(), std::vector<std::string>{"picture"}) << "no player call";
    EXPECT_EQ(rig.out, "");
}

TEST_F(MusicGateTest, AReadOnlyFileCountsAsAbsent) {
    Place(module);
    music_test::MakeReadOnly(dir.path() / "KV-1.MOD");
    ASSERT_EQ(RunGate(), 0);
    EXPECT_EQ(picture.runs, 1);
    EXPECT_FALSE(picture.tunePlaying);
    EXPECT_EQ(Calls(), std::vector<std::string>{"picture"});
    EXPECT_EQ(rig.out, "");
    EXPECT_TRUE(rig.audio.samples().empty());
}

TEST_F(MusicGateTest, AModuleThatPlaysRunsThePictureWithTheTune) {
    Place(module);
    ASSERT_EQ(RunGate(), 0);
    EXPECT_EQ(picture.runs, 1);
    EXPECT_TRUE(picture.tunePlaying);
    const std::vector<std::string> expected = {"DetectSoundDevices", "SetChannelVolumes", "PlayModule", "picture",
                                               "StopModule"};
    EXPECT_EQ(Calls(), expected);
    for (const auto& record : rig.Records()) {
        if (record.ev() != "minimod") continue;
        if (record.Get("op") == "SetChannelVolumes") {
            EXPECT_EQ(record.Get("volumes"), "ffffffff");
        }
        if (record.Get("op") != "PlayModule") continue;
        EXPECT_EQ(record.Int("device"), 7);
        EXPECT_EQ(record.Int("rate"), 10000);
        EXPECT_EQ(record.Int("noVolumeSlide"), 0);
        EXPECT_EQ(record.Int("songEndMode"), 4);
        EXPECT_EQ(record.Get("file"), "KV-1.MOD");
        EXPECT_EQ(record.Int("status"), 0);
    }
    EXPECT_EQ(rig.out, "");
    ASSERT_EQ(rig.audio.samples().size(), 2u * music_test::kRate) << "the tune plays through the picture";
    EXPECT_GT(music_test::Level(rig.audio.samples(), 0, rig.audio.samples().size()), 10.0);
}

TEST_F(MusicGateTest, AnUnplayableFileSaysWhyAndLeavesThePictureOut) {
    pc::mod::Layout layout;
    ASSERT_EQ(pc::mod::CheckModule(module, &layout), pc::mod::Verdict::Ok);
    struct Case {
        std::string what;
        std::vector<uint8_t> file;
        uint32_t freeMemory;
        std::string line;
    };
    const Case cases[] = {
        {"empty", {}, pc::kDefaultFreeConventionalBytes, "Mod missing\n"},
        {"cut in the header", Cut(1000), pc::kDefaultFreeConventionalBytes, "Mod missing\n"},
        {"cut in the patterns", Cut(1084 + 1024 * (layout.patterns - 1) + 7), pc::kDefaultFreeConventionalBytes,
         "Mod missing\n"},
        {"cut in the samples", Cut(module.size() - 2), pc::kDefaultFreeConventionalBytes, "Mod missing\n"},
        {"too little memory", module, 4096, "Out of memory.\n"},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        music_test::SoundPc caseRig(caseDir.path());
        music_test::WriteBytes(caseDir.path() / "KV-1.MOD", c.file);
        caseRig.machine.memory.SetFreeBytes(c.freeMemory);
        picture = PictureLog{};
        EXPECT_EQ(caseRig.Run([] { loader::PicturePhaseWithMusic(kEdition, &StandInPicturePhase); }), 0) << c.what;
        EXPECT_EQ(picture.runs, 0) << c.what;
        EXPECT_EQ(caseRig.out, c.line) << c.what;
        std::vector<std::string> ops;
        for (const auto& record : caseRig.Records())
            if (record.ev() == "minimod") ops.push_back(record.Get("op"));
        const std::vector<std::string> expected = {"DetectSoundDevices", "SetChannelVolumes", "PlayModule", "StopModule"};
        EXPECT_EQ(ops, expected) << c.what;
        EXPECT_TRUE(pc::MiniModIdle()) << c.what;
        EXPECT_EQ(caseRig.machine.memory.BlocksInUse(), 0u) << c.what;
    }
}

TEST_F(MusicGateTest, ATuneAlreadyPlayingIsReportedAndStopped) {
    Place(module);
    rig.Run([] {
        uint16_t status = 0xFFFF;
        pc::PlayModule(status, 7, 10000, 0, 4, "KV-1.MOD");
        ASSERT_EQ(status, 0);
    });
    ASSERT_EQ(RunGate(), 0);
    EXPECT_EQ(picture.runs, 0);
    EXPECT_EQ(rig.out, "Already playing\n");
    EXPECT_TRUE(pc::MiniModIdle()) << "the gate's StopModule ends the earlier tune";
}

TEST_F(MusicGateTest, AProgramEndedDuringThePictureReleasesThePlayer) {
    Place(module);
    picture.endProgram = true;
    EXPECT_EQ(RunGate(), 124);
    EXPECT_EQ(picture.runs, 1);
    EXPECT_TRUE(pc::MiniModIdle());
    EXPECT_FALSE(rig.audio.IsOpen());
    EXPECT_EQ(rig.machine.memory.BlocksInUse(), 0u);
}

// The presence test: open for reading and writing, every error discarded.
TEST(FileExists, IsTrueOnlyForAFileItCouldOpenForWriting) {
    struct Case {
        std::string what;
        void (*setUp)(const fs::path& dir);
        std::string name;
        bool exists;
    };
    const Case cases[] = {
        {"absent", [](const fs::path&) {}, "KV-1.MOD", false},
        {"present", [](const fs::path& d) { music_test::WriteBytes(d / "KV-1.MOD", {1, 2, 3}); }, "KV-1.MOD", true},
        {"empty", [](const fs::path& d) { music_test::WriteBytes(d / "KV-1.MOD", {}); }, "KV-1.MOD", true},
        {"another case", [](const fs::path& d) { music_test::WriteBytes(d / "kv-1.mod", {1}); }, "KV-1.MOD", true},
        {"read-only",
         [](const fs::path& d) {
             music_test::WriteBytes(d / "KV-1.MOD", {1});
             music_test::MakeReadOnly(d / "KV-1.MOD");
         },
         "KV-1.MOD", false},
        {"a directory", [](const fs::path& d) { fs::create_directory(d / "KV-1.MOD"); }, "KV-1.MOD", false},
        {"an empty name", [](const fs::path&) {}, "", false},
        {"a path", [](const fs::path& d) { music_test::WriteBytes(d / "KV-1.MOD", {1}); }, "..\\KV-1.MOD", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing_support::TestPc rig;
        rig.machine.files.SetDirectory(dir.path());
        c.setUp(dir.path());
        bool exists = !c.exists;
        EXPECT_EQ(rig.Run([&] { exists = loader::FileExists(c.name); }), 0) << c.what;
        EXPECT_EQ(exists, c.exists) << c.what;
        EXPECT_EQ(rig.out, "") << c.what << ": the test reports nothing";
    }
}

TEST(FileExists, ClosesWhatItOpened) {
    TempDir dir;
    testing_support::TestPc rig;
    rig.machine.files.SetDirectory(dir.path());
    music_test::WriteBytes(dir.path() / "KV-1.MOD", {1});
    // More tests than a process has handles: each one gives its handle back.
    for (int i = 0; i < 2 * pc::DosFiles::kHandles; ++i) ASSERT_TRUE(loader::FileExists("KV-1.MOD")) << "test " << i;
}

}  // namespace
