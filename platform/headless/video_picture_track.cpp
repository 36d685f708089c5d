#include "video_picture_track.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "video_canvas.h"
#include "vga_timing.h"
#include "video_yuv.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace pc {

namespace {

// One frame of the VGA: 359,200 dots of a 25.175 MHz clock.
constexpr AVRational kFramePeriod{static_cast<int>(vga_timing::kDotsPerFrame),
                                  static_cast<int>(vga_timing::kDotClockHz)};
constexpr AVRational kGifTimeBase{1, 100};
constexpr int64_t kGifTickNs = 20'000'000;
// The renderer's 0x00RRGGBB words, as bytes in memory.
constexpr AVPixelFormat kCanvasFormat = AV_PIX_FMT_0RGB32;

AVPixelFormat EncoderFormat(VideoFormat format) {
    switch (format) {
    case VideoFormat::kMatroska: return kCanvasFormat;
    case VideoFormat::kMp4: return AV_PIX_FMT_YUV420P;
    case VideoFormat::kGif: return AV_PIX_FMT_PAL8;
    case VideoFormat::kApng: return AV_PIX_FMT_RGB24;
    }
    return kCanvasFormat;
}

}  // namespace

PictureTrack::~PictureTrack() {
    sws_freeContext(scaler_);
    for (Coded& coded : recent_) av_packet_free(&coded.packet);
    av_packet_free(&lastPacket_);
    av_packet_free(&packet_);
    av_frame_free(&spare_);
    av_frame_free(&frame_);
    av_freep(&hasher_);
    avcodec_free_context(&codec_);
}

bool PictureTrack::Open(VideoFile& file, VideoFormat format, int threads) {
    file_ = &file;
    format_ = format;
    const char* name = InfoOf(format).videoEncoder;
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    if (!encoder) return file.Fail(std::string("this FFmpeg has no ") + name + " encoder");
    codec_ = avcodec_alloc_context3(encoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    spare_ = av_frame_alloc();
    lastPacket_ = av_packet_alloc();
    hasher_ = av_murmur3_alloc();
    if (!codec_ || !packet_ || !frame_ || !spare_ || !lastPacket_ || !hasher_)
        return file.Fail("out of memory for the encoder");

    codec_->width = kCanvasWidth;
    codec_->height = kCanvasHeight;
    codec_->sample_aspect_ratio = {kCanvasAspectNum, kCanvasAspectDen};
    codec_->pix_fmt = EncoderFormat(format);
    codec_->time_base = format == VideoFormat::kGif ? kGifTimeBase : kFramePeriod;
    codec_->framerate = av_inv_q(kFramePeriod);
    codec_->thread_count = 1;
    codec_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (file.NeedsGlobalHeader()) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (format == VideoFormat::kMatroska) {
        codec_->gop_size = 1;   // every frame stands alone, so a repeat is its packet again
        codec_->thread_count = threads;
        codec_->thread_type = FF_THREAD_SLICE;
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "16", 0);
    } else if (format == VideoFormat::kMp4) {
        codec_->colorspace = AVCOL_SPC_SMPTE170M;
        codec_->color_range = AVCOL_RANGE_MPEG;
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "16", 0);
        // The screen moves little: the quickest motion search costs
        // about a fifth more bytes at this quality, for a quarter less time.
        av_dict_set(&options, "x264-params", "me=dia:subme=1", 0);
    }
    int result = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (result < 0) return file.Fail(std::string("cannot open the ") + name + " encoder", result);

    stream_ = file.AddStream(codec_);
    if (!stream_) return false;
    stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
    stream_->avg_frame_rate = codec_->framerate;

    for (AVFrame* frame : {frame_, spare_}) {
        frame->format = codec_->pix_fmt;
        frame->width = kCanvasWidth;
        frame->height = kCanvasHeight;
        frame->sample_aspect_ratio = codec_->sample_aspect_ratio;
        if (av_frame_get_buffer(frame, 0) < 0) return file.Fail("out of memory for a frame");
    }
    if (codec_->pix_fmt == AV_PIX_FMT_RGB24) {
        scaler_ = sws_getContext(kCanvasWidth, kCanvasHeight, kCanvasFormat, kCanvasWidth, kCanvasHeight,
                                 codec_->pix_fmt, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!scaler_) return file.Fail("cannot convert the picture for the encoder");
    }
    return true;
}

