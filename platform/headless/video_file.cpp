#include "video_file.h"

namespace pc {

VideoFile::~VideoFile() {
    if (!context_) return;
    if (started_ && !finished_) av_write_trailer(context_);
    if (context_->pb) avio_closep(&context_->pb);
    avformat_free_context(context_);
}

bool VideoFile::Fail(const std::string& what, int averror) {
    if (error_.empty()) {
        error_ = what;
        if (averror < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(averror, text, sizeof text);
            error_ += std::string(" (") + text + ")";
        }
    }
    return false;
}

bool VideoFile::Create(const std::string& path, const char* muxer) {
    path_ = path;
    int result = avformat_alloc_output_context2(&context_, nullptr, muxer, path.c_str());
    if (result < 0 || !context_) return Fail(std::string("no ") + muxer + " muxer", result);
    // No random ids and no version strings: the same run makes the same bytes.
    context_->flags |= AVFMT_FLAG_BITEXACT;
    return true;
}

bool VideoFile::NeedsGlobalHeader() const { return context_->oformat->flags & AVFMT_GLOBALHEADER; }

AVStream* VideoFile::AddStream(const AVCodecContext* codec) {
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (!stream) {
        Fail("out of memory for a stream");
        return nullptr;
    }
    int result = avcodec_parameters_from_context(stream->codecpar, codec);
    if (result < 0) {
        Fail("cannot set up a stream", result);
        return nullptr;
    }
    stream->time_base = codec->time_base;
    return stream;
}

bool VideoFile::Start(AVDictionary** options) {
    int result = avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return Fail("cannot write " + path_, result);
    result = avformat_write_header(context_, options);
    if (result < 0) return Fail("cannot write the header of " + path_, result);
    started_ = true;
    return true;
}

bool VideoFile::Write(AVPacket* packet, AVStream* stream, AVRational codecTimeBase) {
    av_packet_rescale_ts(packet, codecTimeBase, stream->time_base);
    packet->stream_index = stream->index;
    int result = av_interleaved_write_frame(context_, packet);
    if (result < 0) return Fail("cannot write " + path_, result);
    return true;
}

bool VideoFile::Finish() {
    if (!started_ || finished_) return error_.empty();
    finished_ = true;
    int result = av_write_trailer(context_);
    if (result < 0) Fail("cannot write " + path_, result);
    result = avio_closep(&context_->pb);
    if (result < 0) Fail("cannot write " + path_, result);
    return error_.empty();
}

}  // namespace pc
