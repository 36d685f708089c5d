#include "real_clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {

constexpr int64_t kMaxLeadNs = 500'000;

class HostKernelImpl final : public RealClock::Kernel {
public:
    int64_t MonotonicNs() const override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    void SleepUntilMonotonic(int64_t ns) override {
        timespec until{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
};

}  // namespace

RealClock::Kernel& RealClock::HostKernel() {
    static HostKernelImpl kernel;
    return kernel;
}

RealClock::RealClock() : RealClock(HostKernel()) { prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); }

RealClock::RealClock(Kernel& kernel) : kernel_(kernel), startNs_(kernel.MonotonicNs()) {}

void RealClock::Restart() {
    startNs_ = kernel_.MonotonicNs();
    floorNs_ = 0;
    lagNs_ = 0;
}

int64_t RealClock::SinceStart() const { return kernel_.MonotonicNs() - startNs_.load(std::memory_order_relaxed); }

int64_t RealClock::Now() const {
    return std::max(SinceStart() - lagNs_.load(std::memory_order_relaxed), floorNs_.load(std::memory_order_relaxed));
}

// Aimed at the deadline on the host's clock, not the program's: a program
// that lags is woken sooner, or at once.
int64_t RealClock::WakeTimeMonotonic(int64_t ns) const {
    const int64_t wake = startNs_ + ns - leadNs_;
    wakeAhead_.store(wake > kernel_.MonotonicNs(), std::memory_order_relaxed);
    waitFromNs_.store(Now(), std::memory_order_relaxed);
    return wake;
}

void RealClock::DeadlineReached(int64_t ns) {
    const int64_t host = SinceStart();
    if (ns <= waitFromNs_.load(std::memory_order_relaxed)) return;   // passed before the wait: nothing moves
    // How late the kernel woke us against the early wake time, smoothed:
    // the lead for the next wait. The first wake sets it outright, so the
    // first fade profits too. A wait that did not sleep tells nothing of it.
    if (wakeAhead_.load(std::memory_order_relaxed)) {
        const int64_t late = host - (ns - leadNs_);
        const int64_t lead = leadNs_;
        const int64_t next = learned_ ? lead + (late - lead) / 4 : late;
        learned_ = true;
        leadNs_ = std::clamp(next, int64_t{0}, kMaxLeadNs);
    }
    // The program's clock stands at the deadline however late the wake came
    // (the floor first, so that no reader on another thread sees it go back).
    floorNs_ = ns;
    lagNs_ = std::max<int64_t>(0, host - ns);
}

void RealClock::SleepUntil(int64_t ns) {
    if (ns <= Now()) return;
    int64_t wake = WakeTimeMonotonic(ns);
    if (wake > kernel_.MonotonicNs()) kernel_.SleepUntilMonotonic(wake);
    DeadlineReached(ns);
}

}  // namespace pc
