#include "drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

namespace pc {

namespace {

// Lines 1, 2, 6, 9 and 10 of DOOR32.SYS; lines 1, 10, 19, 20 and 39 of DOOR.SYS.
constexpr size_t kDoor32Lines = 11, kDoor32CommType = 0, kDoor32Handle = 1, kDoor32Name = 5, kDoor32Minutes = 8,
                 kDoor32Emulation = 9;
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
        // 2 is a telnet socket; other values (0 local, 1 serial, some boards'
        // own) are a line over standard input and output, as ever.
        call.telnetSocket = Number(lines[kDoor32CommType]) == 2;
        if (call.telnetSocket) {
            const std::optional<int64_t> handle = Number(lines[kDoor32Handle]);
            if (!handle || *handle < 0 || *handle > 1'000'000) {
                error = "line 2 (the socket's handle) is no descriptor: " + Printable(lines[kDoor32Handle]);
                return std::nullopt;
            }
            call.handle = static_cast<int>(*handle);
        }
        call.callerName = Printable(lines[kDoor32Name]);
        minutes = Number(lines[kDoor32Minutes]);
        if (!minutes) {
            error = "line 9 (minutes left) is no number: " + Printable(lines[kDoor32Minutes]);
            return std::nullopt;
        }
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
        if (!minutes) {
            error = "line 19 (minutes left) is no number: " + Printable(lines[kDoorSysMinutes]);
            return std::nullopt;
        }
    }
    call.minutesLeft = std::clamp<int64_t>(*minutes, 0, kMostMinutes);
    return call;
}

std::optional<DoorCall> ReadDropFile(const std::string& path, std::string& error) {
    // Not blocking in open: a FIFO with no writer would hold the door there
    // for good. Whatever it is, only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read the drop file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = "the drop file " + path + " is not a regular file";
        return std::nullopt;
    }
    std::string text(kDropFileMostBytes, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t part = ::read(fd, text.data() + got, text.size() - got);
        if (part > 0) {
            got += static_cast<size_t>(part);
        } else if (part < 0 && errno == EINTR) {
            continue;
        } else {
            if (part < 0) {
                error = "cannot read the drop file " + path + ": " + std::strerror(errno);
                ::close(fd);
                return std::nullopt;
            }
            break;
        }
    }
    ::close(fd);
    text.resize(got);
    // DOOR.SYS begins with its port ("COM1:", "COM0:" for a local call);
    // DOOR32.SYS with its comm type, a digit.
    const bool door32 = Upper(text.substr(0, 3)) != "COM";
    std::optional<DoorCall> call = ParseDropFile(text, door32, error);
    if (!call) error = path + ": " + error;
    return call;
}

}  // namespace pc
