#include "video_capture.h"

#include <algorithm>
#include <vector>

#include "vga_timing.h"
#include "video_canvas.h"

namespace pc {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr uint8_t kSilence = 0x80;

// The sound track's sample at time `ns`, without overflow for long runs.
int64_t SampleAt(int64_t ns) {
    return ns / kNsPerSecond * kVideoSoundRate + ns % kNsPerSecond * kVideoSoundRate / kNsPerSecond;
}

}  // namespace

VideoCapture::VideoCapture(HeadlessHost& host, Machine& machine, HeadlessAudio* audio, std::FILE* progress,
                           std::unique_ptr<VideoEncoder> encoder)
    : host_(host), machine_(machine), audio_(audio), progressStream_(progress), encoder_(std::move(encoder)) {}

VideoCapture::~VideoCapture() {
    if (listenerId_) host_.RemoveAdvanceListener(listenerId_);
    if (audio_) audio_->OnSamples(nullptr);
}

bool VideoCapture::Open(const std::string& path, VideoFormat format, int threads) {
    if (!encoder_->Open(path, format, threads)) return false;
    progress_ = std::make_unique<ProgressLine>(progressStream_, path);
    listenerId_ = host_.AddAdvanceListener([this](int64_t, int64_t now) { Advance(now); });
    if (audio_ && encoder_->HasSound())
        audio_->OnSamples([this](int64_t openedNs, int rate, int64_t first, const uint8_t* data, size_t count) {
            Samples(openedNs, rate, first, data, count);
        });
    return true;
}

// Frames that begin before `ns` (or at it, `including`) show the screen as
// it is now. Each is handed on once the next one has begun: the frame in
// which the run ends shows the screen the run leaves, as a snapshot at the
// exit does.
void VideoCapture::FramesBefore(int64_t ns, bool including) {
    while (!failed_) {
        int64_t start = vga_timing::FrameStartNs(nextFrame_);
        if (start > ns || (start == ns && !including)) break;
        if (nextFrame_ > 0) Emit();
        renderer_.Render(machine_.vga, machine_.bda, nextFrame_, pending_);
        ++nextFrame_;
    }
}

void VideoCapture::Emit() {
    const bool unchanged = shown_.width == pending_.width && shown_.pixels == pending_.pixels;
    std::swap(pending_, shown_);
    // A text frame is the canvas already; a smaller one is converted when it
    // changes (while it holds, canvas_ is still the same picture).
    const bool fits = shown_.width == kCanvasWidth && shown_.height == kCanvasHeight;
    if (!fits && !unchanged) ToCanvas(shown_, canvas_);
    failed_ = !encoder_->AddPicture(fits ? shown_ : canvas_, nextFrame_ - 1, unchanged);
}

// The screen stays as it is until the clock reaches `now`. The device has
// pulled its samples up to `now`.
void VideoCapture::Advance(int64_t now) {
    FramesBefore(now, false);
    if (encoder_->HasSound() && !(audio_ && audio_->IsOpen())) SilenceTo(SampleAt(now));
    progress_->Update(nextFrame_, now);
}

void VideoCapture::SilenceTo(int64_t sample) {
    if (failed_ || sample <= soundSamples_) return;
    const std::vector<uint8_t> silence(static_cast<size_t>(std::min<int64_t>(sample - soundSamples_, 1 << 16)), kSilence);
    while (!failed_ && soundSamples_ < sample) {
        size_t count = static_cast<size_t>(std::min<int64_t>(sample - soundSamples_, static_cast<int64_t>(silence.size())));
        failed_ = !encoder_->AddSound(silence.data(), count);
        soundSamples_ += static_cast<int64_t>(count);
    }
}

// Device sample i of an Open at `openedNs` covers the track's samples from
// its own time to the next one's; at the track's rate that is one each.
void VideoCapture::Samples(int64_t openedNs, int rate, int64_t first, const uint8_t* data, size_t count) {
    if (failed_ || count == 0) return;
    const int64_t base = SampleAt(openedNs);
    SilenceTo(base + first * kVideoSoundRate / rate);
    std::vector<uint8_t> track;
    track.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int64_t end = base + (first + static_cast<int64_t>(i) + 1) * kVideoSoundRate / rate;
        for (int64_t at = soundSamples_ + static_cast<int64_t>(track.size()); at < end; ++at) track.push_back(data[i]);
    }
    failed_ = !encoder_->AddSound(track.data(), track.size());
    soundSamples_ += static_cast<int64_t>(track.size());
}

bool VideoCapture::Finish() {
    if (listenerId_) host_.RemoveAdvanceListener(listenerId_);
    listenerId_ = 0;
    if (audio_) audio_->OnSamples(nullptr);
    const int64_t endNs = host_.NowNs();
    FramesBefore(endNs, true);
    if (!failed_) {
        renderer_.Render(machine_.vga, machine_.bda, nextFrame_ - 1, pending_);
        Emit();
    }
    // The sound lasts as long as the last frame.
    if (encoder_->HasSound()) SilenceTo(SampleAt(vga_timing::FrameStartNs(nextFrame_)));
    bool done = !failed_ && encoder_->Finish(nextFrame_);
    if (failed_) encoder_->Close();
    if (progress_) progress_->End(nextFrame_, endNs);
    return done;
}

}  // namespace pc
