#include "key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "cp437.h"
#include "host.h"

namespace pc {

namespace {

constexpr char kEsc = 0x1B;
// Longer than any key's or report's sequence.
constexpr size_t kMaxSequence = 64;

std::string AltCode(unsigned code) { return "AltCode:" + std::to_string(code); }

// The PC key for a control byte: Enter, Tab, Backspace, Ctrl+letter. The
// terminal's Ctrl+Backslash (1Ch) stands for Ctrl-Break, which it has no key for.
std::string ControlKey(uint8_t c) {
    switch (c) {
    case 0x0D: return "Enter";
    case 0x0A: return "CtrlEnter";
    case 0x09: return "Tab";
    case 0x08:
    case 0x7F: return "Backspace";
    case 0x1C: return "CtrlBreak";
    case 0x1D: return "Ctrl+]";
    case 0x1E: return "Ctrl+6";
    case 0x1F: return "Ctrl+-";
    case 0x00: return "";   // padding (telnet's CR NUL)
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) return std::string("Ctrl+") + static_cast<char>('A' + c - 1);
    return "";
}

// Xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4).
std::string Modifiers(int parameter) {
    if (parameter < 2) return "";
    const int bits = parameter - 1;
    std::string prefix;
    if (bits & 4) prefix += "Ctrl+";
    if (bits & 2) prefix += "Alt+";
    if (bits & 1) prefix += "Shift+";
    return prefix;
}

// CSI n ~ keys (VT220 and xterm).
std::string TildeKey(int n) {
    switch (n) {
    case 1: case 7: return "Home";
    case 2: return "Ins";
    case 3: return "Del";
    case 4: case 8: return "End";
    case 5: return "PgUp";
    case 6: return "PgDn";
    case 11: return "F1";
    case 12: return "F2";
    case 13: return "F3";
    case 14: return "F4";
    case 15: return "F5";
    case 17: return "F6";
    case 18: return "F7";
    case 19: return "F8";
    case 20: return "F9";
    case 21: return "F10";
    case 23: return "F11";
    case 24: return "F12";
    default: return "";
    }
}

// CSI and SS3 keys by their final byte: the cursor keys of every kind of
// terminal, and ANSI-BBS terminals' Home, End, Insert, PgUp and PgDn.
std::string FinalKey(char final, bool ss3) {
    switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return ss3 ? "F1" : "";
    case 'Q': return ss3 ? "F2" : "";
    case 'R': return ss3 ? "F3" : "";
    case 'S': return ss3 ? "F4" : "";
    case 'M': return ss3 ? "KPEnter" : "";
    case 'K': return ss3 ? "" : "End";
    case 'V': return ss3 ? "" : "PgUp";
    case 'U': return ss3 ? "" : "PgDn";
    case '@': return ss3 ? "" : "Ins";
    case 'Z': return ss3 ? "" : "Shift+Tab";
    default: return "";
    }
}

std::array<int, 2> Parameters(std::string_view text) {
    std::array<int, 2> values{0, 0};
    size_t at = 0;
    for (int& value : values) {
        if (at >= text.size()) break;
        const size_t end = std::min(text.find(';', at), text.size());
        std::from_chars(text.data() + at, text.data() + end, value);
        at = end + 1;
    }
    return values;
}

char32_t Utf8Value(std::string_view bytes) {
    char32_t value = static_cast<uint8_t>(bytes[0]) & (0x7F >> bytes.size());
    for (size_t i = 1; i < bytes.size(); ++i) value = (value << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
    return value;
}

// The numbers of "n;n;n"; nullopt when anything else is among them. An empty
// field counts as 0.
std::optional<std::vector<int>> Numbers(std::string_view text) {
    std::vector<int> values;
    size_t at = 0;
    for (;;) {
        const size_t end = std::min(text.find(';', at), text.size());
        int value = 0;
        if (end > at) {
            auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
            if (error != std::errc{} || stop != text.data() + end) return std::nullopt;
        }
        values.push_back(value);
        if (end == text.size()) return values;
        at = end + 1;
    }
}

}  // namespace

bool TakeTerminalReport(std::string_view parameters, char final, TerminalReports& reports) {
    // ANSI-BBS terminals answer with "=" and their own numbers: an answer without sixel.
    if (final == 'c' && parameters.starts_with('=')) {
        reports.attributesAnswered = true;
        return true;
    }
    if (final == 'c' && parameters.starts_with('?')) {
        // The first number is the terminal's class (VT132 says 4 there); the attributes follow.
        const std::optional<std::vector<int>> values = Numbers(parameters.substr(1));
        reports.attributesAnswered = true;
        if (values)
            for (size_t i = 1; i < values->size(); ++i)
                if ((*values)[i] == 4) reports.sixel = true;
        return true;
    }
    if (final == 'S' && parameters.starts_with('?')) {
        // The graphics attributes: item 2 (the image size), status 0 (done).
        const std::optional<std::vector<int>> values = Numbers(parameters.substr(1));
        if (values && values->size() == 4 && (*values)[0] == 2 && (*values)[1] == 0) {
            reports.maxImageWidth = (*values)[2];
            reports.maxImageHeight = (*values)[3];
        }
        return true;
    }
    if (final == 't') {
        const std::optional<std::vector<int>> values = Numbers(parameters);
        if (!values || values->size() != 3 || (*values)[1] <= 0 || (*values)[2] <= 0) return false;
        if ((*values)[0] == 6) {
            reports.cellHeight = (*values)[1];
            reports.cellWidth = (*values)[2];
            return true;
        }
        if ((*values)[0] == 4) {
            reports.areaHeight = (*values)[1];
            reports.areaWidth = (*values)[2];
            return true;
        }
    }
    return false;
}

void KeyDecoder::Feed(std::string_view bytes, int64_t nowNs) {
    if (bytes.empty()) return;
    // The host takes the keys after every read; what piles up beyond this is
    // a flood (or an endless sequence), dropped.
    pending_.append(bytes.substr(0, kMaxPending - std::min(kMaxPending, pending_.size())));
    lastByteNs_ = nowNs;
}

int64_t KeyDecoder::DeadlineNs() const {
    return pending_.empty() ? kForever : lastByteNs_ + escapeTimeoutNs_;
}

std::vector<std::string> KeyDecoder::Take(int64_t nowNs) {
    const bool timedOut = nowNs >= lastByteNs_ + escapeTimeoutNs_;
    std::vector<std::string> keys;
    while (!pending_.empty()) {
        std::string name;
        // A sequence that never ends is taken as its keys as typed once it grew this long.
        const size_t used = DecodeOne(name, timedOut || pending_.size() >= kMaxSequence);
        if (used == 0) break;
        pending_.erase(0, used);
        if (!name.empty()) keys.push_back(std::move(name));
    }
    return keys;
}

size_t KeyDecoder::DecodeOne(std::string& name, bool final) {
    const uint8_t c = static_cast<uint8_t>(pending_[0]);
    if (c == kEsc) return DecodeEscape(name, final);
    if (c == 0x0D) {
        name = "Enter";
        // A telnet line end (CR LF, CR NUL) is one Enter.
        if (pending_.size() > 1 && (pending_[1] == '\n' || pending_[1] == '\0')) return 2;
        return 1;
    }
    if (c < 0x20 || c == 0x7F) {
        name = ControlKey(c);
        return 1;
    }
    if (c < 0x80) {
        name = std::string(1, static_cast<char>(c));
        return 1;
    }
    if (!utf8_) {
        name = AltCode(c);
        return 1;
    }
    return DecodeUtf8(name, final);
}

size_t KeyDecoder::DecodeUtf8(std::string& name, bool final) const {
    const uint8_t lead = static_cast<uint8_t>(pending_[0]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || lead >= 0xF8) return 1;   // a stray continuation byte: no key
    for (size_t i = 1; i < length; ++i) {
        if (i >= pending_.size()) return final ? i : 0;
        if ((static_cast<uint8_t>(pending_[i]) & 0xC0) != 0x80) return i;   // broken: dropped
    }
    const char32_t value = Utf8Value(std::string_view(pending_).substr(0, length));
    for (unsigned code = 1; code < 256; ++code) {
        if (kCp437ToUnicode[code] == value && (code >= 0x80 || code < 0x20)) {
            name = AltCode(code);
            break;
        }
    }
    return length;   // characters outside code page 437 are no key
}

size_t KeyDecoder::DecodeSequence(size_t at, std::string& name, bool final, bool& complete) {
    complete = false;
    const bool ss3 = pending_[at + 1] == 'O';
    // Linux console F1-F5: ESC [ [ A to E.
    if (!ss3 && pending_.size() > at + 2 && pending_[at + 2] == '[') {
        if (pending_.size() < at + 4) {
            if (!final) return 0;
            name = "Esc";
            return 1;
        }
        const char letter = pending_[at + 3];
        if (letter >= 'A' && letter <= 'E') name = std::string("F") + static_cast<char>('1' + letter - 'A');
        complete = true;
        return 4;
    }
    // Parameters 30h-3Fh, intermediates 20h-2Fh, a final byte 40h-7Eh.
    size_t end = at + 2;
    while (end < pending_.size() && pending_[end] >= 0x20 && pending_[end] <= 0x3F) ++end;
    if (end >= pending_.size()) {
        if (!final) return 0;
        name = "Esc";   // an unfinished sequence: Escape, then its bytes as typed
        return 1;
    }
    const char last = pending_[end];
    if (last < 0x40 || last > 0x7E) {
        name = "Esc";
        return 1;
    }
    complete = true;
    const std::string_view parameterBytes = std::string_view(pending_).substr(at + 2, end - at - 2);
    if (!ss3 && TakeTerminalReport(parameterBytes, last, reports_)) return end - at + 1;
    const std::array<int, 2> parameters = Parameters(parameterBytes);
    std::string key = last == '~' && !ss3 ? TildeKey(parameters[0]) : FinalKey(last, ss3);
    if (!key.empty()) name = Modifiers(ss3 ? parameters[0] : parameters[1]) + key;
    return end - at + 1;   // unknown sequences (terminal reports among them) are no key
}

size_t KeyDecoder::DecodeEscape(std::string& name, bool final) {
    if (pending_.size() == 1) {
        if (!final) return 0;
        name = "Esc";
        return 1;
    }
    const char second = pending_[1];
    bool complete = false;
    if (second == '[' || second == 'O') return DecodeSequence(0, name, final, complete);
    if (second == kEsc) {
        // ESC ESC [A: the key of the sequence with Alt; two Escapes else.
        if (pending_.size() == 2) {
            if (!final) return 0;
            name = "Esc";
            return 1;
        }
        if (pending_[2] != '[' && pending_[2] != 'O') {
            name = "Esc";
            return 1;
        }
        std::string key;
        const size_t used = DecodeSequence(1, key, final, complete);
        if (used == 0) return 0;
        if (!complete) {
            name = "Esc";
            return 1;
        }
        if (!key.empty()) name = key.find("Alt+") == std::string::npos ? "Alt+" + key : key;
        return used + 1;
    }
    // Escape before a key: the terminal's Alt (meta sends escape).
    const uint8_t c = static_cast<uint8_t>(second);
    if (c >= 0x20 && c < 0x7F) {
        name = c == ' ' ? "Alt+Space" : std::string("Alt+") + second;
        return 2;
    }
    if (c == 0x7F || c == 0x08) {
        name = "Alt+Backspace";
        return 2;
    }
    if (c == 0x0D || c == 0x09) {
        name = c == 0x0D ? "Alt+Enter" : "Alt+Tab";
        // ESC CR LF, ESC CR NUL from a telnet line: one Alt+Enter.
        if (c == 0x0D && pending_.size() > 2 && (pending_[2] == '\n' || pending_[2] == '\0')) return 3;
        return 2;
    }
    if (c >= 0x01 && c <= 0x1A) {
        name = std::string("Ctrl+Alt+") + static_cast<char>('A' + c - 1);
        return 2;
    }
    name = "Esc";
    return 1;
}

}  // namespace pc