bool PictureTrack::Add(const Frame& canvas, int64_t number, bool unchanged) {
    switch (format_) {
    case VideoFormat::kMatroska: return AddLossless(canvas, number, unchanged);
    case VideoFormat::kMp4:
        // The converted picture in frame_ is still this one.
        if (unchanged && framesSent_ > 0) return Send(number);
        return Encode(canvas, number);
    case VideoFormat::kGif:
    case VideoFormat::kApng: break;
    }
    int64_t pts = number;
    if (format_ == VideoFormat::kGif) {
        int64_t start = vga_timing::FrameStartNs(number), end = vga_timing::FrameStartNs(number + 1);
        int64_t tick = (start + kGifTickNs - 1) / kGifTickNs;
        if (tick * kGifTickNs >= end) return true;   // no tick falls in this frame
        pts = tick * kGifTickNs / 10'000'000;
    }
    // Compared with the last one sent: a GIF may have left frames out between.
    if (lastPts_ >= 0 && canvas.pixels == last_.pixels) return true;
    last_ = canvas;
    lastPts_ = pts;
    return Encode(canvas, pts);
}

std::array<uint8_t, 16> PictureTrack::Digest(const Frame& canvas) {
    std::array<uint8_t, 16> digest{};
    av_murmur3_init(hasher_);
    av_murmur3_update(hasher_, reinterpret_cast<const uint8_t*>(canvas.pixels.data()),
                      canvas.pixels.size() * sizeof(uint32_t));
    av_murmur3_final(hasher_, digest.data());
    return digest;
}

bool PictureTrack::AddLossless(const Frame& canvas, int64_t pts, bool unchanged) {
    if (unchanged && lastShown_) return Repeat(lastShown_, pts);
    const std::array<uint8_t, 16> digest = Digest(canvas);
    for (auto coded = recent_.begin(); coded != recent_.end(); ++coded) {
        if (coded->digest != digest) continue;
        // The latest shown first: a picture coming back stays in reach.
        std::rotate(recent_.begin(), coded, coded + 1);
        return Repeat(lastShown_ = recent_.front().packet, pts);
    }
    const int64_t packetsBefore = packetsReceived_;
    if (!Encode(canvas, pts)) return false;
    if (packetsReceived_ != packetsBefore + 1) {   // a coder that keeps frames back: no repeats
        lastShown_ = nullptr;
        return true;
    }
    AVPacket* packet = av_packet_clone(lastPacket_);
    if (!packet) return file_->Fail("out of memory for a packet");
    Remember(digest, packet);
    lastShown_ = packet;
    return true;
}

void PictureTrack::Remember(const std::array<uint8_t, 16>& digest, AVPacket* packet) {
    recent_.insert(recent_.begin(), Coded{digest, packet});
    recentBytes_ += packet->size;
    // The newest always stays: it is the one repeated while the screen holds still.
    while (recentBytes_ > kRecentBytes && recent_.size() > 1) {
        recentBytes_ -= recent_.back().packet->size;
        av_packet_free(&recent_.back().packet);
        recent_.pop_back();
    }
}

bool PictureTrack::Repeat(const AVPacket* packet, int64_t pts) {
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) return file_->Fail("out of memory for a packet");
    copy->pts = copy->dts = pts;
    copy->duration = 1;
    bool written = file_->Write(copy, stream_, codec_->time_base);
    av_packet_free(&copy);
    return written;
}

