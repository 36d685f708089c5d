#include "telnet_codec.h"

#include <libtelnet.h>

namespace pc {

namespace {

// What the door does and lets the caller do; every other option is refused.
// libtelnet keeps each option's state as RFC 1143 has it, so an offer that
// is already in force is not answered again and no negotiation loops.
const telnet_telopt_t kOptions[] = {
    // The door echoes what it shows: the caller's terminal must not.
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    // Code page 437 and the terminal's 8-bit sequences go both ways as they are.
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetCodec::TelnetCodec() : telnet_(telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this)) {}

TelnetCodec::~TelnetCodec() {
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<TelnetCodec*>(self)->Handle(*event);
}

void TelnetCodec::Handle(telnet_event_t& event) {
    switch (event.type) {
    case TELNET_EV_DATA:
        TakeData(std::string_view(event.data.buffer, event.data.size));
        break;
    case TELNET_EV_SEND:
        if (sink_ != nullptr) sink_->append(event.data.buffer, event.data.size);
        break;
    case TELNET_EV_WILL:
        // The caller agreed to tell its terminal type: ask for it, once.
        if (event.neg.telopt == TELNET_TELOPT_TTYPE && !askedType_) {
            askedType_ = true;
            telnet_ttype_send(telnet_);
        }
        break;
    case TELNET_EV_SUBNEGOTIATION:
        if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4 && events_ != nullptr) {
            const auto* size = reinterpret_cast<const unsigned char*>(event.sub.buffer);
            const int columns = size[0] << 8 | size[1], rows = size[2] << 8 | size[3];
            // 0 stands for a size the caller's terminal does not know.
            if (columns > 0 && rows > 0) {
                events_->columns = columns;
                events_->rows = rows;
            }
        }
        break;
    case TELNET_EV_TTYPE:
        if (event.ttype.cmd == TELNET_TTYPE_IS && event.ttype.name != nullptr) terminalType_ = event.ttype.name;
        break;
    default:
        // Commands (AYT, IP, NOP, ...), the other options' answers, and what
        // libtelnet warns of in a garbled stream are taken and dropped: none
        // of it is a key.
        break;
    }
}

void TelnetCodec::TakeData(std::string_view data) {
    if (typed_ == nullptr) return;
    for (char c : data) {
        if (afterCr_ && (c == '\n' || c == '\0')) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        typed_->push_back(c);
    }
}

std::string TelnetCodec::Opening() {
    std::string out;
    sink_ = &out;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    sink_ = nullptr;
    return out;
}

std::string TelnetCodec::Decode(std::string_view raw, std::string& reply, LineEvents& events) {
    std::string typed;
    sink_ = &reply;
    typed_ = &typed;
    events_ = &events;
    telnet_recv(telnet_, raw.data(), raw.size());
    sink_ = typed_ = nullptr;
    events_ = nullptr;
    return typed;
}

std::string TelnetCodec::Encode(std::string_view bytes) {
    std::string out;
    sink_ = &out;
    telnet_send(telnet_, bytes.data(), bytes.size());
    sink_ = nullptr;
    return out;
}

}  // namespace pc
