// What lies between the caller's connection and the terminal's bytes: nothing
// on a plain line (a tty, a pipe, a board that strips telnet), telnet's
// commands and option negotiation on a telnet line. The host passes every byte
// it reads through Decode and every byte it writes through Encode.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// What the line told besides the caller's keys.
struct LineEvents {
    // The caller's window in cells, when the line told a new size (0: none told).
    int columns = 0, rows = 0;
};

class LineCodec {
public:
    virtual ~LineCodec() = default;
    // What goes on the line first, before the terminal's own bytes (a telnet
    // door's option offers).
    virtual std::string Opening() = 0;
    // The caller's raw bytes in: the bytes the caller typed come back. What the
    // line must answer (option replies) is appended to `reply`, to be sent
    // ahead of the screen; what it told is set in `events`.
    virtual std::string Decode(std::string_view raw, std::string& reply, LineEvents& events) = 0;
    // The terminal's bytes as they go on the line (on telnet, FFh doubled).
    virtual std::string Encode(std::string_view bytes) = 0;
};

}  // namespace pc
