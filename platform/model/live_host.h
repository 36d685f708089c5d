// What every real-time front end (the window, the terminal, the web page)
// does while a program waits, apart from how it sleeps and shows the screen:
//
//   KeyQueue  - the host's key events waiting for the program, fed to the
//               machine one at a time so that a wait for a key ends at the
//               key that satisfied it and the rest stay queued; a host whose
//               input can flood it (the terminal) bounds it, dropping the
//               oldest, so that the last keys typed still count;
//   FrameGate - the screen is looked at once in each emulated frame, as the
//               monitor shows the screen as the frame found it; a change made
//               after the look shows at the next frame. A host that puts a
//               look off (the terminal, while its line has no room) asks the
//               gate only when it can look, and wakes at the next frame after
//               now rather than after the last look.
//
// A front end's WaitUntil goes round: deliver keys, stop at the deadline, let
// the gate say whether this frame's look is due, sleep until the next wake.
// Single-threaded: both belong to the program's thread (a front end whose
// events arrive on another thread hands them over before delivering them).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace pc {

class Machine;

// One host key event for the PC: set-1 codes for the BIOS keyboard handler,
// or a character key typed under the host's keyboard layout, which a
// keyboard driver for that layout turns into a key word itself.
struct KeyInput {
    std::vector<uint8_t> scanCodes;
    bool layoutKey = false;
    uint8_t make = 0;                  // the physical key's scan code
    std::optional<uint8_t> character;  // nullopt: a dead key, or none in code page 437
};

// Puts one key event into the machine's keyboard.
void FeedKey(Machine& machine, const KeyInput& key);

class KeyQueue {
public:
    // Unbounded: every key the host hands over is kept.
    KeyQueue() = default;
    // At most `capacity` (at least 1) keys held: a key pushed onto a full
    // queue drops the oldest.
    explicit KeyQueue(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

    void Push(KeyInput key);
    size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    void Clear() { keys_.clear(); }

    // Feeds the queued keys to the machine in order; after each, stops and
    // returns true when `ready` (if given) holds. False: the queue ran dry.
    bool Deliver(Machine& machine, const std::function<bool()>& ready);

private:
    std::deque<KeyInput> keys_;
    size_t capacity_ = SIZE_MAX;
};

class FrameGate {
public:
    // True at the first call in each emulated frame: the screen's look is
    // due. That frame is then the one looked at.
    bool Due(int64_t nowNs);

    // The frame last looked at; -1 before the first.
    int64_t frame() const { return frame_; }
    // Whether `nowNs` lies in the frame last looked at.
    bool LookedAt(int64_t nowNs) const;
    // When the next frame starts: a change made after this frame's look is
    // seen then.
    int64_t NextFrameNs() const;
    // When the frame after the one `nowNs` lies in starts, whether or not
    // that frame was looked at.
    static int64_t NextFrameAfterNs(int64_t nowNs);

private:
    int64_t frame_ = -1;
};

}  // namespace pc
