#include "sdl_host.h"


#include <algorithm>
#include <chrono>
#include <cstring>

#include "machine.h"
#include "screen_render.h"
#include "vga_timing.h"

namespace pc {

namespace {

// The exit code of a program stopped by closing its window, as for Ctrl-Break.
constexpr int kClosedWindowExitCode = 255;

bool AnyBlinkingCell(const Vga& vga) {
    const uint8_t* text = vga.textMemory();
    for (int cell = 0; cell < kTextColumns * kTextRows; ++cell)
        if (text[cell * 2 + 1] & 0x80) return true;
    return false;
}

bool CursorVisible(const BiosDataArea& bda) {
    int first = 0, last = 0;
    return CursorScanLines(bda, first, last) && bda.Byte(bda::kCursorPosPage0) < kTextColumns &&
           bda.Byte(bda::kCursorPosPage0 + 1) < kTextRows;
}

std::pair<const uint8_t*, size_t> VisibleMemory(const Vga& vga) {
    if (vga.IsGraphicsMode())
        return {vga.graphicsMemory(), static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight};
    return {vga.textMemory(), static_cast<size_t>(kTextPageBytes)};
}

std::array<uint8_t, 4> CursorBytes(const BiosDataArea& bda) {
    return {bda.Byte(bda::kCursorPosPage0), bda.Byte(bda::kCursorPosPage0 + 1), bda.Byte(bda::kCursorStartLine),
            bda.Byte(bda::kCursorEndLine)};
}

}  // namespace

bool ShownScreen::Differs(const Vga& vga, const BiosDataArea& bda) const {
    if (!recorded_ || vga.mode() != mode_) return true;
    auto [memory, size] = VisibleMemory(vga);
    return size != memory_.size() || std::memcmp(memory, memory_.data(), size) != 0 || vga.dac() != dac_ ||
           CursorBytes(bda) != cursor_;
}

void ShownScreen::Record(const Vga& vga, const BiosDataArea& bda) {
    recorded_ = true;
    mode_ = vga.mode();
    auto [memory, size] = VisibleMemory(vga);
    memory_.assign(memory, memory + size);
    dac_ = vga.dac();
    cursor_ = CursorBytes(bda);
}

int64_t ShownScreen::NextBlinkFrame(const Vga& vga, const BiosDataArea& bda, int64_t frame) {
    if (vga.IsGraphicsMode()) return -1;
    int period = 0;
    if (CursorVisible(bda))
        period = kCursorBlinkFrames;
    else if (AnyBlinkingCell(vga))
        period = kCharBlinkFrames;
    if (period == 0) return -1;
    return (frame / period + 1) * period;
}

WindowLink::WindowLink(Uint32 wakeEvent) : wakeEvent_(wakeEvent) {}

int64_t WindowLink::NowNs() const { return clock_.Now(); }

void WindowLink::StartClock() { clock_.Restart(); }

void WindowLink::SendScanCodes(std::vector<uint8_t> codes) {
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(KeyInput{std::move(codes), false, 0, std::nullopt});
    }
    inputArrived_.notify_one();
}

void WindowLink::SendLayoutKey(uint8_t make, std::optional<uint8_t> character) {
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(KeyInput{{}, true, make, character});
    }
    inputArrived_.notify_one();
}

void WindowLink::CloseWindow() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    inputArrived_.notify_one();
}

bool WindowLink::TakeScreen(std::unique_ptr<ScreenCopy>& current) {
    std::lock_guard lock(mutex_);
    if (!offered_) return false;
    if (current) spare_ = std::move(current);
    current = std::move(offered_);
    return true;
}

bool WindowLink::ProgramEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void WindowLink::WaitForProgramEnd() {
    std::unique_lock lock(mutex_);
    programEnded_.wait(lock, [this] { return ended_; });
}

void WindowLink::TakeKeys(KeyQueue& queue) {
    std::lock_guard lock(mutex_);
    for (KeyInput& key : keys_) queue.Push(std::move(key));
    keys_.clear();
}

bool WindowLink::WindowClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void WindowLink::WaitForInput(int64_t untilNs) {
    std::unique_lock lock(mutex_);
    auto arrived = [this] { return closed_ || !keys_.empty(); };
    if (untilNs == kForever) {
        inputArrived_.wait(lock, arrived);
        return;
    }
    // steady_clock is CLOCK_MONOTONIC, the real clock's own.
    const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(clock_.WakeTimeMonotonic(untilNs))};
    if (!inputArrived_.wait_until(lock, until, arrived)) clock_.DeadlineReached(untilNs);
}

void WindowLink::OfferScreen(const Vga& vga, const BiosDataArea& bda) {
    {
        std::lock_guard lock(mutex_);
        if (!offered_) offered_ = spare_ ? std::move(spare_) : std::make_unique<ScreenCopy>();
        offered_->vga = vga;
        offered_->bda = bda;
    }
    ++offered;
    WakeWindow();
}

void WindowLink::EndProgram() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    programEnded_.notify_all();
    wakePosted_ = false;
    WakeWindow();
}

// One wake event at a time is enough: the window takes the newest screen.
void WindowLink::WakeWindow() {
    if (wakePosted_.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void SdlHost::WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) {
    for (;;) {
        if (ready && ready()) return;
        nowNs_ = std::max(nowNs_, link_.NowNs());
        if (DeliverKeys(ready)) return;
        if (nowNs_ >= deadlineNs) return;
        OfferScreenIfDue(nowNs_);
        link_.WaitForInput(NextWakeNs(deadlineNs));
    }
}

bool SdlHost::DeliverKeys(const std::function<bool()>& ready) {
    if (link_.WindowClosed()) throw ProgramExit{kClosedWindowExitCode};
    link_.TakeKeys(keys_);
    return keys_.Deliver(M(), ready);
}

// The screen goes to the window at the first moment of a wait in each new
// emulated frame, when it differs from the last one sent: the monitor shows
// the screen as the frame found it.
void SdlHost::OfferScreenIfDue(int64_t nowNs) {
    if (!frame_.Due(nowNs)) return;
    const Machine& m = M();
    if (!shown_.Differs(m.vga, m.bda)) return;
    link_.OfferScreen(m.vga, m.bda);
    shown_.Record(m.vga, m.bda);
}

void SdlHost::OfferLastScreen() {
    const Machine& m = M();
    if (!shown_.Differs(m.vga, m.bda)) return;
    link_.OfferScreen(m.vga, m.bda);
    shown_.Record(m.vga, m.bda);
}

// A change made after this frame was looked at waits for the next frame.
int64_t SdlHost::NextWakeNs(int64_t deadlineNs) const {
    const Machine& m = M();
    if (!shown_.Differs(m.vga, m.bda)) return deadlineNs;
    return std::min(deadlineNs, frame_.NextFrameNs());
}


}  // namespace pc
