// The picture track of a video capture: every displayed frame of the run, at
// the VGA's own frame rate. What an unchanged frame costs depends on the
// format: the lossless file's frames stand alone, so a picture seen before
// (unchanged, a blink back, or a fade's step on its way out again) is that
// picture's packet again; H.264 codes
// it as a skip, and the formats for pages leave it out and show the one
// before longer. A GIF delay is whole hundredths and browsers slow
// anything under two down to ten, so a GIF shows the frame in force at every
// 20 ms instead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen_render.h"
#include "video_file.h"
#include "video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/murmur3.h>
#include <libswscale/swscale.h>
}

namespace pc {

class PictureTrack {
public:
    PictureTrack() = default;
    ~PictureTrack();
    PictureTrack(const PictureTrack&) = delete;
    PictureTrack& operator=(const PictureTrack&) = delete;

    // Adds the stream to `file`; false with file.error() set. `threads`: for
    // the lossless coder's slices (0: one a core); the bytes are the same
    // for any number.
    bool Open(VideoFile& file, VideoFormat format, int threads);
    // Displayed frame `number` of the run (0 at the start), on the canvas;
    // `unchanged`: the same picture as the frame before.
    bool Add(const Frame& canvas, int64_t number, bool unchanged);
    // The run showed frames 0 to count-1: ends the last one and drains the encoder.
    bool Finish(int64_t count);

    // Pictures the encoder was given so far (repeats excluded).
    int64_t picturesCoded() const { return framesEncoded_; }

private:
    bool Encode(const Frame& canvas, int64_t pts);
    bool Send(int64_t pts);
    bool Drain();
    bool AddLossless(const Frame& canvas, int64_t pts, bool unchanged);
    bool Repeat(const AVPacket* packet, int64_t pts);
    bool FillIndexed(const Frame& canvas);

    // The lossless file's pictures, known by a 128-bit digest of their
    // pixels (two pictures of a run sharing one: odds far below 1 in 10^20),
    // and their packets, kept up to kRecentBytes.
    struct Coded {
        std::array<uint8_t, 16> digest;
        AVPacket* packet = nullptr;
    };
    static constexpr int64_t kRecentBytes = 64 << 20;
    std::array<uint8_t, 16> Digest(const Frame& canvas);
    void Remember(const std::array<uint8_t, 16>& digest, AVPacket* packet);

    VideoFile* file_ = nullptr;
    VideoFormat format_ = VideoFormat::kMatroska;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* spare_ = nullptr;         // filled instead while the coder holds on to frame_
    AVPacket* packet_ = nullptr;
    std::vector<Coded> recent_;        // the latest shown first
    int64_t recentBytes_ = 0;
    AVMurMur3* hasher_ = nullptr;
    const AVPacket* lastShown_ = nullptr;
    AVPacket* lastPacket_ = nullptr;   // the last one the coder gave
    SwsContext* scaler_ = nullptr;
    Frame last_;                       // the last frame handed to the encoder
    int64_t lastPts_ = -1;
    int64_t framesSent_ = 0;
    int64_t packetsReceived_ = 0;
    int64_t framesEncoded_ = 0;
};

}  // namespace pc
