// The fader in real time: a wake that the host makes late counts as on time,
// so the retrace it waited for is answered as begun, every palette write
// begins in that retrace, in a frame of its own, and the host's lag is given
// back at the next wait whose deadline it has not passed.
#include <gtest/gtest.h>

#include <algorithm>

#include "cpu.h"
#include "orderdesk_harness.h"
#include "real_clock.h"
#include "screen_fader.h"
#include "vga_timing.h"

namespace orderdesk_test {
namespace {

using namespace pc::vga_timing;

// A kernel whose time moves only when the clock sleeps; the first sleep aimed
// at or after `lateFromNs` ends `lateNs` after its wake time.
class LateKernel final : public pc::RealClock::Kernel {
public:
    LateKernel(int64_t lateFromNs, int64_t lateNs) : lateFromNs_(lateFromNs), lateNs_(lateNs) {}
    int64_t MonotonicNs() const override { return nowNs_; }
    void SleepUntilMonotonic(int64_t ns) override {
        nowNs_ = std::max(nowNs_, ns);
        if (!lateDone_ && ns >= lateFromNs_) {
            lateDone_ = true;
            nowNs_ += lateNs_;
        }
    }

private:
    int64_t nowNs_ = 0;
    int64_t lateFromNs_;
    int64_t lateNs_;
    bool lateDone_ = false;
};

constexpr int64_t kFrame = 5;
// Line 405 of frame 5: in the vertical blanking, 7 lines before the retrace,
// so the next change of the status register is the retrace's first dot.
const int64_t kBeforeRetraceNs = TimeOfDot(kFrame * kDotsPerFrame + 405 * kDotsPerLine);
const int64_t kRetraceStartNs = TimeOfDot(kFrame * kDotsPerFrame + kRetraceFirstLine * kDotsPerLine);

// The machine on the real clock over a LateKernel, at kBeforeRetraceNs.
struct LatePc {
    explicit LatePc(int64_t lateNs)
        : kernel(kBeforeRetraceNs + 1, lateNs), host({"orderdesk", true, -1, &kernel}), machine(host) {
        machine.trace.SetSink([this](const std::string& line) { trace.push_back(line); });
        host.WaitUntil(kBeforeRetraceNs, nullptr);
    }
    std::vector<DacWrite> Writes() {
        machine.BeginCall(pc::Machine::Call::Other);   // ends the run of DAC data writes
        return PortDacWrites(trace);
    }

    LateKernel kernel;
    pc::HeadlessHost host;
    pc::Machine machine;
    std::vector<std::string> trace;
};

struct LateCase {
    const char* name;
    int64_t lateNs;     // how late the wake at the retrace's start comes
};

class LateWake : public testing::TestWithParam<LateCase> {};

TEST_P(LateWake, IsAnsweredAsTheRetraceItWaitedFor) {
    LatePc pc(GetParam().lateNs);
    EXPECT_EQ(pc::PortIn(pc::kPortInputStatus1), kDisplayInactive);
    EXPECT_EQ(pc::PortIn(pc::kPortInputStatus1), kDisplayInactive | kVerticalRetrace);
    EXPECT_EQ(pc.machine.Now(), kRetraceStartNs);
}

// Three writes: each in the retrace of the frame after the one before, however
// late the first wake; by the third the program's clock is level with the host's.
TEST_P(LateWake, PutsEachWriteInTheNextRetraceAndGivesTheLagBack) {
    LatePc pc(GetParam().lateNs);
    for (int i = 0; i < 3; ++i) orderdesk::WriteDacBlock(orderdesk::DacPalette{});
    std::vector<DacWrite> writes = pc.Writes();
    ASSERT_EQ(writes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writes[i].frame, kFrame + i) << "write " << i;
        EXPECT_TRUE(writes[i].retrace) << "write " << i;
    }
    const int64_t third = TimeOfDot((kFrame + 2) * kDotsPerFrame + kRetraceFirstLine * kDotsPerLine);
    EXPECT_EQ(pc.machine.Now(), third);
    // Level: the host is not past the program's time (the clock's learnt
    // lead of at most 500 us may wake it that much early).
    EXPECT_LE(pc.kernel.MonotonicNs(), third);
    EXPECT_GE(pc.kernel.MonotonicNs(), third - 500'000);
}

INSTANTIATE_TEST_SUITE_P(
    Lateness, LateWake,
    testing::Values(LateCase{"OnTime", 0}, LateCase{"WithinTheRetrace", 40'000},
                    LateCase{"JustAfterTheRetrace", 64'000}, LateCase{"ByALine", 100'000},
                    // Past the next frame's retrace too: the next wait ends at once.
                    LateCase{"PastTheNextRetrace", 14'400'000}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// One request and the quit, on the real clock: each of the run's 508 palette
// writes begins in a retrace, in a frame of its own. Takes real seconds.
TEST(FaderRealClock, EveryWriteOfAWholeRunBeginsInARetraceOfItsOwn) {
    ScratchDir dir;
    // Later than kMenuReadyMs: a host that misses retraces makes the fades
    // before the menu longer, and keys sent early would fill the BIOS buffer.
    KeyScript keys(9000);
    RunResult run = RunOrderdesk(dir.path(), keys.Key("Enter").EmptyForm().Quit(), {"--clock", "real"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<DacWrite> writes = PortDacWrites(run.trace);
    ASSERT_EQ(writes.size(), 4u * 64 + 4u * 63);
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_TRUE(writes[i].retrace) << "write " << i << " in frame " << writes[i].frame;
        if (i > 0) {
            EXPECT_GT(writes[i].frame, writes[i - 1].frame) << "write " << i;
        }
    }
}

}  // namespace
}  // namespace orderdesk_test
