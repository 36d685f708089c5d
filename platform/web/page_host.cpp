#include "page_host.h"

#include <algorithm>
#include <cmath>

#include "machine.h"
#include "page_bridge.h"

namespace pc {

namespace {

constexpr int64_t kMs = 1'000'000;
// How often a running program's directory is looked at for closed files.
constexpr int64_t kFileLookNs = 100 * kMs;

PageHost* current = nullptr;

int64_t CurrentNow() { return current->NowNs(); }

}  // namespace

PageHost::PageHost(PageFiles& files) : startMs_(page::NowMs()), files_(files), audio_(&CurrentNow) {
    current = this;
}

int64_t PageHost::RealNs() const { return static_cast<int64_t>((page::NowMs() - startMs_) * 1e6); }

int64_t PageHost::NowNs() const { return RealNs() - lateNs_; }

void PageHost::QueueKey(KeyInput key) { keys_.Push(std::move(key)); }

void PageHost::WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) {
    // A wait without a deadline waits for a key; the page and its tests see that.
    struct KeyWait {
        bool shown = false;
        ~KeyWait() {
            if (shown) page::WaitingForKey(false);
        }
    } keyWait;
    bool programRan = true;
    for (;;) {
        if (ready && ready()) return;
        // A key brings the program's clock back to the page's.
        if (!keys_.empty()) lateNs_ = 0;
        if (keys_.Deliver(M(), ready)) return;
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        audio_.CatchUp();
        if (now >= nextFileLookNs_) {
            files_.Look();
            nextFileLookNs_ = now + kFileLookNs;
        }
        screen_.ShowIfDue(M(), now);
        if (deadlineNs == kForever && !keyWait.shown) {
            page::WaitingForKey(true);
            keyWait.shown = true;
        }
        const int64_t target = screen_.NextLookNs(now, deadlineNs, programRan);
        SleepUntil(target);
        // The browser's timers wake a millisecond or more late, and a VGA
        // retrace lasts 64 us: a timer's wake counts as on time, and the
        // program's clock falls behind the page's by the lateness, until the
        // next sleep that still ends ahead of the page's clock (or a key).
        if (target != kForever) lateNs_ = std::max<int64_t>(0, RealNs() - target);
        programRan = false;
    }
}

void PageHost::SleepUntil(int64_t targetNs) {
    // Whole milliseconds, rounded up: the browser's timers wake no earlier.
    // Aimed at the page's own clock, so a program that lags catches up.
    const double ms =
        targetNs == kForever ? -1.0 : std::max(0.0, std::ceil(static_cast<double>(targetNs - RealNs()) / kMs));
    page::Sleep(ms);
}

bool PageHost::WriteStdout(std::string_view bytes) {
    page::WriteStdout(bytes.data(), bytes.size());
    return true;
}

void PageHost::HoldLastScreen(const Machine& machine) {
    audio_.Close();
    files_.Look();
    screen_.ShowNow(machine, NowNs());
    for (;;) {
        keys_.Clear();
        const int64_t now = NowNs();
        screen_.ShowIfDue(machine, now);
        SleepUntil(screen_.NextLookNs(now, kForever, false));
    }
}

}  // namespace pc