bool PictureTrack::FillIndexed(const Frame& canvas) {
    // The renderer's frames hold at most 256 colours (16 in text mode), so
    // each GIF frame gets an exact palette of its own.
    auto* palette = reinterpret_cast<uint32_t*>(frame_->data[1]);
    std::unordered_map<uint32_t, uint8_t> index;
    uint32_t lastColour = ~0u;
    uint8_t lastIndex = 0;
    for (int y = 0; y < canvas.height; ++y) {
        uint8_t* row = frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0];
        for (int x = 0; x < canvas.width; ++x) {
            uint32_t colour = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
            if (colour != lastColour) {
                auto [at, added] = index.try_emplace(colour, static_cast<uint8_t>(index.size()));
                if (added && index.size() > 256) return file_->Fail("a frame has more than 256 colours");
                if (added) palette[at->second] = 0xFF000000u | colour;
                lastColour = colour;
                lastIndex = at->second;
            }
            row[x] = lastIndex;
        }
    }
    for (size_t i = index.size(); i < 256; ++i) palette[i] = 0xFF000000u;
    return true;
}

bool PictureTrack::Encode(const Frame& canvas, int64_t pts) {
    // A coder may keep the last frame it was given; filling the other one
    // saves copying a picture about to be overwritten.
    if (!av_frame_is_writable(frame_)) std::swap(frame_, spare_);
    int result = av_frame_make_writable(frame_);
    if (result < 0) return file_->Fail("out of memory for a frame", result);
    const auto* pixels = reinterpret_cast<const uint8_t*>(canvas.pixels.data());
    const int stride = canvas.width * 4;
    if (codec_->pix_fmt == AV_PIX_FMT_YUV420P) {
        CanvasToYuv420(canvas.pixels.data(), canvas.width, canvas.height,
                       {frame_->data[0], frame_->linesize[0], frame_->data[1], frame_->linesize[1], frame_->data[2],
                        frame_->linesize[2]});
    } else if (scaler_) {
        sws_scale(scaler_, &pixels, &stride, 0, canvas.height, frame_->data, frame_->linesize);
    } else if (codec_->pix_fmt == AV_PIX_FMT_PAL8) {
        if (!FillIndexed(canvas)) return false;
    } else {
        for (int y = 0; y < canvas.height; ++y)
            std::memcpy(frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0], pixels + y * stride,
                        static_cast<size_t>(stride));
    }
    ++framesEncoded_;
    return Send(pts);
}

bool PictureTrack::Send(int64_t pts) {
    frame_->pts = pts;
    int result = avcodec_send_frame(codec_, frame_);
    if (result < 0) return file_->Fail("cannot encode a frame", result);
    ++framesSent_;
    return Drain();
}

bool PictureTrack::Drain() {
    for (;;) {
        int result = avcodec_receive_packet(codec_, packet_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return file_->Fail("cannot encode a frame", result);
        ++packetsReceived_;
        if (InfoOf(format_).audioEncoder && packet_->duration == 0) packet_->duration = 1;
        if (format_ == VideoFormat::kMatroska) {
            av_packet_unref(lastPacket_);
            if (av_packet_ref(lastPacket_, packet_) < 0) return file_->Fail("out of memory for a packet");
        }
        if (!file_->Write(packet_, stream_, codec_->time_base)) return false;
    }
}

bool PictureTrack::Finish(int64_t count) {
    if (!codec_) return false;
    // The formats for pages hold the last picture until the run's end.
    AVFormatContext* context = file_->context();
    if (format_ == VideoFormat::kGif && lastPts_ >= 0) {
        int64_t endCs = vga_timing::FrameStartNs(count) / 10'000'000;
        av_opt_set_int(context->priv_data, "final_delay", std::max<int64_t>(2, endCs - lastPts_), 0);
    } else if (format_ == VideoFormat::kApng && lastPts_ >= 0) {
        AVRational held = av_mul_q(kFramePeriod, AVRational{static_cast<int>(count - lastPts_), 1});
        av_opt_set_q(context->priv_data, "final_delay", held, 0);
    }
    int result = avcodec_send_frame(codec_, nullptr);
    if (result < 0) return file_->Fail("cannot finish the picture", result);
    return Drain();
}

}  // namespace pc
