// The module player's four operations on the headless PC, with modules from
// Debian's tecnoballz-data.
#include "console.h"
#include "minimod.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generated_module.h"
#include "mod_format.h"
#include "module_engine.h"
#include "music_support.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using music_test::kRate;
using music_test::Level;
using testing_support::TempDir;

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// What the engine makes of `module` on its own, at the library's full volume.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& module, size_t count, bool loop = true) {
    auto engine = pc::LoadModuleEngine(module);
    if (!engine) throw std::runtime_error("the engine refuses the reference module");
    engine->SetLoopForever(loop);
    std::vector<uint8_t> out(count);
    engine->Render(kRate, out.data(), count);
    return out;
}

size_t SongSamples(const std::vector<uint8_t>& module) {
    return static_cast<size_t>(pc::LoadModuleEngine(module)->DurationSeconds() * kRate);
}

class MiniModTest : public testing::Test {
protected:
    void SetUp() override {
        module = music_test::ReadBytes(music_test::kLoopingModule);
        music_test::WriteBytes(dir.path() / "KV-1.MOD", module);
    }
    void TearDown() override {
        if (!pc::MiniModIdle()) {
            ADD_FAILURE() << "the player still holds something";
            pc::MiniModExitProc();
        }
    }

    // The loader's own calls, with the volumes and request given.
    uint16_t Start(uint8_t volume = 255, uint16_t songEndMode = 4, uint16_t noVolumeSlide = 0,
                   std::string_view name = "KV-1.MOD", uint16_t rate = 10000) {
        return StartWithVolumes({volume, volume, volume, volume}, songEndMode, noVolumeSlide, name, rate);
    }
    uint16_t StartWithVolumes(std::array<uint8_t, 4> volumes, uint16_t songEndMode = 4, uint16_t noVolumeSlide = 0,
                              std::string_view name = "KV-1.MOD", uint16_t rate = 10000) {
        uint16_t status = 0xFFFF;
        pc::DetectSoundDevices();
        pc::SetChannelVolumes(volumes[0], volumes[1], volumes[2], volumes[3]);
        pc::PlayModule(status, 7, rate, noVolumeSlide, songEndMode, name);
        return status;
    }

    TempDir dir;
    std::vector<uint8_t> module;
    music_test::SoundPc rig{dir.path()};
};

TEST_F(MiniModTest, PlaysInTheBackgroundAtFullVolume) {
    ASSERT_EQ(Start(), pc::kMiniModPlaying);
    EXPECT_TRUE(rig.audio.IsOpen());
    EXPECT_EQ(rig.audio.rate(), 10000);
    rig.Wait(5000);
    pc::StopModule();

    // Exactly the five seconds that passed, each sample the engine's own at
    // full volume on all four channels.
    ASSERT_EQ(rig.audio.samples().size(), 5u * kRate);
    EXPECT_EQ(rig.audio.samples(), Reference(module, 5 * kRate));
    EXPECT_GT(Level(rig.audio.samples(), 0, 5 * kRate), 10.0) << "not silent";
}

TEST_F(MiniModTest, ChannelVolumesScaleTheMix) {
    ASSERT_EQ(Start(255), 0);
    rig.Wait(3000);
    pc::StopModule();
    const double full = Level(rig.audio.samples(), 0, 3 * kRate);

    struct Case {
        uint8_t volume;
        double low, high;   // the level as a share of full volume
    };
    for (Case c : {Case{128, 0.45, 0.55}, Case{64, 0.2, 0.3}, Case{0, 0.0, 0.0}}) {
        size_t from = rig.audio.samples().size();
        ASSERT_EQ(Start(c.volume), 0);
        rig.Wait(3000);
        pc::StopModule();
        double share = Level(rig.audio.samples(), from, from + 3 * kRate) / full;
        EXPECT_GE(share, c.low) << "volume " << int(c.volume);
        EXPECT_LE(share, c.high) << "volume " << int(c.volume);
    }
}

