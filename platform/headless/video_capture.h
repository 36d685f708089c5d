// A whole run as a video: every frame the VGA displays, each the picture a
// snapshot gives at its start (the last one: at the run's end), and the sound device's samples in step, all
// from the headless host's clock, so that the same run always makes the
// same file. The encoding is the encoder's, which this side only feeds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "headless_audio.h"
#include "headless_host.h"
#include "machine.h"
#include "screen_render.h"
#include "video_encoder.h"
#include "video_format.h"
#include "video_progress.h"

namespace pc {

class VideoCapture {
public:
    // `audio` nullptr: the sound track (where the format has one) is silent.
    // `progress` nullptr: no progress line.
    VideoCapture(HeadlessHost& host, Machine& machine, HeadlessAudio* audio, std::FILE* progress,
                 std::unique_ptr<VideoEncoder> encoder);
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // Creates `path` and starts following the clock; false with error().
    // `threads`: for the lossless coder (0: one a core).
    bool Open(const std::string& path, VideoFormat format, int threads = 0);
    // After the run: the frames up to the one shown at its end, the sound
    // to the end of that frame, and the file's index.
    bool Finish();

    const std::string& error() const { return encoder_->error(); }
    // Frames given to the picture track so far.
    int64_t frames() const { return nextFrame_; }
    // Of those, the pictures the encoder coded (the rest were repeats).
    int64_t picturesCoded() const { return encoder_->picturesCoded(); }

private:
    void Advance(int64_t now);
    void FramesBefore(int64_t ns, bool including);
    void Emit();
    void Samples(int64_t openedNs, int rate, int64_t first, const uint8_t* data, size_t count);
    void SilenceTo(int64_t sample);

    HeadlessHost& host_;
    Machine& machine_;
    HeadlessAudio* audio_;
    std::FILE* progressStream_;
    std::unique_ptr<VideoEncoder> encoder_;
    std::unique_ptr<ProgressLine> progress_;
    int listenerId_ = 0;
    bool failed_ = false;
    int64_t nextFrame_ = 0;
    int64_t soundSamples_ = 0;   // on the sound track's timeline so far
    ScreenRenderer renderer_;   // every frame in turn: a fade redraws no cell
    Frame pending_;   // the latest frame begun, not yet handed on
    Frame shown_;     // the one handed on before it
    Frame canvas_;
};

}  // namespace pc
