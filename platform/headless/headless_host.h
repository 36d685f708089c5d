// The headless front end: a clock that jumps when the program waits (or, for
// timing runs, sleeps in the real clock), a script of timed actions (keys, snapshots),
// and standard output passed through or captured.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "real_clock.h"

namespace pc {

class HeadlessHost : public Host {
public:
    struct Options {
        std::string programName = "program";
        bool realClock = false;
        int64_t timeoutNs = -1;   // negative: none
        // With realClock: the kernel it sleeps in; nullptr for the host's own.
        RealClock::Kernel* kernel = nullptr;
        // Set (by a signal handler) when the run is to stop at its next
        // wait, as the timeout stops it but without a word: the caller says why.
        const volatile std::sig_atomic_t* interrupted = nullptr;
    };
    explicit HeadlessHost(Options options);

    // The exit code of a program stopped by the timeout or by a key script
    // that ran out while it waits for a key (as `timeout` ends).
    static constexpr int kStoppedExitCode = 124;

    int64_t NowNs() const override;
    void WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) override;
    bool WriteStdout(std::string_view bytes) override;
    AudioDevice* Audio() override { return audio_; }

    // Runs `action` when the clock reaches `atNs`; actions at the same time
    // run in the order they were added.
    void At(int64_t atNs, std::function<void()> action);
    // Standard output goes into `sink` instead of the host's file 1.
    void CaptureStdout(std::string* sink) { capture_ = sink; }
    void SetAudio(AudioDevice* device) { audio_ = device; }
    // Called with the old and new time whenever the clock moves on.
    void OnAdvance(std::function<void(int64_t, int64_t)> listener) { onAdvance_ = std::move(listener); }
    // Further listeners, called after OnAdvance's in the order they came;
    // the id takes one away again.
    int AddAdvanceListener(std::function<void(int64_t, int64_t)> listener);
    void RemoveAdvanceListener(int id);

private:
    void AdvanceTo(int64_t ns);
    void SleepUntil(int64_t ns);
    bool Interrupted() const;
    [[noreturn]] void Stop(const std::string& why);

    Options options_;
    // The program's time: it moves on only while the program waits, to the
    // deadline (in the real clock too, however late the host's wake).
    int64_t now_ = 0;
    std::optional<RealClock> realClock_;   // set with Options::realClock
    std::multimap<int64_t, std::function<void()>> script_;
    std::string* capture_ = nullptr;
    AudioDevice* audio_ = nullptr;
    std::function<void(int64_t, int64_t)> onAdvance_;
    std::vector<std::pair<int, std::function<void(int64_t, int64_t)>>> moreOnAdvance_;
    int lastListenerId_ = 0;
};

}  // namespace pc
