// The bytes a terminal sends for its keys, turned into the names of PC keys
// (the names that ScanCodesForKeyName knows): characters, Enter, Backspace,
// Tab, Ctrl keys, and the escape sequences of xterm, VT100 and ANSI-BBS
// terminals. A lone Escape is told apart from the start of a sequence by a
// short timeout after the last byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class KeyDecoder {
public:
    // `utf8`: characters beyond ASCII arrive as UTF-8 (else as code page 437 bytes).
    KeyDecoder(bool utf8, int64_t escapeTimeoutNs) : utf8_(utf8), escapeTimeoutNs_(escapeTimeoutNs) {}

    void Feed(std::string_view bytes, int64_t nowNs);
    // The keys that are complete at `nowNs`, oldest first.
    std::vector<std::string> Take(int64_t nowNs);
    // When an unfinished sequence will be taken as the keys it began with;
    // kForever (host.h) when none waits.
    int64_t DeadlineNs() const;

private:
    // Decodes one key from the front of `pending_`; 0 when more bytes are
    // needed, else the bytes used (the name empty for bytes that are no key).
    size_t DecodeOne(std::string& name, bool final) const;
    size_t DecodeEscape(std::string& name, bool final) const;
    size_t DecodeUtf8(std::string& name, bool final) const;

    const bool utf8_;
    const int64_t escapeTimeoutNs_;
    std::string pending_;
    int64_t lastByteNs_ = 0;
};

}  // namespace pc
