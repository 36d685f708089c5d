// The VGA model: the BIOS's default palettes entry by entry, mode sets, the
// DAC's index registers, and the retrace timing seen through port 3DAh.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bios_video.h"
#include "bios_data_area.h"
#include "cpu.h"
#include "screen_render.h"
#include "test_pc.h"
#include "vga_palettes.h"
#include "vga_timing.h"

namespace {

using testing_support::TestPc;

// index r g b lines of a palette file, within one [section] if given.
std::vector<std::array<int, 3>> LoadPalette(const std::string& file, const std::string& section) {
    const std::string path = std::string(TEST_DATA_DIR) + "/pc-facts/" + file;
    std::ifstream in(path);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::vector<std::array<int, 3>> entries;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            current = line;
            continue;
        }
        if (!section.empty() && current != section) continue;
        std::istringstream fields(line);
        int index, r, g, b;
        fields >> index >> r >> g >> b;
        EXPECT_EQ(index, static_cast<int>(entries.size()));
        entries.push_back({r, g, b});
    }
    return entries;
}

std::array<int, 3> DacEntry(const pc::Vga& vga, int i) { return {vga.dac()[i * 3], vga.dac()[i * 3 + 1], vga.dac()[i * 3 + 2]}; }

TEST(VgaModes, Mode13hLoadsTheBiosPaletteIntoAll256Entries) {
    auto expected = LoadPalette("palette13h.txt", "");
    ASSERT_EQ(expected.size(), 256u);
    TestPc pc;
    pc::BiosSetVideoMode(0x13);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(DacEntry(pc.machine.vga, i), expected[i]) << "entry " << i;
}

TEST(VgaModes, Mode03hLoadsSixtyFourEntriesAndLeavesTheRest) {
    auto text = LoadPalette("palette03h.txt", "[dac]");
    auto graphics = LoadPalette("palette13h.txt", "");
    ASSERT_EQ(text.size(), 64u);
    ASSERT_EQ(graphics.size(), 256u);
    TestPc pc;
    pc::BiosSetVideoMode(0x13);
    pc::BiosSetVideoMode(0x03);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(DacEntry(pc.machine.vga, i), text[i]) << "entry " << i;
    for (int i = 64; i < 256; ++i) EXPECT_EQ(DacEntry(pc.machine.vga, i), graphics[i]) << "entry " << i;
}

