// Whole loader runs captured with pcrun --video and read back with ffprobe and
// ffmpeg: every displayed frame, each the snapshot's picture, the sound
// device's samples in step, and the same bytes for the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "media_probe.h"
#include "png_reader.h"
#include "release_programs.h"
#include "run_program.h"
#include "vga_timing.h"
#include "video_encoder_ffmpeg.h"

namespace {

using testing_support::RunResult;
using testing_support::TempDir;

const std::vector<pc::Program> kLoaders = {runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram};

constexpr int64_t kMs = 1'000'000;

// The encoder linked in, as the capture module has it.
std::unique_ptr<pc::VideoEncoder> LinkedEncoder(std::string&) { return pc::NewFfmpegVideoEncoder(); }
constexpr int kSoundRate = 10000;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The time (ns) at which the run ended, from its trace's exit record (in µs).
int64_t EndNs(const RunResult& run) {
    std::vector<testing_support::TraceRecord> exits = run.Events("exit");
    if (exits.empty()) throw std::runtime_error("the run did not end");
    return exits.back().Int("t") * 1000;
}

// A snapshot as the video shows it on its 720x400 canvas: a 320x200 frame's
// lines doubled and its pixels widened to 2.25 columns each.
std::vector<uint32_t> OnCanvas(const testing_support::Image& shot) {
    std::vector<uint32_t> canvas;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 720; ++x) canvas.push_back(shot.At(x * shot.width / 720, y * shot.height / 400));
    return canvas;
}

TEST(VideoCapture, LosslessFileOfAWholeRunHoldsEveryFrameAndTheSound) {
    TempDir dir;
    std::filesystem::copy_file(std::string(REPO_ROOT) + "/loader/assets/bannera/KV-1.MOD", dir.path() / "KV-1.MOD");
    const std::string video = (dir.path() / "run.mkv").string();
    const std::string wav = (dir.path() / "run.wav").string();
    struct Shot {
        int64_t ms;   // -1: at the exit
        std::string file;
    };
    // The picture in mode 13h, the text screen, the credits with the cursor.
    const std::vector<Shot> shots = {{2000, "picture.png"}, {4000, "text.png"}, {-1, "credits.png"}};
    std::vector<std::string> args = {"bannera", "--dir", dir.str(), "--key", "3000:Enter", "--video", video, "--audio", wav};
    for (const Shot& shot : shots)
        args.insert(args.end(), {"--snapshot", (shot.ms < 0 ? "exit" : std::to_string(shot.ms)) + ":" +
                                                   (dir.path() / shot.file).string()});
    RunResult run = testing_support::RunProgramHeadless(kLoaders, args, LinkedEncoder);
    ASSERT_EQ(run.exitCode, 0);
    const int64_t endNs = EndNs(run);
    const int64_t frames = pc::vga_timing::FrameAt(endNs) + 1;

    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "codec_name"), "ffv1");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "width"), "720");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "height"), "400");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "sample_aspect_ratio"), "20:27");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "nb_read_frames"), std::to_string(frames));
    EXPECT_EQ(testing_support::StreamValue(video, "a:0", "codec_name"), "flac");
    EXPECT_EQ(testing_support::StreamValue(video, "a:0", "sample_rate"), std::to_string(kSoundRate));
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "start_time"), "0.000000");
    EXPECT_EQ(testing_support::StreamValue(video, "a:0", "start_time"), "0.000000");

    for (const Shot& shot : shots) {
        const int64_t frame = shot.ms < 0 ? frames - 1 : pc::vga_timing::FrameAt(shot.ms * kMs);
        std::vector<uint32_t> decoded = testing_support::DecodedFrame(video, frame);
        std::vector<uint32_t> expected = OnCanvas(testing_support::ReadPng((dir.path() / shot.file).string()));
        ASSERT_EQ(decoded.size(), expected.size()) << shot.file;
        EXPECT_TRUE(decoded == expected) << shot.file << " differs from video frame " << frame;
    }

    // The device opened at the start: its samples begin the track, and the
    // rest, to the end of the last frame, is silence.
    std::vector<uint8_t> captured = ReadBytes(wav);
    captured.erase(captured.begin(), captured.begin() + 44);
    ASSERT_GT(captured.size(), static_cast<size_t>(kSoundRate));
    std::vector<uint8_t> sound = testing_support::DecodedSound(video);
    const int64_t videoEndNs = pc::vga_timing::FrameStartNs(frames);
    EXPECT_EQ(static_cast<int64_t>(sound.size()), videoEndNs * kSoundRate / 1'000'000'000);
    ASSERT_GE(sound.size(), captured.size());
    EXPECT_TRUE(std::equal(captured.begin(), captured.end(), sound.begin())) << "the sound differs from --audio";
    EXPECT_TRUE(std::all_of(sound.begin() + static_cast<ptrdiff_t>(captured.size()), sound.end(),
                            [](uint8_t s) { return s == 0x80; }));
}