TEST_F(MiniModTest, EachVolumeReachesItsOwnChannel) {
    // Four unequal volumes, channel 1 first; a tune that sounds on one channel
    // alone is heard at that channel's share of its full-volume level.
    constexpr std::array<uint8_t, 4> kVolumes = {255, 128, 64, 0};
    struct Case {
        int channel;
        double low, high;
    };
    for (Case c : {Case{0, 0.95, 1.05}, Case{1, 0.45, 0.55}, Case{2, 0.2, 0.3}, Case{3, 0.0, 0.0}}) {
        SCOPED_TRACE("channel " + std::to_string(c.channel + 1));
        music_test::WriteBytes(dir.path() / "KV-1.MOD", music_test::OneChannelModule(c.channel));
        size_t from = rig.audio.samples().size();
        ASSERT_EQ(Start(255), 0);
        rig.Wait(2000);
        pc::StopModule();
        const double full = Level(rig.audio.samples(), from, from + 2 * kRate);
        ASSERT_GT(full, 10.0) << "the channel sounds";

        from = rig.audio.samples().size();
        ASSERT_EQ(StartWithVolumes(kVolumes), 0);
        rig.Wait(2000);
        pc::StopModule();
        const double share = Level(rig.audio.samples(), from, from + 2 * kRate) / full;
        EXPECT_GE(share, c.low);
        EXPECT_LE(share, c.high);
    }
}

TEST_F(MiniModTest, NewVolumesReachATuneThatPlays) {
    ASSERT_EQ(Start(255), 0);
    rig.Wait(1000);
    pc::SetChannelVolumes(0, 0, 0, 0);
    rig.Wait(1000);
    pc::StopModule();
    EXPECT_GT(Level(rig.audio.samples(), 0, kRate), 10.0);
    EXPECT_TRUE(music_test::AllSilent(rig.audio.samples(), kRate, 2 * kRate));
}

TEST_F(MiniModTest, LoopsFromTheEndToTheFirstOrderPosition) {
    const size_t song = SongSamples(module);
    ASSERT_EQ(Start(), 0);
    rig.Wait(static_cast<int64_t>(song / 10) + 3000);
    pc::StopModule();
    const std::vector<uint8_t>& heard = rig.audio.samples();
    ASSERT_GE(heard.size(), song + 3 * kRate);
    std::vector<uint8_t> firstPass(heard.begin(), heard.begin() + 2 * kRate);
    std::vector<uint8_t> secondPass(heard.begin() + static_cast<std::ptrdiff_t>(song),
                                    heard.begin() + static_cast<std::ptrdiff_t>(song) + 2 * kRate);
    EXPECT_EQ(secondPass, firstPass) << "the song starts again from its first order position";
}

TEST_F(MiniModTest, LoopsToTheFirstOrderPositionWhateverTheRestartByte) {
    // 1 names the second order position, 2 lies past the song, 127 is the
    // usual "none".
    constexpr size_t song = music_test::kTwoOrderSongSamples;
    for (uint8_t restart : {1, 0, 2, 127}) {
        music_test::WriteBytes(dir.path() / "KV-1.MOD", music_test::TwoOrderModule(restart));
        const size_t from = rig.audio.samples().size();
        ASSERT_EQ(Start(), 0) << "restart byte " << int(restart);
        rig.Wait(3 * static_cast<int64_t>(song) / 10);
        pc::StopModule();
        const std::vector<uint8_t> heard(rig.audio.samples().begin() + static_cast<std::ptrdiff_t>(from),
                                         rig.audio.samples().end());
        ASSERT_EQ(heard.size(), 3 * song);
        const std::vector<uint8_t> firstPass(heard.begin(), heard.begin() + song);
        EXPECT_GT(Level(firstPass, 0, song), 10.0) << "restart byte " << int(restart);
        for (size_t pass = 1; pass < 3; ++pass) {
            const std::vector<uint8_t> again(heard.begin() + static_cast<std::ptrdiff_t>(pass * song),
                                             heard.begin() + static_cast<std::ptrdiff_t>((pass + 1) * song));
            EXPECT_TRUE(again == firstPass) << "restart byte " << int(restart) << ", pass " << pass + 1;
        }
    }
}

TEST_F(MiniModTest, AnotherSongEndModePlaysOnce) {
    const size_t song = SongSamples(module);
    ASSERT_EQ(Start(255, 0), 0);
    rig.Wait(static_cast<int64_t>(song / 10) + 3000);
    pc::StopModule();
    const std::vector<uint8_t>& heard = rig.audio.samples();
    EXPECT_GT(Level(heard, song - 2 * kRate, song - kRate), 5.0);
    EXPECT_TRUE(music_test::AllSilent(heard, song + 100, heard.size()));
}

