// The real clock for the front ends that run in real time: monotonic, with
// absolute deadlines, and sleeping (never spinning) until them.
//
// A wait that the host ends late counts as ended on time: the program's
// clock stands at the deadline and runs that much behind the host's, and the
// next wait whose deadline the host has not yet passed sleeps until that
// deadline on the host's clock, which gives the lag back. So a VGA retrace
// of 64 us is never slept through for the program: every palette step of a
// fade meets its retrace, and the fade lasts on the wall clock as on the PC.
//
// Thread contract: the program's thread waits (SleepUntil, or
// WakeTimeMonotonic and DeadlineReached) and restarts the clock; Now() may be
// read from any thread. On the program's thread it never runs backwards;
// another thread that reads it while a late wake is still to come may see
// it run ahead of the deadline by that wake's lateness before it stands there.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

class RealClock {
public:
    // What the clock needs of the host's kernel: its monotonic time and an
    // absolute sleep on it. Tests put in one whose wakes come late.
    class Kernel {
    public:
        virtual ~Kernel() = default;
        virtual int64_t MonotonicNs() const = 0;
        virtual void SleepUntilMonotonic(int64_t ns) = 0;
    };
    // The host's own kernel (CLOCK_MONOTONIC, clock_nanosleep).
    static Kernel& HostKernel();

    // With the host's kernel, also asks it for the least timer slack on the
    // calling thread: its default 50 us would be added to every sleep of a fade.
    RealClock();
    explicit RealClock(Kernel& kernel);

    // Starts the count again from 0.
    void Restart();

    // The program's nanoseconds since the start: the host's, less the lag of
    // late wakes not yet given back. Never less than a deadline that a wait
    // has already reached.
    int64_t Now() const;

    // Sleeps until `ns`.
    void SleepUntil(int64_t ns);

    // For a wait that input may also end: the CLOCK_MONOTONIC time at which
    // to stop waiting for `ns` (already past when the program lags that
    // far: the wait then ends at once), and, when the wait ran to that time,
    // DeadlineReached(ns) afterwards. A wait that input ends leaves the lag
    // as it was.
    //
    // The kernel wakes a sleeper late by its latency (tens to hundreds of
    // microseconds, more in a virtual machine), which would add up over the
    // many short waits of a fade; so the clock learns that latency (from the
    // waits that did sleep) and wakes that much earlier. A wake a little
    // before the deadline, or any time after it, counts as the deadline.
    int64_t WakeTimeMonotonic(int64_t ns) const;
    void DeadlineReached(int64_t ns);

    int64_t wakeLeadNs() const { return leadNs_.load(std::memory_order_relaxed); }
    // How far the program's clock is behind the host's.
    int64_t lagNs() const { return lagNs_.load(std::memory_order_relaxed); }

private:
    int64_t SinceStart() const;

    Kernel& kernel_;
    std::atomic<int64_t> startNs_;
    std::atomic<int64_t> floorNs_{0};
    std::atomic<int64_t> lagNs_{0};
    std::atomic<int64_t> leadNs_{0};
    std::atomic<bool> learned_{false};
    mutable std::atomic<bool> wakeAhead_{false};    // the last wake time asked for was still to come
    mutable std::atomic<int64_t> waitFromNs_{0};    // the program's time when the last wait began
};

}  // namespace pc
