#include "live_host.h"

#include "machine.h"
#include "vga_timing.h"

namespace pc {

void FeedKey(Machine& machine, const KeyInput& key) {
    if (key.layoutKey) machine.keyboard.ReceiveLayoutKey(key.make, key.character);
    for (uint8_t code : key.scanCodes) machine.ReceiveScanCode(code);
}

void KeyQueue::Push(KeyInput key) {
    if (keys_.size() >= capacity_) keys_.pop_front();
    keys_.push_back(std::move(key));
}

bool KeyQueue::Deliver(Machine& machine, const std::function<bool()>& ready) {
    while (!keys_.empty()) {
        const KeyInput key = std::move(keys_.front());
        keys_.pop_front();
        FeedKey(machine, key);
        if (ready && ready()) return true;
    }
    return false;
}

bool FrameGate::Due(int64_t nowNs) {
    const int64_t frame = vga_timing::FrameAt(nowNs);
    if (frame == frame_) return false;
    frame_ = frame;
    return true;
}

bool FrameGate::LookedAt(int64_t nowNs) const { return frame_ == vga_timing::FrameAt(nowNs); }

int64_t FrameGate::NextFrameNs() const { return vga_timing::FrameStartNs(frame_ + 1); }

int64_t FrameGate::NextFrameAfterNs(int64_t nowNs) { return vga_timing::FrameStartNs(vga_timing::FrameAt(nowNs) + 1); }

}  // namespace pc
