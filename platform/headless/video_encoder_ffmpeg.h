// The video encoder on FFmpeg's libraries: the container and its tracks.
#pragma once

#include <memory>

#include "video_encoder.h"

namespace pc {

std::unique_ptr<VideoEncoder> NewFfmpegVideoEncoder();

}  // namespace pc
