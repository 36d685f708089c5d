// Finds and loads the capture module (pcrun-video.so) when a run asks for a
// video: from the installed private library directory beside pcrun's bin
// directory, else from pcrun's own directory (the build tree).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "video_encoder.h"

namespace pc {

// Where an encoder comes from; nullptr with `why` set (one line) when there is none.
using VideoEncoderSource = std::function<std::unique_ptr<VideoEncoder>(std::string& why)>;

std::unique_ptr<VideoEncoder> LoadVideoModule(std::string& why);

}  // namespace pc
