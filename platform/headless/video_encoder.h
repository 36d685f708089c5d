// What a video capture hands its frames and sound to: the file, its picture
// track and its sound track behind one small interface, so that pcrun itself
// links no encoder. The encoders live in the capture module (pcrun-video.so,
// loaded only for --video) or, in the tests and benchmarks, in the process.
// Both sides are built together from this header: the module is no plug-in
// interface for others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "screen_render.h"
#include "video_format.h"

namespace pc {

// The rate of the sound track's timeline, the one the release's module
// player asks for.
inline constexpr int kVideoSoundRate = 10000;

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    // "" when this encoder can write `format`, else why not, in one line.
    virtual std::string Unavailable(VideoFormat format) const = 0;
    // Creates `path` with the format's tracks and writes its header; false
    // with error(). `threads`: for the lossless coder (0: one a core).
    virtual bool Open(const std::string& path, VideoFormat format, int threads) = 0;
    // Whether the format has a sound track.
    virtual bool HasSound() const = 0;
    // Displayed frame `number` of the run on the canvas; `unchanged`: the
    // same picture as the frame before.
    virtual bool AddPicture(const Frame& canvas, int64_t number, bool unchanged) = 0;
    // The next `count` samples of the sound timeline (8-bit unsigned mono).
    virtual bool AddSound(const uint8_t* samples, size_t count) = 0;
    // The run showed frames 0 to frames-1: drains the coders, writes the
    // index and closes the file.
    virtual bool Finish(int64_t frames) = 0;
    // After a failure: closes the file as it stands.
    virtual void Close() = 0;

    virtual const std::string& error() const = 0;
    virtual int64_t picturesCoded() const = 0;
};

// The capture module's one exported function: a new encoder, owned by the caller.
using MakeVideoEncoder = VideoEncoder* (*)();
inline constexpr char kVideoEncoderEntry[] = "pcrun_video_encoder";

}  // namespace pc
