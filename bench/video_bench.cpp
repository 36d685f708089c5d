// Figures of pcrun --video: how much faster than the PC's own time a whole
// bannera run is captured, per format, on one core (the coders' threads held
// to one) and with the lossless coder's slices on every core, the sizes, and
// how many of the lossless file's frames were pictures it had to code. Each capture is
// made kRuns times and the quickest counts: other work on the machine only
// ever slows a run down.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "headless_audio.h"
#include "headless_host.h"
#include "keyboard_keys.h"
#include "machine.h"
#include "program.h"
#include "release_programs.h"
#include "video_capture.h"
#include "video_encoder_ffmpeg.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 3;

struct Capture {
    double pcSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    double megabytes = 0;
    int64_t frames = 0, picturesCoded = 0;
};

// One whole bannera run, the key at 3 s, as pcrun --video runs it.
Capture CaptureRun(const fs::path& dir, const std::string& name, int threads) {
    const std::string path = (dir / name).string();
    pc::HeadlessHost host({"bannera", false, -1});
    std::string credits;
    host.CaptureStdout(&credits);
    pc::Machine machine(host);
    pc::HeadlessAudio audio(host);
    host.SetAudio(&audio);
    machine.files.SetDirectory(dir.string());
    host.At(3'000'000'000, [codes = *pc::ScanCodesForKeyName("Enter")] {
        for (uint8_t code : codes) pc::M().ReceiveScanCode(code);
    });
    Capture figures;
    double wall = bench::WallSeconds(), cpu = bench::CpuSeconds();
    {
        pc::VideoCapture video(host, machine, &audio, nullptr, pc::NewFfmpegVideoEncoder());
        if (!video.Open(path, *pc::VideoFormatForPath(path), threads) ||
            (pc::RunProgram(machine, runners::kBanneraProgram), !video.Finish())) {
            std::fprintf(stderr, "video_bench: %s: %s\n", name.c_str(), video.error().c_str());
            return figures;
        }
        figures.frames = video.frames();
        figures.picturesCoded = video.picturesCoded();
    }
    figures.wallSeconds = bench::WallSeconds() - wall;
    figures.cpuSeconds = bench::CpuSeconds() - cpu;
    figures.pcSeconds = static_cast<double>(host.NowNs()) / 1e9;
    figures.megabytes = static_cast<double>(fs::file_size(path)) / 1e6;
    return figures;
}

Capture QuickestOf(const fs::path& dir, const std::string& name, int threads) {
    Capture best = CaptureRun(dir, name, threads);
    for (int run = 1; run < kRuns; ++run) {
        Capture again = CaptureRun(dir, name, threads);
        best.wallSeconds = std::min(best.wallSeconds, again.wallSeconds);
        best.cpuSeconds = std::min(best.cpuSeconds, again.cpuSeconds);
    }
    return best;
}

// `goal`: for the CPU figure, which on one core is the one that counts.
void Report(const char* what, const Capture& c, const char* goal) {
    std::string name = std::string("bannera whole run (") + std::to_string(c.pcSeconds).substr(0, 4) + " s) " + what;
    bench::Figure((name + ": x real time, wall").c_str(), c.pcSeconds / c.wallSeconds, "x");
    bench::Figure((name + ": x real time, CPU").c_str(), c.pcSeconds / c.cpuSeconds, "x", goal);
    bench::Figure((name + ": file size").c_str(), c.megabytes, "MB");
    // The lossless file codes each distinct picture once; the others repeat a packet.
    if (std::string(what).rfind(".mkv", 0) == 0)
        bench::Figure((name + ": pictures coded").c_str(), static_cast<double>(c.picturesCoded), "",
                      ("of " + std::to_string(c.frames) + " frames").c_str());
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("video_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(REPO_ROOT "/loader/assets/bannera/KV-1.MOD", dir / "KV-1.MOD");
    Report(".mkv FFV1+FLAC, one core", QuickestOf(dir, "one.mkv", 1), "(goal >= 10)");
    Report(".mkv FFV1+FLAC, slices on every core", QuickestOf(dir, "all.mkv", 0), "");
    Report(".mp4 H.264+AAC, one core", QuickestOf(dir, "run.mp4", 1), "(goal >= 5)");
    Report(".gif", QuickestOf(dir, "run.gif", 1), "");
    Report(".apng", QuickestOf(dir, "run.apng", 1), "");
    fs::remove_all(dir);
}
