// What each edition leaves in text video memory: during the text screen's
// hold every cell is the edition's screen file, and at the end the credit
// lines stand at the top in light grey with the cursor below them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bios_data_area.h"
#include "release_programs.h"
#include "run_program.h"
#include "test_pc.h"
#include "vga.h"

namespace {

using Screen = std::array<uint8_t, pc::kTextPageBytes>;

std::string ReadAsset(const std::string& edition, const std::string& name) {
    std::ifstream in(std::string(REPO_ROOT) + "/loader/assets/" + edition + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the " + edition + " asset " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screen file's 4000 bytes of cells (a SAUCE record may follow them).
Screen ScreenFile(const std::string& edition) {
    const std::string bytes = ReadAsset(edition, "textscreen.bin");
    if (bytes.size() < pc::kTextPageBytes) throw std::runtime_error("short screen file");
    Screen screen;
    std::copy_n(bytes.begin(), pc::kTextPageBytes, screen.begin());
    return screen;
}

std::vector<std::string> CreditLines(const std::string& edition) {
    std::istringstream in(ReadAsset(edition, "credits.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One run of an edition with the key at 3 s, keeping the text page as it
// stands when the 1500 ms hold begins, and as the program leaves it.
struct ScreensRun {
    int exitCode = -1;
    std::optional<Screen> atHold;
    Screen atExit{};
    int cursorColumn = -1, cursorRow = -1;   // from 0
};

ScreensRun RunEdition(const pc::Program& program) {
    testing_support::TempDir dir;   // empty: the editions with music find no tune
    testing_support::TestPc rig;
    rig.machine.files.SetDirectory(dir.path());
    ScreensRun run;
    rig.machine.trace.SetSink([&](const std::string& line) {
        testing_support::TraceRecord record = testing_support::ParseTraceLine(line);
        if (record.ev() == "delay" && record.Int("ms") == 1500 && !run.atHold) {
            run.atHold.emplace();
            std::copy_n(rig.machine.vga.textMemory(), pc::kTextPageBytes, run.atHold->begin());
        }
    });
    rig.host.At(3'000'000'000, [&] { rig.Press("Enter"); });
    run.exitCode = pc::RunProgram(rig.machine, program);
    std::copy_n(rig.machine.vga.textMemory(), pc::kTextPageBytes, run.atExit.begin());
    run.cursorColumn = rig.machine.bda.Byte(pc::bda::kCursorPosPage0);
    run.cursorRow = rig.machine.bda.Byte(pc::bda::kCursorPosPage0 + 1);
    return run;
}

// "row R column C: got XXYY, want XXYY" for the first few cells that differ.
std::string Differences(const Screen& got, const Screen& want) {
    std::ostringstream out;
    int count = 0;
    for (int cell = 0; cell < pc::kTextColumns * pc::kTextRows; ++cell) {
        int at = cell * 2;
        if (got[at] == want[at] && got[at + 1] == want[at + 1]) continue;
        if (count++ < 5) {
            char text[64];
            std::snprintf(text, sizeof text, "row %d column %d: got %02X%02X, want %02X%02X; ", cell / 80, cell % 80,
                          got[at], got[at + 1], want[at], want[at + 1]);
            out << text;
        }
    }
    out << count << " cells differ";
    return out.str();
}

struct Edition {
    pc::Program program;
};

void PrintTo(const Edition& edition, std::ostream* os) { *os << edition.program.name; }

class LoaderScreens : public ::testing::TestWithParam<Edition> {};

TEST_P(LoaderScreens, TheTextScreenIsTheEditionsScreenFileCellForCell) {
    const std::string edition(GetParam().program.name);
    ScreensRun run = RunEdition(GetParam().program);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.atHold.has_value()) << "no 1500 ms hold";
    const Screen want = ScreenFile(edition);
    EXPECT_TRUE(*run.atHold == want) << Differences(*run.atHold, want);
}

TEST_P(LoaderScreens, TheCreditsStandInLightGreyWithTheCursorBelow) {
    const std::string edition(GetParam().program.name);
    ScreensRun run = RunEdition(GetParam().program);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> credits = CreditLines(edition);
    ASSERT_EQ(credits.size(), edition == "bannerb" ? 4u : 5u);

    // A cleared page in colour 7 on 0, with each line from column 0 of its row.
    Screen want;
    for (int at = 0; at < pc::kTextPageBytes; at += 2) {
        want[at] = ' ';
        want[at + 1] = 0x07;
    }
    for (size_t row = 0; row < credits.size(); ++row)
        for (size_t column = 0; column < credits[row].size(); ++column)
            want[(row * pc::kTextColumns + column) * 2] = static_cast<uint8_t>(credits[row][column]);
    EXPECT_TRUE(run.atExit == want) << Differences(run.atExit, want);
    EXPECT_EQ(run.cursorColumn, 0);
    EXPECT_EQ(run.cursorRow, static_cast<int>(credits.size()));
}

INSTANTIATE_TEST_SUITE_P(Editions, LoaderScreens,
                         ::testing::Values(Edition{runners::kBanneraProgram}, Edition{runners::kBannerbProgram},
                                           Edition{runners::kBannercProgram}),
                         [](const auto& info) { return std::string(info.param.program.name); });

}  // namespace