TEST_F(MiniModTest, StopModuleLeavesNothingBehind) {
    const uint32_t freeBefore = rig.machine.memory.FreeBytes();
    const int threadsBefore = ThreadCount();
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(rig.machine.memory.BlocksInUse(), 1u);
    EXPECT_LE(rig.machine.memory.FreeBytes(), freeBefore - module.size());
    EXPECT_FALSE(pc::MiniModIdle());
    rig.Wait(1000);

    pc::StopModule();
    EXPECT_TRUE(pc::MiniModIdle());
    EXPECT_FALSE(rig.audio.IsOpen());
    EXPECT_EQ(rig.machine.memory.BlocksInUse(), 0u);
    EXPECT_EQ(rig.machine.memory.FreeBytes(), freeBefore);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    const size_t heard = rig.audio.samples().size();
    rig.Wait(2000);
    EXPECT_EQ(rig.audio.samples().size(), heard) << "nothing is mixed after StopModule";

    // Idle again, it starts like the first time.
    size_t from = rig.audio.samples().size();
    ASSERT_EQ(Start(), 0);
    rig.Wait(1000);
    pc::StopModule();
    std::vector<uint8_t> again(rig.audio.samples().begin() + static_cast<std::ptrdiff_t>(from), rig.audio.samples().end());
    EXPECT_EQ(again, Reference(module, kRate));
}

TEST_F(MiniModTest, StopModuleWhileIdleDoesNothing) {
    const uint32_t freeBefore = rig.machine.memory.FreeBytes();
    pc::StopModule();
    pc::StopModule();
    EXPECT_TRUE(pc::MiniModIdle());
    EXPECT_EQ(rig.machine.memory.FreeBytes(), freeBefore);
    EXPECT_TRUE(rig.audio.samples().empty());
}

TEST_F(MiniModTest, ASecondPlayModuleAnswers2AndTheFirstTunePlaysOn) {
    ASSERT_EQ(Start(), 0);
    rig.Wait(500);
    uint16_t status = 0;
    pc::PlayModule(status, 7, 10000, 0, 4, "KV-1.MOD");
    EXPECT_EQ(status, pc::kMiniModAlreadyPlaying);
    EXPECT_EQ(rig.machine.memory.BlocksInUse(), 1u);
    rig.Wait(1500);
    pc::StopModule();
    EXPECT_EQ(rig.audio.samples(), Reference(module, 2 * kRate));
}

