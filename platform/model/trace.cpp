/*
 * Builds one JSON object a line by appending text. A TraceEvent starts with its "ev" member, and
 * each later builder call adds a comma and one more member, so the members stand in call order.
 * Emit puts the time in front, closes the braces and hands the finished string, without a line
 * end, to the sink.
 */
#include "trace.h"

#include <cstdio>

namespace pc {

std::string JsonEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

TraceEvent::TraceEvent(std::string_view name) { fields_ = "\"ev\":\"" + JsonEscape(name) + "\""; }

// The key is written as it stands, without JsonEscape, so it must hold no quote, backslash or
// control character.
TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
    fields_ += ",\"" + std::string(key) + "\":" + std::to_string(value);
    return *this;
}

TraceEvent& TraceEvent::Bool(std::string_view key, bool value) {
    fields_ += ",\"" + std::string(key) + "\":" + (value ? "true" : "false");
    return *this;
}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view utf8) {
    fields_ += ",\"" + std::string(key) + "\":\"" + JsonEscape(utf8) + "\"";
    return *this;
}

TraceEvent& TraceEvent::Hex(std::string_view key, const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    fields_ += ",\"" + std::string(key) + "\":\"";
    for (size_t i = 0; i < count; ++i) {
        fields_ += kDigits[bytes[i] >> 4];
        fields_ += kDigits[bytes[i] & 15];
    }
    fields_ += "\"";
    return *this;
}

void Trace::Emit(int64_t nowNs, const TraceEvent& event) {
    if (!sink_) return;
    // Integer division drops the part below a microsecond: 1999 ns gives 1.
    sink_("{\"t\":" + std::to_string(nowNs / 1000) + "," + event.Fields() + "}");
}

}  // namespace pc
