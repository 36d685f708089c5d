// Reading a video file back with Debian's ffprobe and ffmpeg: stream values,
// decoded pictures and sound, and a hash of every decoded frame.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell_quoted.h"

namespace testing_support {

// What `command` writes on its standard output; throws when it fails.
inline std::string CommandOutput(const std::string& command) {
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    if (status != 0) throw std::runtime_error("failed (is ffmpeg installed?): " + command);
    return out;
}

// ffprobe's value of `entry` ("codec_name", "nb_read_frames", ...) of stream
// `stream` ("v:0", "a:0") of `file`.
inline std::string StreamValue(const std::string& file, const std::string& stream, const std::string& entry) {
    std::string command = "ffprobe -v error -select_streams " + stream +
                          (entry == "nb_read_frames" ? " -count_frames" : "") + " -show_entries stream=" + entry +
                          " -of default=noprint_wrappers=1:nokey=1 " + ShellQuoted(file);
    std::string value = CommandOutput(command);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// The presentation times of the picture's frames, in the stream's time base.
inline std::vector<int64_t> FrameTimes(const std::string& file) {
    std::istringstream lines(CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " +
                                           ShellQuoted(file)));
    std::vector<int64_t> times;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) times.push_back(std::stoll(line));
    return times;
}

// A hash of each decoded picture (as RGB), in order.
inline std::vector<std::string> FrameHashes(const std::string& file) {
    std::istringstream lines(CommandOutput("ffmpeg -v error -i " + ShellQuoted(file) +
                                           " -map 0:v:0 -vsync passthrough -pix_fmt rgb24 -f framemd5 -"));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        hashes.push_back(line.substr(line.rfind(',') + 1));
    }
    return hashes;
}

// Decoded picture `number` as 0xRRGGBB words.
inline std::vector<uint32_t> DecodedFrame(const std::string& file, int64_t number) {
    std::string rgb = CommandOutput("ffmpeg -v error -i " + ShellQuoted(file) + " -map 0:v:0 -vf " +
                                    ShellQuoted("select=eq(n\\," + std::to_string(number) + ")") +
                                    " -vsync passthrough -frames:v 1 -pix_fmt rgb24 -f rawvideo -");
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back((uint32_t(uint8_t(rgb[i])) << 16) | (uint32_t(uint8_t(rgb[i + 1])) << 8) | uint8_t(rgb[i + 2]));
    return pixels;
}

// The whole decoded sound track as 8-bit unsigned mono samples.
inline std::vector<uint8_t> DecodedSound(const std::string& file) {
    std::string bytes = CommandOutput("ffmpeg -v error -i " + ShellQuoted(file) + " -map 0:a:0 -ac 1 -f u8 -");
    return {bytes.begin(), bytes.end()};
}

}  // namespace testing_support
