// The palette fader, from the DAC writes in the trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "case_names.h"
#include "bios_video.h"
#include "orderdesk_harness.h"
#include "screen_fader.h"
#include "vga_timing.h"

namespace orderdesk_test {
namespace {

using testing_support::PrintTo;

using orderdesk::DacPalette;

// The DAC as the program finds it at start.
DacPalette StartPalette() {
    pc::HeadlessHost host({});
    pc::Machine machine(host);
    DacPalette palette;
    std::copy(machine.vga.dac().begin(), machine.vga.dac().end(), palette.begin());
    return palette;
}

// Step k of a fade out from `reference`, or of a fade in from black.
DacPalette FadeOutStep(const DacPalette& reference, int k) {
    DacPalette p;
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(std::max(reference[i] - k, 0));
    return p;
}

DacPalette FadeInStep(const DacPalette& reference, int k) {
    DacPalette p;
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(std::min<int>(reference[i], k));
    return p;
}

std::string Hex(const DacPalette& p) { return orderdesk_test::Hex(p.data(), p.size()); }

// Every write whole, from entry 0, in a retrace, with interrupts off, and
// each in the frame after the one before.
void ExpectFadeWrites(const std::vector<DacWrite>& writes, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
        SCOPED_TRACE("write " + std::to_string(i));
        EXPECT_EQ(writes[i].first, 0);
        EXPECT_EQ(writes[i].rgb.size(), 768u * 2);
        EXPECT_TRUE(writes[i].retrace);
        EXPECT_FALSE(writes[i].irq);
        if (i > from) {
            EXPECT_EQ(writes[i].frame, writes[i - 1].frame + 1);
        }
    }
}

class WholeRunFades : public testing::TestWithParam<int> {};

TEST_P(WholeRunFades, AreFourOutAndFourInWhateverTheNumberOfRequests) {
    ScratchDir dir;
    KeyScript keys;
    for (int request = 0; request < GetParam(); ++request) keys.Key("Enter").EmptyForm();
    RunResult run = RunOrderdesk(dir.path(), keys.Quit());
    ASSERT_EQ(run.exitCode, 0);
    std::vector<DacWrite> writes = PortDacWrites(run.trace);
    ASSERT_EQ(writes.size(), 4u * 64 + 4u * 63);

    const DacPalette reference = StartPalette();
    size_t at = 0;
    for (int fade = 0; fade < 4; ++fade) {
        SCOPED_TRACE("fade pair " + std::to_string(fade));
        ExpectFadeWrites(writes, at, 64);
        for (int k = 1; k <= 64; ++k) ASSERT_EQ(writes[at++].rgb, Hex(FadeOutStep(reference, k))) << "out " << k;
        EXPECT_GT(writes[at].frame, writes[at - 1].frame);
        ExpectFadeWrites(writes, at, 63);
        for (int k = 1; k <= 63; ++k) ASSERT_EQ(writes[at++].rgb, Hex(FadeInStep(reference, k))) << "in " << k;
    }
    EXPECT_EQ(writes.back().rgb, Hex(reference));
}

INSTANTIATE_TEST_SUITE_P(Requests, WholeRunFades, testing::Values(0, 1, 3));

TEST(WholeRunFades, NoOtherPaletteWritesOrReadsThanThePorts) {
    ScratchDir dir;
    RunResult run = RunOrderdesk(dir.path(), KeyScript().Quit());
    ASSERT_EQ(run.exitCode, 0);
    int portReads = 0;
    for (const std::string& line : run.trace) {
        EXPECT_NE(TraceField(line, "via"), "bios") << line;
        if (IsEvent(line, "dacread")) {
            ++portReads;
            EXPECT_EQ(TraceField(line, "first"), "0");
        }
    }
    EXPECT_EQ(portReads, 1 + 4);   // the start, and each fade in
}

// ---- The fader on a machine of the test's own ----

class Fader : public testing::Test {
protected:
    Fader() : session(dir.path()) {
        session.machine().trace.SetSink([this](const std::string& line) { trace.push_back(line); });
    }

    void SetDac(const DacPalette& palette) { pc::BiosSetDacBlock(0, 256, palette.data()); }
    DacPalette Dac() {
        DacPalette p;
        std::copy(session.machine().vga.dac().begin(), session.machine().vga.dac().end(), p.begin());
        return p;
    }
    std::vector<DacWrite> TakeWrites() {
        session.machine().BeginCall(pc::Machine::Call::Other);   // ends a run of DAC data writes
        std::vector<DacWrite> writes = PortDacWrites(trace);
        trace.clear();
        return writes;
    }
    void WaitUntilNs(int64_t ns) { session.machine().host.WaitUntil(ns, nullptr); }

    ScratchDir dir;
    Session session;
    std::vector<std::string> trace;
};

// Every level from 0 to 63 in every component, over all 256 entries.
DacPalette Ramp() {
    DacPalette p;
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 7 + i / 3) % 64);
    return p;
}

TEST_F(Fader, InitKeepsTheDacAsFoundAndPicksTheBlockWriter) {
    SetDac(Ramp());
    orderdesk::InitScreenFader();
    EXPECT_EQ(orderdesk::ReferencePalette, Ramp());
    EXPECT_TRUE(orderdesk::IsAt286OrLater());
    EXPECT_EQ(orderdesk::ActiveDacWriter, &orderdesk::WriteDacBlock);
}

