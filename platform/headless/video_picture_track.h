// The picture track of a video capture: every displayed frame of the run, at
// the VGA's own frame rate. What an unchanged frame costs depends on the
// format: the lossless file's frames stand alone, so a frame seen a moment
// ago (unchanged, or a blink back) is that frame's packet again; H.264 codes
// it as a skip, and the formats for pages leave it out and show the one
// before longer. A GIF delay is whole hundredths and browsers slow
// anything under two down to ten, so a GIF shows the frame in force at every
// 20 ms instead.
#pragma once

#include <cstdint>
#include <vector>

#include "screen_render.h"
#include "video_file.h"
#include "video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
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

private:
    bool Encode(const Frame& canvas, int64_t pts);
    bool Send(int64_t pts);
    bool Drain();
    bool AddLossless(const Frame& canvas, int64_t pts, bool unchanged);
    bool Repeat(const AVPacket* packet, int64_t pts);
    bool FillIndexed(const Frame& canvas);

    // The lossless file's last few distinct pictures and their packets.
    struct Coded {
        Frame canvas;
        AVPacket* packet = nullptr;
    };
    static constexpr size_t kRecentPictures = 4;

    VideoFile* file_ = nullptr;
    VideoFormat format_ = VideoFormat::kMatroska;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<Coded> recent_;        // the latest first
    const AVPacket* lastShown_ = nullptr;
    AVPacket* lastPacket_ = nullptr;   // the last one the coder gave
    SwsContext* scaler_ = nullptr;
    Frame last_;                       // the last frame handed to the encoder
    int64_t lastPts_ = -1;
    int64_t framesSent_ = 0;
    int64_t packetsReceived_ = 0;
};

}  // namespace pc
