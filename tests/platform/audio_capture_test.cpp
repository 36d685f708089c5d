// The headless sound capture: pcrun streams it into its WAV file as it is
// made, and the file says exactly what the device was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>

#include "console.h"
#include "headless_audio.h"
#include "run_program.h"
#include "test_pc.h"
#include "wav_file.h"

namespace {

using testing_support::TempDir;

// A source that never repeats within a few thousand samples, so a piece lost,
// doubled or out of order shows.
class Pattern final : public pc::AudioSource {
public:
    void Render(uint8_t* out, size_t count) override {
        for (size_t i = 0; i < count; ++i, ++next_) out[i] = static_cast<uint8_t>(next_ * 7 + next_ / 251);
    }

private:
    uint64_t next_ = 0;
};

std::vector<uint8_t> PatternBytes(size_t count) {
    Pattern pattern;
    std::vector<uint8_t> bytes(count);
    pattern.Render(bytes.data(), count);
    return bytes;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Dword(const std::vector<uint8_t>& file, size_t at) {
    return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16) | uint32_t{file[at + 3]} << 24;
}

uint16_t Word(const std::vector<uint8_t>& file, size_t at) { return static_cast<uint16_t>(file[at] | file[at + 1] << 8); }

// The whole header, and the data that follows it. The device's sound is one
// channel of unsigned 8-bit PCM: a sample is one byte, a second `rate` bytes.
void ExpectWav(const std::vector<uint8_t>& file, uint32_t rate, const std::vector<uint8_t>& data) {
    const size_t pad = data.size() % 2;
    ASSERT_EQ(file.size(), 44 + data.size() + pad);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(Dword(file, 4), 36 + data.size() + pad);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Dword(file, 16), 16u) << "the PCM format chunk's size";
    EXPECT_EQ(Word(file, 20), 1) << "format tag: PCM";
    EXPECT_EQ(Word(file, 22), 1) << "channels";
    EXPECT_EQ(Dword(file, 24), rate) << "sample rate";
    EXPECT_EQ(Dword(file, 28), rate) << "byte rate: rate x block align";
    EXPECT_EQ(Word(file, 32), 1) << "block align: channels x bits / 8";
    EXPECT_EQ(Word(file, 34), 8) << "bits per sample";
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(Dword(file, 40), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 44));
    if (pad) {
        EXPECT_EQ(file.back(), 0);
    }
}

// Opens the sound device twice, at an odd rate, with a pause between.
Pattern gSource;
int PlayTwice() {
    pc::AudioDevice* device = pc::M().host.Audio();
    if (!device || !device->Open(11025, &gSource)) return 1;
    pc::ConsoleDelay(1500);
    device->Close();
    pc::ConsoleDelay(300);
    if (!device->Open(11025, &gSource)) return 1;
    pc::ConsoleDelay(701);
    device->Close();
    return 0;
}

TEST(AudioCapture, PcrunsWavHoldsWhatTheDeviceKeepsInMemory) {
    gSource = Pattern();
    testing_support::TestPc memory;
    pc::HeadlessAudio inMemory(memory.host);
    memory.host.SetAudio(&inMemory);
    ASSERT_EQ(memory.Run([] { ASSERT_EQ(PlayTwice(), 0); }), 0);
    // 1.5 s and 0.701 s of whole sample periods at 11025 Hz; odd, so padded.
    ASSERT_EQ(inMemory.samples().size(), 16537u + 7728u);

    gSource = Pattern();
    TempDir dir;
    const std::string wav = (dir.path() / "out.wav").string();
    auto run = testing_support::RunProgramHeadless({{"twice", &PlayTwice}}, {"twice", "--audio", wav});
    ASSERT_EQ(run.exitCode, 0);
    ExpectWav(ReadBytes(wav), 11025, inMemory.samples());
}

