#include "headless_host.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace pc {

HeadlessHost::HeadlessHost(Options options) : options_(std::move(options)) {
    if (options_.realClock && options_.kernel)
        realClock_.emplace(*options_.kernel);
    else if (options_.realClock)
        realClock_.emplace();
}

int64_t HeadlessHost::NowNs() const { return now_; }

void HeadlessHost::AdvanceTo(int64_t ns) {
    const int64_t before = now_;
    if (realClock_) {
        // A wake that the host made late counts as on time (the clock gives
        // the lag back at the next wait); an interrupted sleep stops where
        // the signal woke it.
        SleepUntil(ns);
        now_ = std::max(now_, Interrupted() ? realClock_->Now() : ns);
    } else {
        now_ = std::max(now_, ns);
    }
    if (now_ > before) {
        if (onAdvance_) onAdvance_(before, now_);
        for (auto& [id, listener] : moreOnAdvance_) listener(before, now_);
    }
    if (Interrupted()) throw ProgramExit{kStoppedExitCode};
}

bool HeadlessHost::Interrupted() const { return options_.interrupted && *options_.interrupted; }

void HeadlessHost::SleepUntil(int64_t ns) {
    if (!options_.interrupted || options_.kernel) {
        realClock_->SleepUntil(ns);
        return;
    }
    // A wait that an interruption may end early: the signal's handler wakes
    // the sleep, and the time reached is where the run stops.
    if (ns <= realClock_->Now()) return;
    const int64_t wake = realClock_->WakeTimeMonotonic(ns);
    const timespec until{static_cast<time_t>(wake / 1'000'000'000), static_cast<long>(wake % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        if (Interrupted()) return;
    realClock_->DeadlineReached(ns);
}

int HeadlessHost::AddAdvanceListener(std::function<void(int64_t, int64_t)> listener) {
    moreOnAdvance_.emplace_back(++lastListenerId_, std::move(listener));
    return lastListenerId_;
}

void HeadlessHost::RemoveAdvanceListener(int id) {
    std::erase_if(moreOnAdvance_, [id](const auto& entry) { return entry.first == id; });
}

void HeadlessHost::Stop(const std::string& why) {
    std::fprintf(stderr, "pcrun: %s %s\n", options_.programName.c_str(), why.c_str());
    throw ProgramExit{kStoppedExitCode};
}

void HeadlessHost::WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) {
    const int64_t timeout = options_.timeoutNs;
    for (;;) {
        if (Interrupted()) throw ProgramExit{kStoppedExitCode};
        if (ready && ready()) return;
        auto next = script_.begin();
        bool nextDue = next != script_.end() && next->first <= deadlineNs && (timeout < 0 || next->first <= timeout);
        if (nextDue) {
            AdvanceTo(next->first);
            std::function<void()> action = std::move(next->second);
            script_.erase(next);
            action();
            continue;
        }
        if (timeout >= 0 && deadlineNs > timeout) {
            AdvanceTo(timeout);
            Stop("still runs after " + std::to_string(timeout / 1'000'000) + " ms");
        }
        if (deadlineNs == kForever) Stop("waits for a key and the script has none left");
        AdvanceTo(deadlineNs);
        return;
    }
}

bool HeadlessHost::WriteStdout(std::string_view bytes) {
    if (capture_) {
        capture_->append(bytes);
        return true;
    }
    return Host::WriteStdout(bytes);
}

void HeadlessHost::At(int64_t atNs, std::function<void()> action) { script_.emplace(atNs, std::move(action)); }

}  // namespace pc
