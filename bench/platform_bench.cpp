// Figures of the model PC: the cost of rendering a frame in each mode, the
// wall time of a whole program run on the virtual clock, and the CPU that a
// real-clock key wait costs.
#include <string>
#include <vector>

#include "release_programs.h"
#include "bench_util.h"
#include "bios_keyboard.h"
#include "bios_video.h"
#include "headless_host.h"
#include "keyboard_keys.h"
#include "machine.h"
#include "pcrun.h"
#include "screen_render.h"

namespace {

double RenderMicroseconds(uint8_t mode) {
    pc::HeadlessHost host({"bench", false, -1});
    pc::Machine machine(host);
    pc::BiosSetVideoMode(mode);
    for (int i = 0; i < 4000; ++i) machine.vga.textMemory()[i] = static_cast<uint8_t>(i * 7);
    pc::Frame frame;
    const int kFrames = 500;
    double start = bench::WallSeconds();
    for (int i = 0; i < kFrames; ++i) pc::RenderScreen(machine.vga, machine.bda, i, frame);
    return (bench::WallSeconds() - start) / kFrames * 1e6;
}

double VirtualRunMilliseconds(const char* program) {
    const pc::Program programs[] = {runners::kBanneraProgram, runners::kBannerbProgram, runners::kBannercProgram, runners::kOrderdeskProgram};
    std::string out;
    std::vector<std::string> trace;
    double start = bench::WallSeconds();
    pc::Pcrun({program, "--dir", "/tmp", "--key", "3000:Enter"}, programs, {&out, &trace});
    return (bench::WallSeconds() - start) * 1e3;
}

double KeyWaitCpuPercent() {
    pc::HeadlessHost host({"bench", true, -1});
    pc::Machine machine(host);
    std::vector<uint8_t> enter = pc::ScanCodesForKeyName("Enter").value();
    host.At(2'000'000'000, [enter] {
        for (uint8_t code : enter) pc::M().ReceiveScanCode(code);
    });
    double wall = bench::WallSeconds(), cpu = bench::CpuSeconds();
    pc::BiosReadKey();
    return (bench::CpuSeconds() - cpu) / (bench::WallSeconds() - wall) * 100;
}

}  // namespace

int main() {
    bench::Figure("render one text-mode frame (720x400)", RenderMicroseconds(0x03), "us");
    bench::Figure("render one mode 13h frame (320x200)", RenderMicroseconds(0x13), "us");
    bench::Figure("bannerc, whole run on the virtual clock (~6 s of PC time)", VirtualRunMilliseconds("bannerc"), "ms wall");
    bench::Figure("real-clock key wait of 2 s: CPU use", KeyWaitCpuPercent(), "% core", "(goal < 1)");
}
