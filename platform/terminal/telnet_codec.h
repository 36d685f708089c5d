// A telnet line (RFC 854) through libtelnet: the caller's commands and
// option negotiation taken out of the bytes it typed, the answers a door
// gives, and the door's bytes escaped on the way out. One thread: the host's.
#pragma once

#include <string>
#include <string_view>

#include "line_codec.h"

struct telnet_t;
union telnet_event_t;

namespace pc {

class TelnetCodec : public LineCodec {
public:
    TelnetCodec();
    ~TelnetCodec() override;
    TelnetCodec(const TelnetCodec&) = delete;
    TelnetCodec& operator=(const TelnetCodec&) = delete;

    // The door's offers, as a server makes them: it echoes and does without
    // go-aheads (WILL ECHO, WILL SGA), and asks for the caller's window size
    // and terminal type (DO NAWS, DO TTYPE).
    std::string Opening() override;
    std::string Decode(std::string_view raw, std::string& reply, LineEvents& events) override;
    std::string Encode(std::string_view bytes) override;

    // The terminal type the caller named (empty until it did).
    const std::string& terminalType() const { return terminalType_; }

private:
    static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void Handle(telnet_event_t& event);
    // The caller's data: a line end (CR LF, CR NUL) becomes one CR.
    void TakeData(std::string_view data);

    telnet_t* telnet_ = nullptr;
    std::string* sink_ = nullptr;      // where libtelnet's output goes now
    std::string* typed_ = nullptr;     // the bytes typed, during Decode
    LineEvents* events_ = nullptr;
    bool afterCr_ = false;             // the last data byte was a CR
    bool askedType_ = false;
    std::string terminalType_;
};

}  // namespace pc
