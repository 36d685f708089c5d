// The real clock on a host whose every core is busy: orderdesk's palette
// fades (64 and 63 retrace-paced writes), their length in emulated frames as
// the trace shows them and in wall time, and the loader's 52-step fade with
// 8 ms delays (bannerc's picture and text fades), as ratios to the PC's time.
// The benchmark starts the load itself (one busy process per core) and stops
// it; an alarm ends the whole run if anything hangs.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "headless_host.h"
#include "machine.h"
#include "primitives.h"
#include "screen_fader.h"
#include "vga_palettes.h"

namespace {

constexpr double kFrameRateHz = 70.086;
constexpr int kRounds = 9;
constexpr unsigned kTimeLimitSeconds = 180;

// One busy process per core, each ended with the benchmark, however it ends.
std::vector<pid_t> StartLoad(long cores) {
    std::vector<pid_t> load;
    const pid_t parent = ::getpid();
    for (long i = 0; i < cores; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(0);
            // The load itself: a core kept busy on purpose.
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (child > 0) load.push_back(child);
    }
    return load;
}

void StopLoad(const std::vector<pid_t>& load) {
    for (pid_t child : load) ::kill(child, SIGKILL);
    for (pid_t child : load) ::waitpid(child, nullptr, 0);   // SIGKILL cannot be refused: each ends
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The frames of the palette writes through the ports in trace lines.
std::vector<long long> WriteFrames(const std::vector<std::string>& trace, int& outsideRetrace) {
    std::vector<long long> frames;
    for (const std::string& line : trace) {
        if (line.find("\"ev\":\"dac\"") == std::string::npos || line.find("\"via\":\"ports\"") == std::string::npos)
            continue;
        size_t at = line.find("\"frame\":");
        if (at == std::string::npos) continue;
        frames.push_back(std::atoll(line.c_str() + at + 8));
        if (line.find("\"retrace\":true") == std::string::npos) ++outsideRetrace;
    }
    return frames;
}

struct FadeFigures {
    std::vector<double> frames;     // from the frame before the first write to the last write's frame
    std::vector<double> ratios;     // wall time / the PC's
    int outsideRetrace = 0;
    int sharedFrames = 0;           // writes in the frame of the write before
};

void MeasureOrderdesk(FadeFigures& out, FadeFigures& in) {
    pc::HeadlessHost host({"orderdesk", /*realClock=*/true, -1});
    pc::Machine machine(host);
    std::vector<std::string> trace;
    machine.trace.SetSink([&trace](const std::string& line) { trace.push_back(line); });
    orderdesk::InitScreenFader();
    auto measure = [&](void (*fade)(), int steps, FadeFigures& figures) {
        // Just after a retrace began, so the fade's first write waits a whole
        // frame, like every write after it.
        orderdesk::ActiveDacWriter(orderdesk::ReferencePalette);
        machine.BeginCall(pc::Machine::Call::Other);
        trace.clear();
        const long long startFrame = static_cast<long long>(machine.Now() * kFrameRateHz / 1e9);
        const double start = bench::WallSeconds();
        fade();
        const double wall = bench::WallSeconds() - start;
        machine.BeginCall(pc::Machine::Call::Other);   // ends the run of DAC data writes
        std::vector<long long> frames = WriteFrames(trace, figures.outsideRetrace);
        if (frames.empty()) return;
        for (size_t i = 1; i < frames.size(); ++i) figures.sharedFrames += frames[i] <= frames[i - 1];
        figures.frames.push_back(static_cast<double>(frames.back() - startFrame));
        figures.ratios.push_back(wall * kFrameRateHz / steps);
    };
    for (int round = 0; round < kRounds; ++round) {
        measure(&orderdesk::ScreenFadeOut, orderdesk::kFadeOutSteps, out);
        measure(&orderdesk::ScreenFadeIn, orderdesk::kFadeInSteps, in);
    }
}

std::vector<double> MeasureLoaderFades() {
    pc::HeadlessHost host({"bannerc", /*realClock=*/true, -1});
    pc::Machine machine(host);
    loader::DacPalette palette;
    std::copy(pc::kDefaultPalette13h.begin(), pc::kDefaultPalette13h.end(), palette.begin());
    std::vector<double> ratios;
    for (int run = 0; run < 2 * kRounds; ++run) {
        const double start = bench::WallSeconds();
        loader::FadeDac256(palette, run % 2 == 1);
        ratios.push_back((bench::WallSeconds() - start) / (52 * 0.008));
    }
    return ratios;
}

void Print(const char* what, const FadeFigures& f, int steps) {
    std::string name = std::string(what) + ", frames (median of 9)";
    std::string goal = "(goal: " + std::to_string(steps) + ")";
    bench::Figure(name.c_str(), Median(f.frames), "frames", goal.c_str());
    name = std::string(what) + ", frames (most of 9)";
    bench::Figure(name.c_str(), *std::max_element(f.frames.begin(), f.frames.end()), "frames");
    name = std::string(what) + ", wall / " + std::to_string(steps) + " frames (median)";
    bench::Figure(name.c_str(), Median(f.ratios), "ratio", "(goal: 1 +- 0.01)");
    name = std::string(what) + ", wall / " + std::to_string(steps) + " frames (worst)";
    bench::Figure(name.c_str(), *std::max_element(f.ratios.begin(), f.ratios.end()), "ratio");
    name = std::string(what) + ", writes off a retrace of their own";
    bench::Figure(name.c_str(), f.outsideRetrace + f.sharedFrames, "writes", "(goal: 0)");
}

}  // namespace

int main() {
    ::alarm(kTimeLimitSeconds);
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<pid_t> load = StartLoad(cores);
    FadeFigures out, in;
    MeasureOrderdesk(out, in);
    std::vector<double> loader = MeasureLoaderFades();
    StopLoad(load);

    bench::Figure("busy processes beside the benchmark (one per core)", static_cast<double>(load.size()), "");
    Print("orderdesk fade out", out, orderdesk::kFadeOutSteps);
    Print("orderdesk fade in", in, orderdesk::kFadeInSteps);
    bench::Figure("bannerc fade / (52 x 8 ms), median of 18", Median(loader), "ratio", "(goal: 1 +- 0.01)");
    bench::Figure("bannerc fade / (52 x 8 ms), worst of 18", *std::max_element(loader.begin(), loader.end()), "ratio");
    return 0;
}
