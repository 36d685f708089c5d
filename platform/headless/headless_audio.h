// The headless host's sound device: while it is open it pulls, each time the
// clock moves on, exactly the samples that fall into the time that passed,
// and keeps them, or hands them on to a sink as they come (pcrun streams
// them into a WAV file).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio_device.h"

namespace pc {

class HeadlessHost;

// Where a capture's samples go as they are made.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void Take(const uint8_t* samples, size_t count) = 0;
};

class HeadlessAudio final : public AudioDevice {
public:
    // Without a sink the samples are kept, for samples(); with one they go
    // to it in pieces and nothing grows.
    explicit HeadlessAudio(HeadlessHost& host, SampleSink* sink = nullptr);
    ~HeadlessAudio() override;
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;

    bool Open(int rate, AudioSource* source) override;
    void Close() override;

    bool IsOpen() const { return source_ != nullptr; }
    // The rate of the last Open; 0 before the first.
    int rate() const { return rate_; }
    // Everything the device was sent, from every Open to its Close, in
    // order; empty with a sink.
    const std::vector<uint8_t>& samples() const { return samples_; }

    // The most samples asked of the source at once.
    static constexpr size_t kPiece = 4096;

private:
    void PullUntil(int64_t ns);

    HeadlessHost& host_;
    SampleSink* sink_;
    std::array<uint8_t, kPiece> piece_{};
    AudioSource* source_ = nullptr;
    int rate_ = 0;
    int64_t openedNs_ = 0;
    int64_t pulled_ = 0;   // samples pulled since the last Open
    std::vector<uint8_t> samples_;
};

}  // namespace pc
