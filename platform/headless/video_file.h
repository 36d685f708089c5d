// The container of a video capture: FFmpeg's muxer for the file, the streams
// the tracks add, and the first error met, worded for pcrun's one line.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pc {

class VideoFile {
public:
    VideoFile() = default;
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The muxer for `path`; false (with error()) when FFmpeg has none.
    bool Create(const std::string& path, const char* muxer);
    // A stream for an opened encoder, its parameters copied.
    AVStream* AddStream(const AVCodecContext* codec);
    // Opens the file and writes the header, once every stream is added.
    bool Start(AVDictionary** options);
    // Writes a packet in the encoder's time base; takes it over.
    bool Write(AVPacket* packet, AVStream* stream, AVRational codecTimeBase);
    // Writes the index and closes the file.
    bool Finish();

    AVFormatContext* context() { return context_; }
    bool NeedsGlobalHeader() const;
    // Records a failure; the first one stays. Returns false.
    bool Fail(const std::string& what, int averror = 0);
    const std::string& error() const { return error_; }

private:
    AVFormatContext* context_ = nullptr;
    std::string path_;
    bool started_ = false;
    bool finished_ = false;
    std::string error_;
};

}  // namespace pc
