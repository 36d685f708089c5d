// Shared pieces of the music tests: modules from Debian's tecnoballz-data
// (tunes that this project did not write), file helpers, level measures and
// a headless PC with a sound device.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "headless_audio.h"
#include "mod_format.h"
#include "test_pc.h"

namespace music_test {

inline const std::string kTecnoballzDir = "/usr/share/games/tecnoballz/musics/";
// Its second pass is, sample for sample, its first: the song ends on its last
// order position and nothing still sounds when it starts again.
inline const std::string kLoopingModule = kTecnoballzDir + "area4-game.mod";
inline constexpr int kRate = 10000;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + " (is tecnoballz-data installed?)");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Makes `path` `size` bytes long without writing them: the file is sparse.
inline void ExtendSparse(const std::filesystem::path& path, uint64_t size) {
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("cannot extend " + path.string());
}

// Another tracker's file header written over the module's title and first
// sample headers, the file padded so that the MOD check still passes.
inline std::vector<uint8_t> WithForeignHeader(std::vector<uint8_t> module, const std::vector<uint8_t>& header) {
    std::copy(header.begin(), header.end(), module.begin());
    pc::mod::Layout layout;
    pc::mod::CheckModule(module, &layout);
    if (module.size() < layout.requiredBytes) module.resize(layout.requiredBytes, 0);
    if (pc::mod::CheckModule(module) != pc::mod::Verdict::Ok) throw std::logic_error("the padded file is no module");
    return module;
}

inline std::vector<uint8_t> ImpulseTrackerHeader() { return {'I', 'M', 'P', 'M'}; }

// An extended module's header: four channels, one order, no patterns or
// instruments, speed 6, tempo 125, then its 256-entry order table.
inline std::vector<uint8_t> ExtendedModuleHeader() {
    std::vector<uint8_t> header(80 + 256, 0);
    std::memcpy(header.data(), "Extended Module: ", 17);
    std::memset(header.data() + 17, ' ', 20);
    header[37] = 0x1A;
    std::memcpy(header.data() + 38, "FastTracker v2.00   ", 20);
    auto word = [&](size_t at, uint16_t value) {
        header[at] = static_cast<uint8_t>(value);
        header[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    word(58, 0x0104);   // version
    word(60, 276);      // header size from here on
    word(64, 1);        // song length
    word(68, 4);        // channels
    word(74, 1);        // linear frequencies
    word(76, 6);
    word(78, 125);
    return header;
}

inline constexpr uint64_t kFourGiB = uint64_t{1} << 32;

inline void MakeReadOnly(const std::filesystem::path& path) { ::chmod(path.c_str(), 0444); }

// Root-mean-square distance from the 8-bit silence level over [begin, end).
inline double Level(const std::vector<uint8_t>& samples, size_t begin, size_t end) {
    if (end > samples.size() || begin >= end) throw std::out_of_range("level window outside the capture");
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        double x = static_cast<double>(samples[i]) - 128.0;
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline bool AllSilent(const std::vector<uint8_t>& samples, size_t begin, size_t end) {
    for (size_t i = begin; i < end && i < samples.size(); ++i)
        if (samples[i] != 0x80) return false;
    return true;
}

// A model PC whose host has a sound device, working in a fresh directory.
struct SoundPc : testing_support::TestPc {
    pc::HeadlessAudio audio{host};
    std::filesystem::path dir;

    explicit SoundPc(const std::filesystem::path& directory, bool withDevice = true) : dir(directory) {
        if (withDevice) host.SetAudio(&audio);
        machine.files.SetDirectory(directory);
    }

    // Lets `ms` of virtual time pass, as the loader's picture phase would.
    void Wait(int64_t ms) { host.WaitUntil(host.NowNs() + ms * 1'000'000, nullptr); }
};

}  // namespace music_test
