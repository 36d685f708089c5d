#include "video_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pc {

namespace {

constexpr VideoFormatInfo kFormats[] = {
    {".mkv", "matroska", "ffv1", "flac"},
    {".mp4", "mp4", "libx264", "aac"},
    {".gif", "gif", "gif", nullptr},
    {".apng", "apng", "apng", nullptr},
};

}  // namespace

const VideoFormatInfo& InfoOf(VideoFormat format) { return kFormats[static_cast<int>(format)]; }

std::optional<VideoFormat> VideoFormatForPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i)
        if (extension == kFormats[i].extension) return static_cast<VideoFormat>(i);
    return std::nullopt;
}

std::string VideoFormatUnavailable(VideoFormat format) {
    const VideoFormatInfo& info = InfoOf(format);
    if (!av_guess_format(info.muxer, nullptr, nullptr))
        return std::string(info.extension) + " needs FFmpeg's " + info.muxer + " muxer, which this build lacks";
    for (const char* encoder : {info.videoEncoder, info.audioEncoder})
        if (encoder && !avcodec_find_encoder_by_name(encoder))
            return std::string(info.extension) + " needs FFmpeg's " + encoder + " encoder, which this build lacks";
    return "";
}

std::string VideoExtensions() {
    std::string list;
    for (const VideoFormatInfo& info : kFormats) list += (list.empty() ? "" : " ") + std::string(info.extension);
    return list;
}

}  // namespace pc
