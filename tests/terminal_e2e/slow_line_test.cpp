// orderdesk as a door behind a slow line, end to end: a pseudo-terminal read
// at 9,600 bit/s while the program runs its fades.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "door_process.h"
#include "temp_dir.h"

namespace {

using testing_support::DoorProcess;
using Clock = std::chrono::steady_clock;

bool Raw(const DoorProcess& program) { return (program.SlaveSettings().c_lflag & (ICANON | ECHO)) == 0; }

// A caller on a 9,600 bit/s line: the pty read 48 bytes every 50 ms. The
// program's fades, its screens' hold and its exit keep their own time: the
// whole run, Quit typed ahead, ends within 1.5 times what it takes on the PC,
// and the line's time for the last screen,
// (four fades out of 64 frames, four in of 63, two holds of 2 s: 11.25 s),
// where a write that waits for the line would take over two minutes (140 KB).
TEST(TerminalHost, OnASlowLineTheFadesKeepTheirOwnTime) {
    testing_support::TempDir dir;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    // A door (no last screen held for a key), its palette as OSC 4.
    const std::string door32 = std::string(REPO_ROOT) + "/tests/terminal/fixtures/DOOR32.SYS";
    DoorProcess program(DoorProcess::Link::Pty, dir.str(), {"--door", door32, "--palette", "osc4"}, "orderdesk", &size);
    const auto start = Clock::now();
    while (!Raw(program) && Clock::now() - start < std::chrono::seconds(5)) ::usleep(1000);
    program.Send("\x1b[B\r");   // Quit, typed ahead once the tty is raw
    constexpr double kFrame = 1.0 / 70.086, kFades = (4 * 64 + 4 * 63) * kFrame, kHolds = 2 * 2.0;
    int code = -1;
    size_t got = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 3 * (kFades + kHolds)) {
        got += program.ReadAtMost(48);
        ::usleep(50'000);
        code = program.Exited();
        if (code >= 0) break;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("slow line: %.1f s for a run of %.1f s, %zu bytes read meanwhile\n", took, kFades + kHolds, got);
    EXPECT_EQ(code, 0);
    // And the line's time for the last screen (up to 4 KB), which the door
    // gives the caller before it ends.
    EXPECT_LT(took, 1.5 * (kFades + kHolds) + 4096.0 / 960);
    EXPECT_LT(got, 960 * (took + 1));
}

}  // namespace
