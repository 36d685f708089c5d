#include "video_encoder_ffmpeg.h"

#include "video_file.h"
#include "video_picture_track.h"
#include "video_sound_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace pc {

namespace {

class FfmpegVideoEncoder final : public VideoEncoder {
public:
    std::string Unavailable(VideoFormat format) const override {
        const VideoFormatInfo& info = InfoOf(format);
        if (!av_guess_format(info.muxer, nullptr, nullptr))
            return std::string(info.extension) + " needs FFmpeg's " + info.muxer + " muxer, which this build lacks";
        for (const char* encoder : {info.videoEncoder, info.audioEncoder})
            if (encoder && !avcodec_find_encoder_by_name(encoder))
                return std::string(info.extension) + " needs FFmpeg's " + encoder + " encoder, which this build lacks";
        return "";
    }

    bool Open(const std::string& path, VideoFormat format, int threads) override {
        // pcrun words the failures itself, in one line.
        av_log_set_level(AV_LOG_QUIET);
        const VideoFormatInfo& info = InfoOf(format);
        if (!file_.Create(path, info.muxer) || !picture_.Open(file_, format, threads)) return false;
        if (info.audioEncoder) {
            sound_ = std::make_unique<SoundTrack>();
            if (!sound_->Open(file_, info.audioEncoder)) return false;
        }
        AVDictionary* options = nullptr;
        if (format == VideoFormat::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
        if (format == VideoFormat::kApng) av_dict_set(&options, "plays", "0", 0);   // loop, as a GIF does
        bool started = file_.Start(&options);
        av_dict_free(&options);
        return started;
    }

    bool HasSound() const override { return sound_ != nullptr; }
    bool AddPicture(const Frame& canvas, int64_t number, bool unchanged) override {
        return picture_.Add(canvas, number, unchanged);
    }
    bool AddSound(const uint8_t* samples, size_t count) override { return sound_ && sound_->Add(samples, count); }

    bool Finish(int64_t frames) override {
        bool done = picture_.Finish(frames) && (!sound_ || sound_->Finish());
        done = file_.Finish() && done;
        return done && file_.error().empty();
    }

    void Close() override { file_.Finish(); }

    const std::string& error() const override { return file_.error(); }
    int64_t picturesCoded() const override { return picture_.picturesCoded(); }

private:
    // The tracks write into the file: they go first.
    VideoFile file_;
    PictureTrack picture_;
    std::unique_ptr<SoundTrack> sound_;
};

}  // namespace

std::unique_ptr<VideoEncoder> NewFfmpegVideoEncoder() { return std::make_unique<FfmpegVideoEncoder>(); }

}  // namespace pc
