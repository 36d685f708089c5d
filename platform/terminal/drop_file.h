// The drop file a bulletin board writes for a door: DOOR32.SYS (11 lines)
// or the older DOOR.SYS (52 lines). Only what the door uses is kept: who is
// calling, whether the caller's terminal speaks ANSI, the time left, and
// how the caller is connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct DoorCall {
    std::string callerName;   // printable characters only
    bool ansi = false;        // ASCII callers have no cursor moves or colours
    int64_t minutesLeft = 0;  // 0: no time left for this call (the file's 0 or less)
    // DOOR32.SYS comm type 2: the caller is a telnet socket, open as
    // descriptor `handle` (line 2). A DOOR.SYS names a serial port or none
    // ("COM0:"), and boards write a port there for a telnet node too: it
    // never says telnet.
    bool telnetSocket = false;
    int handle = -1;
};

// At most this much of a drop file is read: a DOOR.SYS is well under 2 KB.
inline constexpr size_t kDropFileMostBytes = 8192;

// Reads `path`, when it is a regular file, up to kDropFileMostBytes;
// nullopt with `error` set when it is no drop file of either kind.
std::optional<DoorCall> ReadDropFile(const std::string& path, std::string& error);

// The same for a drop file's text; `door32` chooses the layout.
std::optional<DoorCall> ParseDropFile(const std::string& text, bool door32, std::string& error);

}  // namespace pc
