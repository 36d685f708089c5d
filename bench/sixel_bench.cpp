// Figures of the picture as sixel on a terminal: the size of one image of
// each loader's picture and the CPU it takes to make. A fade re-sends the
// same pixels in new colours, so a fade step costs only the colours and the
// copy; a new frame costs the pixels too.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "headless_host.h"
#include "machine.h"
#include "release_programs.h"
#include "sixel_encoder.h"
#include "sixel_painter.h"

namespace {

struct Picture {
    std::vector<uint8_t> frame;
    pc::DacBytes dac{};
};

// The frame and DAC of `program`'s picture once it has faded in.
Picture PictureOf(const pc::Program& program) {
    pc::HeadlessHost host({std::string(program.name), false, -1});
    std::string credits;
    host.CaptureStdout(&credits);
    pc::Machine machine(host);
    Picture picture;
    host.At(2'000'000'000, [&] {
        const uint8_t* memory = pc::M().vga.graphicsMemory();
        picture.frame.assign(memory, memory + 64000);
        picture.dac = pc::M().vga.dac();
    });
    host.At(2'500'000'000, [] {
        for (uint8_t code : {0x1C, 0x9C}) pc::M().ReceiveScanCode(code);
    });
    pc::RunProgram(machine, program);
    return picture;
}

void Measure(const pc::Program& program, int scale) {
    const Picture picture = PictureOf(program);
    const int kRuns = 20;
    std::string pixels;
    double start = bench::CpuSeconds();
    for (int run = 0; run < kRuns; ++run) pixels = pc::SixelPixels(picture.frame.data(), scale);
    const double pixelsMs = (bench::CpuSeconds() - start) / kRuns * 1e3;
    start = bench::CpuSeconds();
    size_t bytes = 0;
    for (int run = 0; run < kRuns * 10; ++run)
        bytes = pc::SixelImage(pc::SixelColours(picture.dac), pixels, scale).size();
    const double stepMs = (bench::CpuSeconds() - start) / (kRuns * 10) * 1e3;
    const std::string name(program.name);
    char label[96];
    std::snprintf(label, sizeof label, "%s at %dx: one image", name.c_str(), scale);
    bench::Figure(label, static_cast<double>(bytes) / 1024, "KiB");
    std::snprintf(label, sizeof label, "%s at %dx: pixels of a new frame", name.c_str(), scale);
    bench::Figure(label, pixelsMs, "ms CPU", "(goal < 8: one fade step)");
    std::snprintf(label, sizeof label, "%s at %dx: a fade step (colours and copy)", name.c_str(), scale);
    bench::Figure(label, stepMs, "ms CPU", "(goal < 1)");
    std::snprintf(label, sizeof label, "%s at %dx: a 52-step fade sent whole", name.c_str(), scale);
    bench::Figure(label, static_cast<double>(bytes) * 52 / (1024 * 1024), "MiB");
}

}  // namespace

int main() {
    for (const pc::Program& program : {runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram})
        Measure(program, 2);
    Measure(runners::kBannercProgram, 4);
}
