// The headless host's sound device: while it is open it pulls, each time the
// clock moves on, exactly the samples that fall into the time that passed,
// and keeps them; pcrun writes them out as a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio_device.h"

namespace pc {

class HeadlessHost;

class HeadlessAudio final : public AudioDevice {
public:
    explicit HeadlessAudio(HeadlessHost& host);
    ~HeadlessAudio() override;
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;

    bool Open(int rate, AudioSource* source) override;
    void Close() override;

    bool IsOpen() const { return source_ != nullptr; }
    // The rate of the last Open; 0 before the first.
    int rate() const { return rate_; }
    // Everything the device was sent, from every Open to its Close, in order.
    const std::vector<uint8_t>& samples() const { return samples_; }
    // Also hands each piece to `sink` as it is pulled: the time of the Open
    // it belongs to, that Open's rate, the index of its first sample since
    // the Open, and the samples.
    using SampleSink = std::function<void(int64_t openedNs, int rate, int64_t first, const uint8_t*, size_t)>;
    void OnSamples(SampleSink sink) { sink_ = std::move(sink); }

private:
    void PullUntil(int64_t ns);

    HeadlessHost& host_;
    AudioSource* source_ = nullptr;
    int rate_ = 0;
    int64_t openedNs_ = 0;
    int64_t pulled_ = 0;   // samples pulled since the last Open
    std::vector<uint8_t> samples_;
    SampleSink sink_;
};

// 8-bit unsigned mono PCM as a RIFF WAVE file; false when it cannot be written.
bool WriteWav(const std::string& path, int rate, const std::vector<uint8_t>& samples);

}  // namespace pc
