// The real clock for the front ends that run in real time: monotonic, with
// absolute deadlines, and sleeping (never spinning) until them.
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

    // Nanoseconds since the start. Never less than a deadline that a wait
    // has already reached. Safe to read from any thread.
    int64_t Now() const;

    // Sleeps until `ns`.
    void SleepUntil(int64_t ns);

    // For a wait that input may also end: the CLOCK_MONOTONIC time at which
    // to stop waiting for `ns`, and, when the wait ran to that time,
    // DeadlineReached(ns) afterwards.
    //
    // The kernel wakes a sleeper late by its latency (tens to hundreds of
    // microseconds, more in a virtual machine), which would add up over the
    // many short waits of a fade; so the clock learns that latency and wakes
    // that much earlier. A wake a little before the deadline counts as the
    // deadline: Now() does not read less from then on.
    int64_t WakeTimeMonotonic(int64_t ns) const;
    void DeadlineReached(int64_t ns);

    int64_t wakeLeadNs() const { return leadNs_.load(std::memory_order_relaxed); }

private:
    int64_t SinceStart() const;

    Kernel& kernel_;
    std::atomic<int64_t> startNs_;
    std::atomic<int64_t> floorNs_{0};
    std::atomic<int64_t> leadNs_{0};
    std::atomic<bool> learned_{false};
};

}  // namespace pc