TEST_F(Fader, FadeOutLowersEveryComponentOneStepAFrameOverAllEntries) {
    SetDac(Ramp());
    orderdesk::InitScreenFader();
    trace.clear();
    orderdesk::ScreenFadeOut();
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 64u);
    ExpectFadeWrites(writes, 0, 64);
    for (int k = 1; k <= 64; ++k) EXPECT_EQ(writes[k - 1].rgb, Hex(FadeOutStep(Ramp(), k))) << k;
    EXPECT_EQ(Dac(), DacPalette{});
}

TEST_F(Fader, FadeInRaisesEveryComponentToTheReference) {
    SetDac(Ramp());
    orderdesk::InitScreenFader();
    SetDac(DacPalette{});
    trace.clear();
    orderdesk::ScreenFadeIn();
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 63u);
    ExpectFadeWrites(writes, 0, 63);
    for (int k = 1; k <= 63; ++k) EXPECT_EQ(writes[k - 1].rgb, Hex(FadeInStep(Ramp(), k))) << k;
    EXPECT_EQ(Dac(), Ramp());
}

TEST_F(Fader, AllBlackReferenceStillTakesEveryStep) {
    SetDac(DacPalette{});
    orderdesk::InitScreenFader();
    orderdesk::ScreenFadeOut();
    orderdesk::ScreenFadeIn();
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 64u + 63u);
    for (const DacWrite& write : writes) EXPECT_EQ(write.rgb, Hex(DacPalette{}));
    EXPECT_EQ(writes[63].frame - writes[0].frame, 63);
    EXPECT_EQ(writes[126].frame - writes[64].frame, 62);
}

TEST_F(Fader, FadeOutStartsFromTheReferenceNotFromTheDac) {
    SetDac(Ramp());
    orderdesk::InitScreenFader();
    SetDac(DacPalette{});
    trace.clear();
    orderdesk::ScreenFadeOut();
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 64u);
    EXPECT_EQ(writes[0].rgb, Hex(FadeOutStep(Ramp(), 1)));
}

TEST_F(Fader, FadeInAtTheReferenceWritesItUnchanged) {
    SetDac(Ramp());
    orderdesk::InitScreenFader();
    trace.clear();
    orderdesk::ScreenFadeIn();
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 63u);
    for (const DacWrite& write : writes) EXPECT_EQ(write.rgb, Hex(Ramp()));
}

struct StartCase {
    const char* name;
    int64_t line;   // the raster line at which the write is asked for, in frame 5
    int64_t frame;  // the frame in whose retrace it goes out
};

class WriteStart : public Fader, public testing::WithParamInterface<StartCase> {};

TEST_P(WriteStart, WaitsForTheNextRetraceToBegin) {
    using namespace pc::vga_timing;
    const int64_t frameStartDot = 5 * kDotsPerFrame;
    WaitUntilNs(TimeOfDot(frameStartDot + GetParam().line * kDotsPerLine + 100));
    orderdesk::WriteDacBlock(Ramp());
    std::vector<DacWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].frame, GetParam().frame);
    EXPECT_TRUE(writes[0].retrace);
    EXPECT_FALSE(writes[0].irq);
    // It goes out at the retrace's first dot, the moment the wait sees it.
    const int64_t retraceStart = TimeOfDot(GetParam().frame * kDotsPerFrame + kRetraceFirstLine * kDotsPerLine);
    EXPECT_GE(session.machine().Now(), retraceStart);
    EXPECT_LT(session.machine().Now(), retraceStart + TimeOfDot(kDotsPerLine));
    EXPECT_TRUE(session.machine().interruptsEnabled);
}

INSTANTIATE_TEST_SUITE_P(Lines, WriteStart,
                         testing::Values(StartCase{"InTheDisplay", 10, 5}, StartCase{"InTheBlankingBefore", 405, 5},
                                         StartCase{"InARetrace", 412, 6},
                                         StartCase{"AfterTheRetrace", 430, 6}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Both writers, each on a fresh machine from the same moment, leave the same trace.
std::vector<std::string> TraceOfOneWrite(orderdesk::DacWriter writer, int64_t startNs, int64_t& endNs) {
    ScratchDir dir;
    Session session(dir.path());
    std::vector<std::string> lines;
    session.machine().trace.SetSink([&](const std::string& line) { lines.push_back(line); });
    session.machine().host.WaitUntil(startNs, nullptr);
    writer(Ramp());
    writer(FadeOutStep(Ramp(), 30));
    endNs = session.machine().Now();
    session.machine().BeginCall(pc::Machine::Call::Other);
    return lines;
}

TEST(DacWriters, LoopAndBlockPutTheSameBytesOnThePortsAtTheSameTimes) {
    for (int64_t startNs : {int64_t{0}, int64_t{5'000'000}, int64_t{14'000'000}}) {
        int64_t loopEnd = 0, blockEnd = 0;
        std::vector<std::string> loop = TraceOfOneWrite(&orderdesk::WriteDacLoop, startNs, loopEnd);
        std::vector<std::string> block = TraceOfOneWrite(&orderdesk::WriteDacBlock, startNs, blockEnd);
        ASSERT_EQ(loop.size(), 2u);
        EXPECT_EQ(loop, block) << startNs;
        EXPECT_EQ(loopEnd, blockEnd) << startNs;
        std::vector<DacWrite> writes = PortDacWrites(loop);
        EXPECT_EQ(writes[0].rgb, Hex(Ramp()));
        EXPECT_EQ(writes[1].frame, writes[0].frame + 1);
    }
}

}  // namespace
}  // namespace orderdesk_test
