#include "video_sound_track.h"

#include <algorithm>
#include <vector>

namespace pc {

SoundTrack::~SoundTrack() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    if (fifo_) av_audio_fifo_free(fifo_);
    swr_free(&converter_);
    avcodec_free_context(&codec_);
}

bool SoundTrack::Open(VideoFile& file, const char* encoderName) {
    file_ = &file;
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder) return file.Fail(std::string("this FFmpeg has no ") + encoderName + " encoder");
    codec_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) return file.Fail("out of memory for the sound encoder");

    // FLAC keeps the samples as they are (8 bits in 16); AAC takes floats at a rate it knows.
    const bool lossless = encoder->id == AV_CODEC_ID_FLAC;
    codec_->sample_fmt = lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = lossless ? kRate : kSharedRate;
    codec_->time_base = {1, codec_->sample_rate};
    codec_->bit_rate = lossless ? 0 : 128'000;
    codec_->thread_count = 1;
    av_channel_layout_default(&codec_->ch_layout, 1);
    codec_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (file.NeedsGlobalHeader()) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(codec_, encoder, nullptr);
    if (result < 0) return file.Fail(std::string("cannot open the ") + encoderName + " encoder", result);
    stream_ = file.AddStream(codec_);
    if (!stream_) return false;

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    result = swr_alloc_set_opts2(&converter_, &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate, &mono,
                                 AV_SAMPLE_FMT_U8, kRate, 0, nullptr);
    if (result >= 0) result = swr_init(converter_);
    if (result < 0) return file.Fail("cannot convert the sound for the encoder", result);
    fifo_ = av_audio_fifo_alloc(codec_->sample_fmt, 1, std::max(codec_->frame_size, 4096));
    if (!fifo_) return file.Fail("out of memory for the sound");
    return true;
}

bool SoundTrack::Add(const uint8_t* samples, size_t count) { return count == 0 || Convert(samples, count); }

// `samples` nullptr: the converter's last samples.
bool SoundTrack::Convert(const uint8_t* samples, size_t count) {
    const int in = static_cast<int>(count);
    const int room = swr_get_out_samples(converter_, in);
    if (room < 0) return file_->Fail("cannot convert the sound", room);
    std::vector<uint8_t> converted(static_cast<size_t>(room) * av_get_bytes_per_sample(codec_->sample_fmt));
    uint8_t* out = converted.data();
    const uint8_t* input = samples;
    int made = swr_convert(converter_, &out, room, samples ? &input : nullptr, in);
    if (made < 0) return file_->Fail("cannot convert the sound", made);
    void* data = out;
    if (made > 0 && av_audio_fifo_write(fifo_, &data, made) < made) return file_->Fail("out of memory for the sound");
    return EncodeFrames(false);
}

bool SoundTrack::EncodeFrames(bool all) {
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 4096;
    while (av_audio_fifo_size(fifo_) >= frameSize || (all && av_audio_fifo_size(fifo_) > 0)) {
        av_frame_unref(frame_);
        frame_->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo_));
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        int result = av_frame_get_buffer(frame_, 0);
        if (result < 0) return file_->Fail("out of memory for the sound", result);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), frame_->nb_samples);
        frame_->pts = nextPts_;
        nextPts_ += frame_->nb_samples;
        if (!Send(frame_)) return false;
    }
    return true;
}

bool SoundTrack::Send(AVFrame* frame) {
    int result = avcodec_send_frame(codec_, frame);
    if (result < 0) return file_->Fail("cannot encode the sound", result);
    for (;;) {
        result = avcodec_receive_packet(codec_, packet_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return file_->Fail("cannot encode the sound", result);
        if (!file_->Write(packet_, stream_, codec_->time_base)) return false;
    }
}

bool SoundTrack::Finish() {
    if (!codec_) return false;
    // The resampler's last few samples, then the short last frame.
    return Convert(nullptr, 0) && EncodeFrames(true) && Send(nullptr);
}

}  // namespace pc
