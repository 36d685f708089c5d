// What the page's canvas shows of the machine: the frame as the renderer
// draws it, sent to the page when it differs from the one shown.
#pragma once

#include <cstdint>
#include <vector>

#include "live_host.h"
#include "screen_render.h"

namespace pc {

class Machine;

class PageScreen {
public:
    // Looks at the screen once in each emulated frame, and again at each
    // change of the blink phases in text mode; sends it when it changed.
    void ShowIfDue(const Machine& machine, int64_t nowNs);

    // Draws it now, whatever was shown before (after the program ended).
    void ShowNow(const Machine& machine, int64_t nowNs);

    // When the screen must be looked at next, at the latest `deadlineNs`.
    // `programRan`: the program may have changed the screen since the last
    // look, which a look in this same frame could not see.
    int64_t NextLookNs(int64_t nowNs, int64_t deadlineNs, bool programRan) const;

    int64_t framesSent() const { return framesSent_; }

private:
    void Look(const Machine& machine, bool force);

    FrameGate gate_;   // the frame last looked at
    int64_t nextBlinkFrame_ = -1;   // -1: nothing blinks on the screen looked at
    ScreenRenderer renderer_;   // frame after frame: a fade redraws no cell
    Frame frame_;
    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> shown_;
    int shownWidth_ = 0;
    int64_t framesSent_ = 0;
};

}  // namespace pc
