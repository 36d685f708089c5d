#include "video_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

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

std::string VideoExtensions() {
    std::string list;
    for (const VideoFormatInfo& info : kFormats) list += (list.empty() ? "" : " ") + std::string(info.extension);
    return list;
}

}  // namespace pc