TEST_F(MiniModTest, TracesEachCall) {
    ASSERT_EQ(Start(), 0);
    pc::StopModule();
    std::vector<std::string> calls;
    for (const std::string& line : rig.traceLines)
        if (line.find("\"ev\":\"minimod\"") != std::string::npos) calls.push_back(line.substr(line.find(",\"ev\"") + 1));
    const std::vector<std::string> expected = {
        R"("ev":"minimod","op":"DetectSoundDevices"})",
        R"("ev":"minimod","op":"SetChannelVolumes","volumes":"ffffffff"})",
        R"("ev":"minimod","op":"PlayModule","device":7,"rate":10000,"noVolumeSlide":0,"songEndMode":4,"file":"KV-1.MOD","status":0})",
        R"("ev":"minimod","op":"StopModule"})",
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(MiniModTest, NoVolumeSlideIgnoresEffectA) {
    std::vector<uint8_t> stripped = module;
    pc::mod::Layout layout;
    ASSERT_EQ(pc::mod::CheckModule(stripped, &layout), pc::mod::Verdict::Ok);
    pc::mod::StripVolumeSlides(stripped, layout);
    ASSERT_NE(stripped, module) << "the test module must have volume slides";

    ASSERT_EQ(Start(255, 4, 1), 0);
    rig.Wait(20000);
    pc::StopModule();
    EXPECT_EQ(rig.audio.samples(), Reference(stripped, 20 * kRate));
    EXPECT_NE(rig.audio.samples(), Reference(module, 20 * kRate));
}

TEST_F(MiniModTest, PlaysAtTheRateTheSoundBlasterCanMake) {
    struct Case {
        uint16_t requested;
        int played;
    };
    for (Case c : {Case{10000, 10000}, Case{22050, 22222}, Case{8000, 8000}, Case{11025, 11111}, Case{1000, 4000},
                   Case{44100, 22222}, Case{0, 4000}}) {
        ASSERT_EQ(Start(255, 4, 0, "KV-1.MOD", c.requested), 0);
        EXPECT_EQ(rig.audio.rate(), c.played) << "requested " << c.requested;
        pc::StopModule();
    }
}

// Every way PlayModule can refuse a file: the answer, and nothing held.
TEST(MiniModRefusals, AnswerAndHoldNothing) {
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    pc::mod::Layout layout;
    ASSERT_EQ(pc::mod::CheckModule(module, &layout), pc::mod::Verdict::Ok);
    auto cut = [&](size_t size) { return std::vector<uint8_t>(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size)); };
    std::vector<uint8_t> sixChannels = module;
    std::copy_n("6CHN", 4, sixChannels.begin() + 1080);
    const size_t patternsEnd = 1084 + static_cast<size_t>(layout.patterns) * 1024;

    struct Case {
        std::string what;
        std::function<void(const fs::path&, pc::Machine&)> setUp;
        std::string name;
        uint16_t status;
    };
    auto file = [](std::vector<uint8_t> bytes) {
        return [bytes](const fs::path& dir, pc::Machine&) { music_test::WriteBytes(dir / "KV-1.MOD", bytes); };
    };
    auto sparse = [](std::vector<uint8_t> bytes, uint64_t size) {
        return [bytes, size](const fs::path& dir, pc::Machine&) {
            music_test::WriteBytes(dir / "KV-1.MOD", bytes);
            music_test::ExtendSparse(dir / "KV-1.MOD", size);
        };
    };
    const Case cases[] = {
        {"no file", [](const fs::path&, pc::Machine&) {}, "KV-1.MOD", 1},
        {"a directory", [](const fs::path& dir, pc::Machine&) { fs::create_directory(dir / "KV-1.MOD"); }, "KV-1.MOD", 1},
        {"empty", file({}), "KV-1.MOD", 1},
        {"cut in the header", file(cut(600)), "KV-1.MOD", 1},
        {"cut in the patterns", file(cut(patternsEnd - 512)), "KV-1.MOD", 1},
        {"cut in the samples", file(cut(module.size() - 1)), "KV-1.MOD", 1},
        {"six channels", file(sixChannels), "KV-1.MOD", 1},
        {"read as an Impulse Tracker module", file(music_test::WithForeignHeader(module, music_test::ImpulseTrackerHeader())),
         "KV-1.MOD", 1},
        {"read as an extended module", file(music_test::WithForeignHeader(module, music_test::ExtendedModuleHeader())),
         "KV-1.MOD", 1},
        {"an empty name", file(module), "", 1},
        {"a name of 53 characters (DOS would read KV-1.MOD)", file(module), "KV-1.MOD" + std::string(45, 'X'), 1},
        {"too little memory",
         [&](const fs::path& dir, pc::Machine& m) {
             music_test::WriteBytes(dir / "KV-1.MOD", module);
             m.memory.SetFreeBytes(static_cast<uint32_t>(module.size()) - 16);
         },
         "KV-1.MOD", 4},
        {"too little memory for a file cut short",
         [&](const fs::path& dir, pc::Machine& m) {
             music_test::WriteBytes(dir / "KV-1.MOD", cut(module.size() / 2));
             m.memory.SetFreeBytes(1024);
         },
         "KV-1.MOD", 4},
        // Sizes that do not fit in 32 bits; the files are sparse, never read.
        {"4 GiB less a byte", sparse({}, music_test::kFourGiB - 1), "KV-1.MOD", 4},
        {"4 GiB", sparse({}, music_test::kFourGiB), "KV-1.MOD", 4},
        {"the module and 4 GiB after it", sparse(module, music_test::kFourGiB + module.size()), "KV-1.MOD", 4},
    };
    for (const Case& c : cases) {
        TempDir dir;
        music_test::SoundPc rig(dir.path());
        c.setUp(dir.path(), rig.machine);
        const uint32_t freeBefore = rig.machine.memory.FreeBytes();
        uint16_t status = 0xFFFF;
        pc::DetectSoundDevices();
        pc::SetChannelVolumes(255, 255, 255, 255);
        pc::PlayModule(status, 7, 10000, 0, 4, c.name);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_TRUE(pc::MiniModIdle()) << c.what;
        EXPECT_FALSE(rig.audio.IsOpen()) << c.what;
        EXPECT_EQ(rig.machine.memory.BlocksInUse(), 0u) << c.what;
        EXPECT_EQ(rig.machine.memory.FreeBytes(), freeBefore) << c.what;
        pc::StopModule();
        if (!pc::MiniModIdle()) pc::MiniModExitProc();
    }
}

TEST(MiniModRefusals, NamesOfUpTo52CharactersAreTaken) {
    TempDir dir;
    music_test::SoundPc rig(dir.path());
    music_test::WriteBytes(dir.path() / "KV-1.MOD", music_test::ReadBytes(music_test::kLoopingModule));
    std::string name = "KV-1.MOD" + std::string(44, 'X');   // the same file to DOS, 52 characters
    uint16_t status = 0xFFFF;
    pc::PlayModule(status, 7, 10000, 0, 4, name);
    EXPECT_EQ(status, 0);
    pc::StopModule();
}

TEST(MiniModRefusals, ExactlyEnoughMemoryIsEnough) {
    TempDir dir;
    music_test::SoundPc rig(dir.path());
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    music_test::WriteBytes(dir.path() / "KV-1.MOD", module);
    rig.machine.memory.SetFreeBytes(static_cast<uint32_t>((module.size() + 15) / 16 * 16));
    uint16_t status = 0xFFFF;
    pc::PlayModule(status, 7, 10000, 0, 4, "KV-1.MOD");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rig.machine.memory.FreeBytes(), 0u);
    pc::StopModule();
    EXPECT_TRUE(pc::MiniModIdle());
}

