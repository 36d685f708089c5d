// The capture module's entry: pcrun loads this shared object for --video
// only, so that every other run starts without FFmpeg's libraries.
#include "video_encoder_ffmpeg.h"

extern "C" __attribute__((visibility("default"))) pc::VideoEncoder* pcrun_video_encoder() {
    return pc::NewFfmpegVideoEncoder().release();
}