TEST(VgaModes, TextColoursMapToTheirDacEntries) {
    const int expected[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    TestPc pc;
    for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(pc.machine.vga.TextColourEntry(colour), expected[colour]);
}

TEST(VgaModes, AModeSetClearsMemoryAndSetsTheBiosData) {
    TestPc pc;
    pc::BiosSetVideoMode(0x13);
    pc::VideoMemory(0xA000)[1234] = 77;
    pc::BiosSetVideoMode(0x13);
    EXPECT_EQ(pc::PeekByte(0xA000, 1234), 0);
    EXPECT_EQ(pc::PeekByte(0x40, 0x49), 0x13);
    pc::BiosSetVideoMode(0x93);   // bit 7 keeps the memory
    pc::VideoMemory(0xA000)[5] = 9;
    pc::BiosSetVideoMode(0x93);
    EXPECT_EQ(pc::PeekByte(0xA000, 5), 9);
    pc::BiosSetVideoMode(0x03);
    EXPECT_EQ(pc::PeekByte(0x40, 0x49), 0x03);
    EXPECT_EQ(pc::PeekByte(0xB800, 0), ' ');
    EXPECT_EQ(pc::PeekByte(0xB800, 1), 0x07);
    EXPECT_EQ(pc::PeekByte(0x40, 0x61), 0x06);   // cursor start line
    EXPECT_EQ(pc::PeekByte(0x40, 0x60), 0x07);   // cursor end line
}

TEST(VgaDac, WriteIndexMovesOnAfterBlueAndValuesAreSixBits) {
    TestPc pc;
    pc::PortOut(0x3C8, 254);
    const uint8_t bytes[] = {1, 2, 3, 0x7F, 0xC5, 63, 10, 20, 30};
    pc::PortOutBlock(0x3C9, bytes, sizeof bytes);
    EXPECT_EQ(DacEntry(pc.machine.vga, 254), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(DacEntry(pc.machine.vga, 255), (std::array<int, 3>{0x3F, 0x05, 63}));
    EXPECT_EQ(DacEntry(pc.machine.vga, 0), (std::array<int, 3>{10, 20, 30}));   // the index wraps
    // Writing the index again starts a new entry even after a partial one.
    pc::PortOut(0x3C8, 7);
    pc::PortOut(0x3C9, 5);
    pc::PortOut(0x3C8, 8);
    pc::PortOut(0x3C9, 11);
    pc::PortOut(0x3C9, 12);
    pc::PortOut(0x3C9, 13);
    EXPECT_EQ(DacEntry(pc.machine.vga, 8), (std::array<int, 3>{11, 12, 13}));
}

TEST(VgaDac, ReadIndexReadsThreeBytesAnEntryInOrder) {
    TestPc pc;
    pc::BiosSetVideoMode(0x13);
    pc::PortOut(0x3C7, 40);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(pc::PortIn(0x3C9));
    auto a = DacEntry(pc.machine.vga, 40), b = DacEntry(pc.machine.vga, 41);
    EXPECT_EQ(got, (std::vector<int>{a[0], a[1], a[2], b[0], b[1], b[2]}));
}

TEST(VgaDac, APortRunIsOneTracedBlockWithItsRetraceAndInterruptState) {
    TestPc pc;
    pc.Run([] {
        pc::DisableInterrupts();
        pc::PortOut(0x3C8, 16);
        for (int i = 0; i < 6; ++i) pc::PortOut(0x3C9, static_cast<uint8_t>(i));
        pc::EnableInterrupts();
        pc::PortOut(0x3C8, 0);
    });
    auto records = pc.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ev(), "dac");
    EXPECT_EQ(records[0].Int("first"), 16);
    EXPECT_EQ(records[0].Int("count"), 2);
    EXPECT_EQ(records[0].Get("rgb"), "000102030405");
    EXPECT_FALSE(records[0].Bool("irq"));
}

TEST(VgaTiming, FramesRunAt70086HzWithATwoLineRetrace) {
    EXPECT_NEAR(pc::vga_timing::FrameRateHz(), 70.086, 0.001);
    // Retrace start times over many frames: one a frame, 14.268 ms apart.
    int64_t t = 0;
    std::vector<int64_t> starts;
    while (starts.size() < 100) {
        t = pc::vga_timing::NextStatusChange(t, pc::vga_timing::kVerticalRetrace);
        if (pc::vga_timing::StatusAt(t) & pc::vga_timing::kVerticalRetrace) {
            starts.push_back(t);
            int64_t end = pc::vga_timing::NextStatusChange(t, pc::vga_timing::kVerticalRetrace);
            EXPECT_NEAR(end - t, 63'555, 50);   // two lines of 31.78 us
        }
    }
    // 449 lines of 800 dots at 25.175 MHz: 14,268.123 us.
    EXPECT_NEAR(static_cast<double>(starts.back() - starts.front()) / 99, 14'268'123.1, 1.0);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(pc::vga_timing::FrameAt(starts[i]), pc::vga_timing::FrameAt(starts[i - 1]) + 1);
}

TEST(VgaTiming, BlankingBitIsSetOutsideTheDisplayArea) {
    using namespace pc::vga_timing;
    int64_t lineNs = TimeOfDot(kDotsPerLine);
    EXPECT_EQ(StatusAt(lineNs / 2) & kDisplayInactive, 0);            // mid line 0
    EXPECT_NE(StatusAt(TimeOfDot(700)) & kDisplayInactive, 0);        // horizontal blanking
    EXPECT_NE(StatusAt(TimeOfDot(405 * 800 + 100)) & kDisplayInactive, 0);   // vertical blanking
    EXPECT_EQ(StatusAt(TimeOfDot(405 * 800 + 100)) & kVerticalRetrace, 0);
    EXPECT_NE(StatusAt(TimeOfDot(412 * 800 + 100)) & kVerticalRetrace, 0);
}

// Lines 412 and 413 of each frame, to the dot: a program that times its
// palette writes on the retrace sees them begin there.
TEST(VgaTiming, TheRetraceHoldsLines412And413ExactlyInEveryFrame) {
    using namespace pc::vga_timing;
    for (int64_t frame : {0, 1, 1000}) {
        const int64_t first = frame * 449 * 800;
        EXPECT_EQ(StatusAt(TimeOfDot(first + 412 * 800) - 1) & kVerticalRetrace, 0) << frame;
        EXPECT_NE(StatusAt(TimeOfDot(first + 412 * 800)) & kVerticalRetrace, 0) << frame;
        EXPECT_NE(StatusAt(TimeOfDot(first + 414 * 800) - 1) & kVerticalRetrace, 0) << frame;
        EXPECT_EQ(StatusAt(TimeOfDot(first + 414 * 800)) & kVerticalRetrace, 0) << frame;
        EXPECT_EQ(NextStatusChange(TimeOfDot(first), kVerticalRetrace), TimeOfDot(first + 412 * 800)) << frame;
    }
}

// The cursor's scan lines from the BIOS's start and end bytes (40:61, 40:60):
// shapes for an 8-line cell are moved onto the 16-line cell.
TEST(VgaCursor, StartAndEndBytesGiveTheScanLinesShown) {
    struct Case {
        uint8_t start, end;
        int first, last;   // -1: hidden
    };
    const Case cases[] = {
        {0x06, 0x07, 13, 14},   // the underline that mode 03h sets
        {0x07, 0x07, 14, 14},
        {0x05, 0x07, 12, 14},   // from line 5 on, moved down as a whole
        {0x04, 0x07, 4, 14},    // up to line 4, stretched to the bottom
        {0x00, 0x07, 0, 14},    // the block
        {0x00, 0x00, 0, 7},
        {0x06, 0x08, 6, 8},     // an end past line 7: taken as given
        {0x0D, 0x0E, 13, 14},
        {0x00, 0x0F, 0, 15},
        {0x0E, 0x1F, 14, 15},   // the end clipped to the cell
        {0x46, 0x07, 13, 14},   // bits 6 and 7 are not part of the line
        {0x20, 0x07, -1, -1},   // bit 5: no cursor
        {0x26, 0x07, -1, -1},
        {0x10, 0x1F, -1, -1},   // starts below the cell
        {0x07, 0x06, -1, -1},   // start after end
    };
    for (const Case& c : cases) {
        pc::BiosDataArea bda;
        bda.SetByte(pc::bda::kCursorStartLine, c.start);
        bda.SetByte(pc::bda::kCursorEndLine, c.end);
        int first = -1, last = -1;
        const std::pair<int, int> shown =
            pc::CursorScanLines(bda, first, last) ? std::pair{first, last} : std::pair{-1, -1};
        EXPECT_EQ(shown, (std::pair{c.first, c.last})) << std::hex << int(c.start) << " " << int(c.end);
    }
}

TEST(VgaTiming, PollingTheStatusPortWaitsForTheEdgeInVirtualTime) {
    TestPc pc;
    int reads = 0;
    pc.Run([&] {
        // Wait for the end of a retrace, then for the start of the next.
        while (pc::PortIn(0x3DA) & 0x08) ++reads;
        while (!(pc::PortIn(0x3DA) & 0x08)) ++reads;
    });
    int64_t now = pc.machine.Now();
    EXPECT_TRUE(pc::vga_timing::StatusAt(now) & pc::vga_timing::kVerticalRetrace);
    EXPECT_FALSE(pc::vga_timing::StatusAt(now - 1) & pc::vga_timing::kVerticalRetrace);
    EXPECT_EQ(pc::vga_timing::FrameAt(now), 0);
    EXPECT_LT(reads, 10);   // the clock jumps from edge to edge instead of spinning
}

}  // namespace