TEST(VideoCapture, SharedFileRunsAtTheVgaRateWithSound) {
    TempDir dir;
    std::filesystem::copy_file(std::string(REPO_ROOT) + "/loader/assets/bannera/KV-1.MOD", dir.path() / "KV-1.MOD");
    const std::string video = (dir.path() / "run.mp4").string();
    RunResult run = testing_support::RunProgramHeadless(
        kLoaders, {"bannera", "--dir", dir.str(), "--key", "1000:Enter", "--video", video, "--timeout", "2000"}, LinkedEncoder);
    ASSERT_EQ(run.exitCode, 124);
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "codec_name"), "h264");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "avg_frame_rate"), "125875/1796");   // 25175000/359200
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "sample_aspect_ratio"), "20:27");
    EXPECT_EQ(testing_support::StreamValue(video, "v:0", "nb_read_frames"),
              std::to_string(pc::vga_timing::FrameAt(2000 * kMs) + 1));
    EXPECT_EQ(testing_support::StreamValue(video, "a:0", "codec_name"), "aac");
    // The tune plays from the start: the first second is not silent.
    std::vector<uint8_t> sound = testing_support::DecodedSound(video);
    const int rate = std::stoi(testing_support::StreamValue(video, "a:0", "sample_rate"));
    ASSERT_GE(sound.size(), static_cast<size_t>(rate));
    int loud = 0;
    for (int i = 0; i < rate; ++i) loud += std::abs(int(sound[i]) - 0x80) > 8;
    EXPECT_GT(loud, rate / 20);
}

// The picture phase's fades change the palette alone: each page format frame
// must still be the lossless file's frame in force at its time.
TEST(VideoCapture, PageFormatsShowTheSameFramesAsTheLosslessFile) {
    TempDir dir;
    auto capture = [&](const std::string& name) {
        const std::string path = (dir.path() / name).string();
        RunResult run = testing_support::RunProgramHeadless(
            kLoaders, {"bannerc", "--dir", dir.str(), "--key", "600:Enter", "--video", path, "--timeout", "1300"}, LinkedEncoder);
        EXPECT_EQ(run.exitCode, 124) << name;
        return path;
    };
    const std::vector<std::string> lossless = testing_support::FrameHashes(capture("run.mkv"));
    ASSERT_EQ(static_cast<int64_t>(lossless.size()), pc::vga_timing::FrameAt(1300 * kMs) + 1);
    std::vector<std::string> changes;
    for (size_t i = 0; i < lossless.size(); ++i)
        if (i == 0 || lossless[i] != lossless[i - 1]) changes.push_back(lossless[i]);
    ASSERT_GT(changes.size(), 40u) << "the fades are missing";

    // APNG: every change, each frame held as long as it was shown.
    EXPECT_EQ(testing_support::FrameHashes(capture("run.apng")), changes);

    // GIF: the frame in force at each 20 ms, repeats left out.
    const std::string gif = capture("run.gif");
    const std::vector<std::string> hashes = testing_support::FrameHashes(gif);
    const std::vector<int64_t> centiseconds = testing_support::FrameTimes(gif);
    ASSERT_EQ(hashes.size(), centiseconds.size());
    ASSERT_GT(hashes.size(), 20u);
    for (size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_EQ(centiseconds[i] % 2, 0) << i;
        EXPECT_EQ(hashes[i], lossless[pc::vga_timing::FrameAt(centiseconds[i] * 10 * kMs)]) << "at " << centiseconds[i];
        if (i > 0) {
            EXPECT_NE(hashes[i], hashes[i - 1]) << i;
        }
    }
}

// As a user runs it: the shipped runner, once a capture.
TEST(VideoCapture, TheSameRunMakesTheSameBytes) {
    TempDir dir;
    for (const std::string extension : {".mkv", ".mp4"}) {
        std::vector<std::vector<uint8_t>> files;
        for (const std::string name : {"first", "second"}) {
            const std::string path = (dir.path() / (name + extension)).string();
            const std::string command = testing_support::ShellQuoted(std::string(BUILD_DIR) + "/pcrun") +
                                        " bannerc --dir " + testing_support::ShellQuoted(dir.str()) +
                                        " --key 500:Enter --timeout 1000 --video " +
                                        testing_support::ShellQuoted(path) + " >/dev/null 2>&1";
            EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 124) << command;
            files.push_back(ReadBytes(path));
        }
        EXPECT_FALSE(files[0].empty()) << extension;
        EXPECT_TRUE(files[0] == files[1]) << extension;
    }
}

}  // namespace
