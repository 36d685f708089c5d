// The sound track of a video capture: the sound device's 8-bit unsigned mono
// samples, given on one timeline from the start of the run (silence where the
// device was closed), converted to what the file's audio encoder takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video_encoder.h"
#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace pc {

class SoundTrack {
public:
    // The timeline's rate, the one the release's module player asks for; the
    // lossless file keeps it, AAC gets kSharedRate.
    static constexpr int kRate = kVideoSoundRate;
    static constexpr int kSharedRate = 48000;

    SoundTrack() = default;
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    bool Open(VideoFile& file, const char* encoderName);
    // The next `count` samples of the timeline.
    bool Add(const uint8_t* samples, size_t count);
    // Codes what is left and drains the encoder.
    bool Finish();

private:
    bool Convert(const uint8_t* samples, size_t count);
    bool EncodeFrames(bool all);
    bool Send(AVFrame* frame);

    VideoFile* file_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    SwrContext* converter_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t nextPts_ = 0;
};

}  // namespace pc
