/*
 * Hands the player's samples to the page's audio callback, which finds the open device through a
 * static pointer. Render counts what it pulls, and CatchUp uses that count to drop samples by the
 * clock while the page is silent.
 */
#include "page_audio.h"

#include <emscripten.h>

#include "page_bridge.h"

namespace pc {

PageAudio* PageAudio::open_ = nullptr;

bool PageAudio::Open(int rate, AudioSource* source) {
    Close();
    if (!page::AudioOpen(rate)) return false;
    source_ = source;
    rate_ = rate;
    openedNs_ = clock_();
    pulled_ = 0;
    open_ = this;
    return true;
}

void PageAudio::Close() {
    if (!source_) return;
    page::AudioClose();
    source_ = nullptr;
    if (open_ == this) open_ = nullptr;
}

// The returned bytes stay valid only until the next Render, which reuses the buffer.
const uint8_t* PageAudio::Render(size_t count) {
    if (!source_) return nullptr;
    buffer_.resize(count);
    source_->Render(buffer_.data(), count);
    pulled_ += static_cast<int64_t>(count);
    return buffer_.data();
}

void PageAudio::CatchUp() {
    if (!source_ || page::AudioRunning()) return;
    // At 8000 samples a second, half a second after opening gives 500,000,000 * 8000 /
    // 1,000,000,000 = 4000 samples due.
    const int64_t due = (clock_() - openedNs_) * rate_ / 1'000'000'000;
    if (due > pulled_) Render(static_cast<size_t>(due - pulled_));
}

}  // namespace pc

// The page's audio callback: `count` 8-bit unsigned samples, or 0 when closed.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_audio_render(int count) {
    pc::PageAudio* audio = pc::PageAudio::open();
    return audio && count > 0 ? audio->Render(static_cast<size_t>(count)) : nullptr;
}
