// The real clock: a sleep never ends before its deadline as the program sees
// the time, the clock never runs backwards, and a wake that the host makes
// late counts as on time, the lag given back at the next wait still ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "real_clock.h"

namespace {

constexpr int64_t kUs = 1'000;
constexpr int64_t kMs = 1'000'000;

TEST(RealClock, ADeadlineOnceReachedIsNeverUndercut) {
    pc::RealClock clock;
    int64_t previous = clock.Now();
    for (int i = 0; i < 40; ++i) {
        int64_t deadline = clock.Now() + 1'000'000;
        clock.SleepUntil(deadline);
        int64_t now = clock.Now();
        EXPECT_GE(now, deadline);
        EXPECT_GE(now, previous);
        previous = now;
        EXPECT_GE(clock.wakeLeadNs(), 0);
        EXPECT_LE(clock.wakeLeadNs(), 500'000);
    }
}

TEST(RealClock, ADeadlineInThePastReturnsAtOnce) {
    pc::RealClock clock;
    clock.SleepUntil(2'000'000);
    int64_t before = clock.Now();
    clock.SleepUntil(1'000'000);
    EXPECT_LT(clock.Now() - before, 1'000'000);
}

// A host whose time moves only when the clock sleeps (or the test says so);
// each sleep ends as late after its wake time as the next lateness given.
class LateKernel final : public pc::RealClock::Kernel {
public:
    explicit LateKernel(std::vector<int64_t> lateness = {}) : lateness_(lateness.begin(), lateness.end()) {}
    int64_t MonotonicNs() const override { return nowNs_; }
    void SleepUntilMonotonic(int64_t ns) override {
        ++sleeps;
        int64_t late = 0;
        if (!lateness_.empty()) {
            late = lateness_.front();
            lateness_.pop_front();
        }
        nowNs_ = std::max(nowNs_, ns) + late;
    }
    void Pass(int64_t ns) { nowNs_ += ns; }

    int sleeps = 0;

private:
    int64_t nowNs_ = 0;
    std::deque<int64_t> lateness_;
};

struct LateCase {
    const char* name;
    int64_t lateNs;        // of the first wake
    int64_t nextNs;        // the next deadline, after the first at 10 ms
    bool nextSleeps;       // whether the host's clock is still short of it
};

class LateWake : public testing::TestWithParam<LateCase> {};

// The first wake comes late; the program's clock still reads its deadline.
// The next wait sleeps only if the host has not passed its deadline, and
// then ends with the program's clock level with the host's again.
TEST_P(LateWake, CountsAsOnTimeAndTheLagGoesAtTheNextWaitStillAhead) {
    const LateCase& c = GetParam();
    LateKernel kernel({c.lateNs, 0});
    pc::RealClock clock(kernel);
    clock.SleepUntil(10 * kMs);
    EXPECT_EQ(clock.Now(), 10 * kMs);
    EXPECT_EQ(clock.lagNs(), c.lateNs);
    EXPECT_EQ(kernel.MonotonicNs(), 10 * kMs + c.lateNs);
    clock.SleepUntil(c.nextNs);
    EXPECT_EQ(clock.Now(), c.nextNs);
    EXPECT_EQ(kernel.sleeps, c.nextSleeps ? 2 : 1);
    EXPECT_EQ(clock.lagNs(), std::max<int64_t>(0, kernel.MonotonicNs() - c.nextNs));   // a learnt lead wakes it early
    if (c.nextSleeps) {
        EXPECT_EQ(clock.lagNs(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lateness, LateWake,
    testing::Values(LateCase{"OnTime", 0, 10 * kMs + 14 * kMs, true},
                    LateCase{"WithinARetrace", 40 * kUs, 24 * kMs, true},
                    LateCase{"PastARetrace", 100 * kUs, 24 * kMs, true},
                    // Later than the next deadline: that wait ends at once, the lag smaller.
                    LateCase{"PastTheNextDeadline", 15 * kMs, 24 * kMs, false},
                    LateCase{"PastTheNextDeadlineByAFrame", 30 * kMs, 24 * kMs, false}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// A fade's 64 steps a frame apart, every wake 300 us late: each step starts
// at its deadline on the program's clock, and the whole fade takes on the
// host's clock what it takes on the PC plus one wake's lateness.
TEST(RealClock, AFadeOfLateWakesKeepsItsStepsAndItsLength) {
    constexpr int64_t kFrameNs = 14'268'000;
    LateKernel kernel(std::vector<int64_t>(64, 300 * kUs));
    pc::RealClock clock(kernel);
    int64_t previous = 0;
    for (int step = 1; step <= 64; ++step) {
        kernel.Pass(50 * kUs);   // the program's own work between two waits
        clock.SleepUntil(step * kFrameNs);
        EXPECT_EQ(clock.Now(), step * kFrameNs) << "step " << step;
        EXPECT_GE(clock.Now(), previous);
        previous = clock.Now();
    }
    EXPECT_LE(kernel.MonotonicNs() - 64 * kFrameNs, 300 * kUs + 50 * kUs);
}

// The window and the terminal wait through WakeTimeMonotonic and
// DeadlineReached. A wait that only hands back the deadline teaches the
// clock nothing of the kernel's latency, and a wait that input ended keeps
// the lag until a wait that runs to its deadline.
TEST(RealClock, WaitsThatDoNotSleepLeaveTheWakeLeadAlone) {
    LateKernel kernel({200 * kUs});
    pc::RealClock clock(kernel);
    clock.SleepUntil(1 * kMs);   // learns 200 us
    ASSERT_EQ(clock.wakeLeadNs(), 200 * kUs);
    kernel.Pass(3 * kMs);        // the host stalls the program's thread
    EXPECT_EQ(clock.Now(), 4 * kMs);
    // Ends at once, 100 us past its deadline: its wake time has passed.
    const int64_t wake = clock.WakeTimeMonotonic(4 * kMs + 100 * kUs);
    EXPECT_LT(wake, kernel.MonotonicNs());
    clock.DeadlineReached(4 * kMs + 100 * kUs);
    EXPECT_EQ(clock.wakeLeadNs(), 200 * kUs);
    EXPECT_EQ(clock.Now(), 4 * kMs + 100 * kUs);
    // A deadline that the program's clock had passed when the wait began moves nothing.
    clock.WakeTimeMonotonic(3 * kMs);
    clock.DeadlineReached(3 * kMs);
    EXPECT_EQ(clock.Now(), 4 * kMs + 100 * kUs);
    EXPECT_EQ(clock.wakeLeadNs(), 200 * kUs);

    pc::RealClock late(kernel);
    const int64_t start = kernel.MonotonicNs();
    late.SleepUntil(1 * kMs);
    kernel.Pass(5 * kMs);        // woken 5 ms late, as by a busy host
    late.DeadlineReached(2 * kMs);
    EXPECT_EQ(late.Now(), 2 * kMs);
    kernel.Pass(1 * kMs);        // then input ends a wait: the lag stays
    EXPECT_EQ(late.Now(), 3 * kMs);
    EXPECT_EQ(late.lagNs(), kernel.MonotonicNs() - start - 3 * kMs);
    late.Restart();
    EXPECT_EQ(late.lagNs(), 0);
    EXPECT_EQ(late.Now(), 0);
}

}  // namespace
