#include "headless_audio.h"

#include <algorithm>
#include <fstream>

#include "headless_host.h"

namespace pc {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The number of whole sample periods in `ns`, without overflow for long runs.
int64_t SamplesIn(int64_t ns, int rate) {
    return ns / kNsPerSecond * rate + ns % kNsPerSecond * rate / kNsPerSecond;
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

HeadlessAudio::HeadlessAudio(HeadlessHost& host) : host_(host) {
    host_.OnAdvance([this](int64_t, int64_t now) { PullUntil(now); });
}

HeadlessAudio::~HeadlessAudio() { host_.OnAdvance(nullptr); }

bool HeadlessAudio::Open(int rate, AudioSource* source) {
    if (source_ || !source || rate <= 0) return false;
    source_ = source;
    rate_ = rate;
    openedNs_ = host_.NowNs();
    pulled_ = 0;
    return true;
}

void HeadlessAudio::Close() {
    if (!source_) return;
    PullUntil(host_.NowNs());
    source_ = nullptr;
}

void HeadlessAudio::PullUntil(int64_t ns) {
    if (!source_ || ns <= openedNs_) return;
    int64_t due = SamplesIn(ns - openedNs_, rate_);
    // In pieces, as a card's DMA buffer would be refilled, so that a long
    // wait does not ask the mixer for minutes at once.
    constexpr int64_t kPiece = 4096;
    while (pulled_ < due) {
        size_t count = static_cast<size_t>(std::min(kPiece, due - pulled_));
        size_t at = samples_.size();
        samples_.resize(at + count);
        source_->Render(samples_.data() + at, count);
        if (sink_) sink_(openedNs_, rate_, pulled_, samples_.data() + at, count);
        pulled_ += static_cast<int64_t>(count);
    }
}

bool WriteWav(const std::string& path, int rate, const std::vector<uint8_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size());
    const bool pad = dataBytes % 2 != 0;   // RIFF chunks are word-aligned
    std::string header;
    header += "RIFF";
    PutLittleEndian(header, 36 + dataBytes + (pad ? 1 : 0), 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);   // PCM
    PutLittleEndian(header, 1, 2);   // mono
    PutLittleEndian(header, static_cast<uint32_t>(rate), 4);
    PutLittleEndian(header, static_cast<uint32_t>(rate), 4);   // bytes a second
    PutLittleEndian(header, 1, 2);   // bytes a frame
    PutLittleEndian(header, 8, 2);   // bits a sample
    header += "data";
    PutLittleEndian(header, dataBytes, 4);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    if (pad) out.put('\0');
    out.close();
    return !out.fail();
}

}  // namespace pc
