// The page's sound device: Web Audio pulls the player's samples from the
// page's audio callback. Until the visitor's first gesture lets the page
// play, the samples due by the clock are pulled and dropped, so that the tune
// stands where it would have been when the sound comes on.
#pragma once

#include <cstdint>
#include <vector>

#include "audio_device.h"

namespace pc {

class PageAudio final : public AudioDevice {
public:
    using Clock = int64_t (*)();
    explicit PageAudio(Clock clock) : clock_(clock) {}
    ~PageAudio() override { Close(); }
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;

    bool Open(int rate, AudioSource* source) override;
    void Close() override;

    // `count` samples for the page's output; nullptr while closed.
    const uint8_t* Render(size_t count);
    // While the page cannot play yet: pulls what the clock says is due.
    void CatchUp();

    // The device the page's audio callback pulls from, if one is open.
    static PageAudio* open() { return open_; }

private:
    static PageAudio* open_;
    Clock clock_;
    AudioSource* source_ = nullptr;
    int rate_ = 0;
    int64_t openedNs_ = 0;
    int64_t pulled_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace pc
