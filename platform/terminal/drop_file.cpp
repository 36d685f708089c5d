#include "drop_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace pc {

namespace {

// Lines 6, 9 and 10 of DOOR32.SYS; lines 10, 19, 20 and 39 of DOOR.SYS.
constexpr size_t kDoor32Lines = 11, kDoor32Name = 5, kDoor32Minutes = 8, kDoor32Emulation = 9;
constexpr size_t kDoorSysLines = 20, kDoorSysName = 9, kDoorSysMinutes = 18, kDoorSysGraphics = 19,
                 kDoorSysAnsiInNg = 38;
constexpr int64_t kMostMinutes = 100'000'000;   // beyond any board's limit, and far from overflow

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The board's text is kept to printable ASCII: it goes into a log line, where
// a control byte could act on the terminal that shows it.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : Trimmed(text))
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    return out;
}

std::optional<int64_t> Number(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    int64_t value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc{} || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::optional<DoorCall> ParseDropFile(const std::string& text, bool door32, std::string& error) {
    const std::vector<std::string> lines = Lines(text);
    DoorCall call;
    std::optional<int64_t> minutes;
    if (door32) {
        if (lines.size() < kDoor32Lines) {
            error = "a DOOR32.SYS has 11 lines, this one " + std::to_string(lines.size());
            return std::nullopt;
        }
        const std::optional<int64_t> emulation = Number(lines[kDoor32Emulation]);
        if (!emulation || *emulation < 0 || *emulation > 4) {
            error = "line 10 (emulation) is not 0 to 4: " + Printable(lines[kDoor32Emulation]);
            return std::nullopt;
        }
        call.ansi = *emulation != 0;   // ANSI, Avatar, RIP and Maximus graphics all take ANSI
        call.callerName = Printable(lines[kDoor32Name]);
        minutes = Number(lines[kDoor32Minutes]);
    } else {
        if (lines.size() < kDoorSysLines) {
            error = "a DOOR.SYS has at least 20 lines, this one " + std::to_string(lines.size());
            return std::nullopt;
        }
        const std::string graphics = Upper(Trimmed(lines[kDoorSysGraphics]));
        const bool ansiInNg = lines.size() > kDoorSysAnsiInNg && Upper(Trimmed(lines[kDoorSysAnsiInNg])) == "Y";
        call.ansi = graphics == "GR" || graphics == "RIP" || (graphics == "NG" && ansiInNg);
        call.callerName = Printable(lines[kDoorSysName]);
        minutes = Number(lines[kDoorSysMinutes]);
    }
    call.minutesLeft = minutes ? std::clamp<int64_t>(*minutes, 0, kMostMinutes) : 0;
    return call;
}

std::optional<DoorCall> ReadDropFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the drop file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // DOOR.SYS begins with its port ("COM1:", "COM0:" for a local call);
    // DOOR32.SYS with its comm type, a digit.
    const bool door32 = Upper(text.str().substr(0, 3)) != "COM";
    std::optional<DoorCall> call = ParseDropFile(text.str(), door32, error);
    if (!call) error = path + ": " + error;
    return call;
}

}  // namespace pc
