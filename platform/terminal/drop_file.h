// The drop file a bulletin board writes for a door: DOOR32.SYS (11 lines)
// or the older DOOR.SYS (52 lines). Only what the door uses is kept: who is
// calling, whether the caller's terminal speaks ANSI, and the time left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct DoorCall {
    std::string callerName;   // printable characters only
    bool ansi = false;        // ASCII callers have no cursor moves or colours
    int64_t minutesLeft = 0;  // 0: no limit given
};

// Reads `path`; nullopt with `error` set when it is no drop file of either kind.
std::optional<DoorCall> ReadDropFile(const std::string& path, std::string& error);

// The same for a drop file's text; `door32` chooses the layout.
std::optional<DoorCall> ParseDropFile(const std::string& text, bool door32, std::string& error);

}  // namespace pc
