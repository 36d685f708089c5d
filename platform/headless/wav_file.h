// A capture's WAV file (8-bit unsigned mono PCM), written as the samples
// come: the header first, its rate and sizes filled in at the end, so that a
// run of any length keeps no more than one piece of sound in memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "headless_audio.h"

namespace pc {

class WavFile final : public SampleSink {
public:
    // The most sample bytes whose sizes a RIFF file can give in its 32 bits:
    // the RIFF size counts 36 header bytes and the data (even, so no pad
    // byte), and must stay at or below FFFFFFFFh. About 119 hours at 10,000 Hz.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFDA;

    // Creates (or empties) the file and writes the header; see ok().
    explicit WavFile(std::string path, uint64_t maxDataBytes = kMaxDataBytes);

    // The name messages give the file (when it is written under another
    // one until it is whole).
    void ShowAs(std::string name) { shownAs_ = std::move(name); }

    // True while the file is open and every write to it has succeeded.
    bool ok() const { return ok_; }
    uint64_t dataBytes() const { return dataBytes_; }

    // Appends samples. Past maxDataBytes the rest is left out, with one
    // message on standard error: the file stays one that every reader opens.
    void Take(const uint8_t* samples, size_t count) override;

    // Pads the data to an even length, writes the rate and the sizes into the
    // header and closes the file; false when any write failed.
    bool Finish(int rate);

private:
    std::string path_;
    std::string shownAs_;
    uint64_t maxDataBytes_;
    std::ofstream out_;
    uint64_t dataBytes_ = 0;
    bool ok_ = false;
    bool full_ = false;
};

}  // namespace pc
