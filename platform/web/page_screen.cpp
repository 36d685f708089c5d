#include "page_screen.h"

#include <algorithm>

#include "machine.h"
#include "page_bridge.h"
#include "vga_timing.h"

namespace pc {

void PageScreen::ShowIfDue(const Machine& machine, int64_t nowNs) {
    const bool blinkDue = nextBlinkFrame_ >= 0 && vga_timing::FrameAt(nowNs) >= nextBlinkFrame_;
    if (!gate_.Due(nowNs) && !blinkDue) return;
    Look(machine, false);
}

void PageScreen::ShowNow(const Machine& machine, int64_t nowNs) {
    gate_.Due(nowNs);
    Look(machine, true);
}

int64_t PageScreen::NextLookNs(int64_t nowNs, int64_t deadlineNs, bool programRan) const {
    int64_t next = deadlineNs;
    if (programRan && gate_.LookedAt(nowNs)) next = std::min(next, gate_.NextFrameNs());
    if (nextBlinkFrame_ >= 0) next = std::min(next, vga_timing::FrameStartNs(nextBlinkFrame_));
    return next;
}

void PageScreen::Look(const Machine& machine, bool force) {
    const int64_t frame = gate_.frame();
    // Text mode blinks: the cursor every 8 frames, characters every 16.
    nextBlinkFrame_ = machine.vga.IsGraphicsMode() ? -1 : (frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
    renderer_.Render(machine.vga, machine.bda, frame, frame_);
    rgba_.resize(frame_.pixels.size() * 4);
    for (size_t i = 0; i < frame_.pixels.size(); ++i) {
        const uint32_t p = frame_.pixels[i];
        rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba_[i * 4 + 3] = 0xFF;
    }
    if (!force && shownWidth_ == frame_.width && rgba_ == shown_) return;
    page::ShowFrame(rgba_.data(), frame_.width, frame_.height);
    shown_.swap(rgba_);
    shownWidth_ = frame_.width;
    ++framesSent_;
}

}  // namespace pc
