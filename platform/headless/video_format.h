// The video files pcrun writes, told apart by the file's extension, and the
// FFmpeg muxer and encoders each one needs.
#pragma once

#include <optional>
#include <string>

namespace pc {

enum class VideoFormat {
    kMatroska,   // .mkv: FFV1 and FLAC, every pixel and sample exact
    kMp4,        // .mp4: H.264 and AAC, for sharing
    kGif,        // .gif: no sound, for pages
    kApng,       // .apng: no sound, for pages
};

struct VideoFormatInfo {
    const char* extension;
    const char* muxer;
    const char* videoEncoder;
    const char* audioEncoder;   // nullptr: no sound track
};

const VideoFormatInfo& InfoOf(VideoFormat format);

// The format named by the path's extension (case-insensitive); nullopt for any other.
std::optional<VideoFormat> VideoFormatForPath(const std::string& path);


// ".mkv .mp4 .gif .apng"
std::string VideoExtensions();

}  // namespace pc
