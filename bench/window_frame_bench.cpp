// The window's own work for one changed frame on the software path, in the
// first window's 960x720: rendering the screen, finding what changed and
// enlarging it into the window's pixels. A fade changes every pixel that is
// not black, at 70 frames a second; a typed character one cell.
#include <algorithm>
#include <vector>

#include "bench_util.h"
#include "blend_scale.h"
#include "display_layout.h"
#include "screen_render.h"
#include "sharp_scale.h"
#include "vga.h"

namespace {

constexpr int kWindowWidth = 960, kWindowHeight = 720;
constexpr double kFramesPerSecond = 70.086;

// Microseconds a call of `work` takes, the least of several rounds.
template <typename Work>
double MicrosecondsPer(Work work) {
    constexpr int kCalls = 200;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double start = bench::CpuSeconds();
        for (int i = 0; i < kCalls; ++i) work(i);
        best = std::min(best, (bench::CpuSeconds() - start) / kCalls * 1e6);
    }
    return best;
}

// A picture of every colour; or a menu-like text screen: a line of text on
// every other row, black cells around it.
void FillScreen(pc::Vga& vga, int mode) {
    vga.ApplyMode(static_cast<uint8_t>(mode), true);
    if (mode == 0x13) {
        for (int i = 0; i < 64000; ++i) vga.graphicsMemory()[i] = static_cast<uint8_t>(i % 320 + i / 320);
        return;
    }
    uint8_t* cells = vga.textMemory();
    for (int row = 0; row < pc::kTextRows; row += 2)
        for (int column = 10; column < 70; ++column) {
            cells[(row * pc::kTextColumns + column) * 2] = static_cast<uint8_t>('A' + (row + column) % 26);
            cells[(row * pc::kTextColumns + column) * 2 + 1] = static_cast<uint8_t>(1 + row % 15);
        }
}

// One step of a fade: every colour but black one level brighter.
void FadeStep(pc::Vga& vga, int level) {
    for (int entry = 1; entry < 256; ++entry)
        vga.StoreDacEntry(entry, static_cast<uint8_t>(level), static_cast<uint8_t>(level / 2),
                          static_cast<uint8_t>(63 - level));
}

void Report(const char* screen, int mode) {
    pc::Vga vga;
    pc::BiosDataArea bda;
    FillScreen(vga, mode);
    pc::Frame before, after;
    FadeStep(vga, 20);
    pc::RenderScreen(vga, bda, 0, before);
    FadeStep(vga, 21);
    pc::RenderScreen(vga, bda, 0, after);
    const pc::DisplayLayout layout =
        pc::ComputeDisplayLayout(before.width, before.height, kWindowWidth, kWindowHeight);
    pc::SharpScaler scaler;
    scaler.Configure(before.width, before.height, layout);
    std::vector<uint32_t> window(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    const pc::PixelRect whole{0, 0, layout.width, layout.height};

    // As the window renders: one renderer for every frame, the DAC changed in between.
    pc::ScreenRenderer renderer;
    pc::Frame scratch;
    const double render = MicrosecondsPer([&](int i) {
        vga.StoreDacEntry(vga.TextColourEntry(7), static_cast<uint8_t>(i & 63), 0, 0);
        renderer.Render(vga, bda, 0, scratch);
    });
    const double renderAfresh = MicrosecondsPer([&](int) { pc::RenderScreen(vga, bda, 0, scratch); });
    const double compare = MicrosecondsPer([&](int) {
        volatile int width = pc::ChangedArea(before.pixels.data(), after.pixels.data(), after.width, after.height).width;
        (void)width;
    });
    // As the window finds and redoes a change: band by band, 16 rows each.
    std::vector<pc::PixelRect> bands;
    const double compareBands = MicrosecondsPer([&](int) {
        bands = pc::ChangedBands(before.pixels.data(), after.pixels.data(), after.width, after.height, 16);
    });
    const double scale = MicrosecondsPer([&](int) { scaler.Scale(after.pixels.data(), whole, window.data(), kWindowWidth); });
    const double scaleBands = MicrosecondsPer([&](int) {
        for (const pc::PixelRect& part : pc::JoinBands(bands))
            scaler.Scale(after.pixels.data(), scaler.OutputOf(part), window.data(), kWindowWidth);
    });
    // A character cell, or as much of the picture.
    const pc::PixelRect cell = scaler.OutputOf({before.width / 2, before.height / 2, 9, 16});
    const double scaleCell = MicrosecondsPer([&](int) { scaler.Scale(after.pixels.data(), cell, window.data(), kWindowWidth); });

    auto figure = [&](const char* what, double value, const char* unit, const char* goal = "") {
        char name[96];
        std::snprintf(name, sizeof name, "%s: %s", screen, what);
        bench::Figure(name, value, unit, goal);
    };
    figure("render the screen, only the DAC changed", render, "us/frame");
    figure("render the screen afresh", renderAfresh, "us/frame");
    figure("find what changed, one rectangle", compare, "us/frame");
    figure("find what changed, band by band", compareBands, "us/frame");
    figure("enlarge all to 960x720", scale, "us/frame");
    figure("enlarge the changed bands", scaleBands, "us/frame");
    figure("enlarge one changed 9x16 cell", scaleCell, "us/frame");
    figure("a fade step in colours, 70 frames/s", (render + compareBands + scaleBands) * kFramesPerSecond / 1e6,
           "cores");

    // As the window's surface does it: the screen kept in colour numbers,
    // a fade step the blends' colours and one look-up a changed pixel.
    pc::BlendedPicture picture;
    pc::ColourNumbers numbers;
    std::vector<pc::PixelRect> written;
    renderer.RenderNumbers(vga, bda, 0, numbers);
    picture.Take(numbers);
    uint32_t* corner = window.data();
    picture.Redo(layout, corner, kWindowWidth);
    const double blendFade = MicrosecondsPer([&](int i) {
        FadeStep(vga, i & 63);
        renderer.RenderNumbers(vga, bda, 0, numbers);
        picture.Take(numbers);
        picture.Update(corner, kWindowWidth, written);
    });
    const double redo = MicrosecondsPer([&](int) { picture.Redo(layout, corner, kWindowWidth); });
    figure("blends in the table", static_cast<double>(picture.scaler().BlendCount()), "");
    figure("lay out and index all anew", redo, "us/frame");
    figure("a fade step in colour numbers", blendFade, "us/frame");
    figure("a fade step as the window does it, 70 frames/s", blendFade * kFramesPerSecond / 1e6, "cores",
           "(goal < 0.1 with sending)");
}

}  // namespace

int main() {
    Report("mode 13h", 0x13);
    Report("text mode", 0x03);
}
