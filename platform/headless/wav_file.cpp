#include "wav_file.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

constexpr std::streamoff kRiffSizeAt = 4;
constexpr std::streamoff kRateAt = 24;
constexpr std::streamoff kDataSizeAt = 40;
constexpr uint32_t kHeaderBytesInRiffSize = 36;

static_assert(kHeaderBytesInRiffSize + WavFile::kMaxDataBytes <= 0xFFFFFFFFu);
static_assert(WavFile::kMaxDataBytes % 2 == 0, "no pad byte beyond the largest size");

std::string LittleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// Rate and sizes are filled in by Finish.
std::string Header() {
    std::string header = "RIFF" + LittleEndian(0, 4) + "WAVEfmt ";
    header += LittleEndian(16, 4);
    header += LittleEndian(1, 2);   // PCM
    header += LittleEndian(1, 2);   // mono
    header += LittleEndian(0, 4);   // samples a second
    header += LittleEndian(0, 4);   // bytes a second
    header += LittleEndian(1, 2);   // bytes a frame
    header += LittleEndian(8, 2);   // bits a sample
    header += "data" + LittleEndian(0, 4);
    return header;
}

}  // namespace

WavFile::WavFile(std::string path, uint64_t maxDataBytes)
    : path_(std::move(path)), maxDataBytes_(std::min(maxDataBytes, kMaxDataBytes)) {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    const std::string header = Header();
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    ok_ = static_cast<bool>(out_);
}

void WavFile::Take(const uint8_t* samples, size_t count) {
    if (!ok_ || full_) return;
    const uint64_t room = maxDataBytes_ - dataBytes_;
    const size_t kept = static_cast<size_t>(std::min<uint64_t>(count, room));
    out_.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(kept));
    dataBytes_ += kept;
    ok_ = static_cast<bool>(out_);
    if (kept < count) {
        full_ = true;
        std::fprintf(stderr,
                     "pcrun: %s is full at %llu bytes, the most a WAV file can hold; "
                     "the rest of the sound is not recorded\n",
                     (shownAs_.empty() ? path_ : shownAs_).c_str(), static_cast<unsigned long long>(dataBytes_));
    }
}

bool WavFile::Finish(int rate) {
    if (!out_.is_open()) return false;
    const bool pad = dataBytes_ % 2 != 0;   // RIFF chunks are word-aligned
    if (pad) out_.put('\0');
    const auto dataSize = static_cast<uint32_t>(dataBytes_);
    const std::string riffSize = LittleEndian(kHeaderBytesInRiffSize + dataSize + (pad ? 1 : 0), 4);
    const std::string rateField = LittleEndian(static_cast<uint32_t>(rate), 4);
    const std::string rates = rateField + rateField;   // samples and bytes a second
    const std::string dataSizeField = LittleEndian(dataSize, 4);
    out_.seekp(kRiffSizeAt).write(riffSize.data(), 4);
    out_.seekp(kRateAt).write(rates.data(), 8);
    out_.seekp(kDataSizeAt).write(dataSizeField.data(), 4);
    out_.close();
    ok_ = ok_ && !out_.fail();
    return ok_;
}

}  // namespace pc