TEST(AudioCapture, ADeviceNeverOpenedLeavesAnEmptyWaveAtTheDefaultRate) {
    TempDir dir;
    const std::string wav = (dir.path() / "out.wav").string();
    auto run = testing_support::RunProgramHeadless({{"quiet", [] { return 0; }}}, {"quiet", "--audio", wav});
    ASSERT_EQ(run.exitCode, 0);
    ExpectWav(ReadBytes(wav), 10000, {});
}

// Counts what it is given and keeps nothing.
class CountingSink final : public pc::SampleSink {
public:
    void Take(const uint8_t* samples, size_t count) override {
        total += count;
        largest = std::max(largest, count);
        buffers.insert(samples);
    }
    uint64_t total = 0;
    size_t largest = 0;
    std::set<const uint8_t*> buffers;
};

TEST(AudioCapture, WithASinkAnHourOfSoundPassesThroughOneFixedPiece) {
    testing_support::TestPc pc;
    CountingSink sink;
    pc::HeadlessAudio audio(pc.host, &sink);
    Pattern source;
    ASSERT_TRUE(audio.Open(10000, &source));
    for (int minute = 0; minute < 60; ++minute) pc.host.WaitUntil(pc.host.NowNs() + 60'000'000'000, nullptr);
    audio.Close();
    EXPECT_EQ(sink.total, 36'000'000u);
    EXPECT_TRUE(audio.samples().empty());
    EXPECT_EQ(sink.largest, pc::HeadlessAudio::kPiece);
    EXPECT_EQ(sink.buffers.size(), 1u) << "every piece is rendered into the same buffer";
}

struct WavCase {
    const char* name;
    std::vector<size_t> pieces;   // the sizes of the successive Take calls
    uint64_t limit;
    size_t kept;
    bool full;                    // told on standard error that the rest is left out
};

class WavFileWriting : public testing::TestWithParam<WavCase> {};

TEST_P(WavFileWriting, StreamsThePiecesAndPatchesTheSizes) {
    const WavCase& c = GetParam();
    TempDir dir;
    const std::string path = (dir.path() / "capture.wav").string();
    const size_t given = std::accumulate(c.pieces.begin(), c.pieces.end(), size_t{0});
    const std::vector<uint8_t> bytes = PatternBytes(given);

    testing::internal::CaptureStderr();
    pc::WavFile wav(path, c.limit);
    ASSERT_TRUE(wav.ok());
    size_t at = 0;
    for (size_t piece : c.pieces) {
        wav.Take(bytes.data() + at, piece);
        at += piece;
    }
    EXPECT_EQ(wav.dataBytes(), c.kept);
    EXPECT_TRUE(wav.Finish(22222));
    const std::string err = testing::internal::GetCapturedStderr();

    ExpectWav(ReadBytes(path), 22222, std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.kept));
    if (c.full) {
        EXPECT_NE(err.find(path + " is full at " + std::to_string(c.kept) + " bytes"), std::string::npos) << err;
    } else {
        EXPECT_EQ(err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavFileWriting,
    testing::Values(WavCase{"Empty", {}, pc::WavFile::kMaxDataBytes, 0, false},
                    WavCase{"OneSamplePadded", {1}, pc::WavFile::kMaxDataBytes, 1, false},
                    WavCase{"ManyPieces", {4096, 4096, 5}, pc::WavFile::kMaxDataBytes, 8197, false},
                    WavCase{"ExactlyFull", {50, 50}, 100, 100, false},
                    WavCase{"CutAtTheLimit", {64, 64, 64}, 100, 100, true},
                    WavCase{"CutAtAnOddLimit", {200}, 101, 101, true}),
    [](const testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });

TEST(WavFileWriting, AFileThatCannotBeCreatedIsNotOk) {
    TempDir dir;
    pc::WavFile wav((dir.path() / "missing" / "capture.wav").string());
    EXPECT_FALSE(wav.ok());
    EXPECT_FALSE(wav.Finish(10000));
}

}  // namespace
