#include "headless_audio.h"

#include <algorithm>

#include "headless_host.h"

namespace pc {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The number of whole sample periods in `ns`, without overflow for long runs.
int64_t SamplesIn(int64_t ns, int rate) {
    return ns / kNsPerSecond * rate + ns % kNsPerSecond * rate / kNsPerSecond;
}

}  // namespace

HeadlessAudio::HeadlessAudio(HeadlessHost& host, SampleSink* sink) : host_(host), sink_(sink) {
    host_.OnAdvance([this](int64_t, int64_t now) { PullUntil(now); });
}

HeadlessAudio::~HeadlessAudio() { host_.OnAdvance(nullptr); }

bool HeadlessAudio::Open(int rate, AudioSource* source) {
    if (source_ || !source || rate <= 0) return false;
    source_ = source;
    rate_ = rate;
    openedNs_ = host_.NowNs();
    pulled_ = 0;
    return true;
}

void HeadlessAudio::Close() {
    if (!source_) return;
    PullUntil(host_.NowNs());
    source_ = nullptr;
}

void HeadlessAudio::PullUntil(int64_t ns) {
    if (!source_ || ns <= openedNs_) return;
    int64_t due = SamplesIn(ns - openedNs_, rate_);
    // In pieces, as a card's DMA buffer would be refilled, so that a long
    // wait does not ask the mixer for minutes at once.
    while (pulled_ < due) {
        size_t count = static_cast<size_t>(std::min<int64_t>(kPiece, due - pulled_));
        if (sink_) {
            source_->Render(piece_.data(), count);
            sink_->Take(piece_.data(), count);
        } else {
            size_t at = samples_.size();
            samples_.resize(at + count);
            source_->Render(samples_.data() + at, count);
        }
        pulled_ += static_cast<int64_t>(count);
    }
}

}  // namespace pc