// Without a card the tune is "played" in silence: the same answer, the same
// state, nothing sent anywhere.
TEST(MiniModSilent, PlaysWithoutASoundDevice) {
    struct Case {
        std::string what;
        bool hostHasDevice;
        bool detect;
        uint16_t device;
    };
    for (const Case& c : {Case{"no device on the host", false, true, 7}, Case{"no detection", true, false, 7},
                          Case{"another device number", true, true, 1}}) {
        TempDir dir;
        music_test::SoundPc rig(dir.path(), c.hostHasDevice);
        music_test::WriteBytes(dir.path() / "KV-1.MOD", music_test::ReadBytes(music_test::kLoopingModule));
        if (c.detect) pc::DetectSoundDevices();
        uint16_t status = 0xFFFF;
        pc::PlayModule(status, c.device, 10000, 0, 4, "KV-1.MOD");
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_FALSE(pc::MiniModIdle()) << c.what;
        EXPECT_EQ(rig.machine.memory.BlocksInUse(), 1u) << c.what;
        rig.Wait(1000);
        pc::StopModule();
        EXPECT_TRUE(pc::MiniModIdle()) << c.what;
        EXPECT_TRUE(rig.audio.samples().empty()) << c.what;
        EXPECT_EQ(rig.machine.memory.BlocksInUse(), 0u) << c.what;
    }
}

TEST(MiniModFiles, AReadOnlyFilePlays) {
    // Only the loader's presence test needs write access; the player reads.
    TempDir dir;
    music_test::SoundPc rig(dir.path());
    music_test::WriteBytes(dir.path() / "KV-1.MOD", music_test::ReadBytes(music_test::kLoopingModule));
    music_test::MakeReadOnly(dir.path() / "KV-1.MOD");
    uint16_t status = 0xFFFF;
    pc::DetectSoundDevices();
    pc::PlayModule(status, 7, 10000, 0, 4, "kv-1.mod");
    EXPECT_EQ(status, 0);
    pc::StopModule();
}

TEST(MiniModFiles, ThePcrunCaptureIsAWaveFileOfWhatWasPlayed) {
    TempDir dir;
    const std::vector<uint8_t> module = music_test::ReadBytes(music_test::kLoopingModule);
    music_test::WriteBytes(dir.path() / "KV-1.MOD", module);
    static const pc::Program kPlayer{"player", [] {
        uint16_t status = 0;
        pc::DetectSoundDevices();
        pc::SetChannelVolumes(255, 255, 255, 255);
        pc::PlayModule(status, 7, 10000, 0, 4, "KV-1.MOD");
        pc::ConsoleDelay(1500);
        pc::StopModule();
        pc::ConsoleDelay(500);
        return static_cast<int>(status);
    }};
    const std::string wav = (dir.path() / "out.wav").string();
    auto run = testing_support::RunProgramHeadless({kPlayer}, {"player", "--dir", dir.str(), "--audio", wav});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<uint8_t> file = music_test::ReadBytes(wav);
    ASSERT_EQ(file.size(), 44u + 15000);
    auto word = [&](size_t at) { return file[at] | file[at + 1] << 8; };
    auto dword = [&](size_t at) { return static_cast<uint32_t>(word(at) | word(at + 2) << 16); };
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(dword(4), 36u + 15000);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(word(20), 1);        // PCM
    EXPECT_EQ(word(22), 1);        // mono
    EXPECT_EQ(dword(24), 10000u);  // samples a second
    EXPECT_EQ(word(34), 8);        // bits a sample
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(dword(40), 15000u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), Reference(module, 15000));
}

}  // namespace
