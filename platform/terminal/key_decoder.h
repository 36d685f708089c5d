// The bytes a terminal sends for its keys, turned into the names of PC keys
// (the names that ScanCodesForKeyName knows): characters, Enter, Backspace,
// Tab, Ctrl keys, and the escape sequences of xterm, VT100 and ANSI-BBS
// terminals; a key behind an extra Escape (the terminal's Alt, "meta sends
// escape": ESC DEL, ESC ESC [A) is that key with Alt held. A lone Escape is told apart from the start of a sequence by a
// short timeout after the last byte. The terminal's answers to the queries
// made at start-up arrive among the keys, whenever they come: they are taken
// as reports, never as keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What a terminal said of itself.
struct TerminalReports {
    bool attributesAnswered = false;    // its Primary Device Attributes (CSI ? class ; attributes c)
    bool sixel = false;                 // ... and they list attribute 4
    int cellWidth = 0, cellHeight = 0;  // one character cell in pixels (CSI 6 ; height ; width t)
    int areaWidth = 0, areaHeight = 0;  // the text area in pixels (CSI 4 ; height ; width t)
    int maxImageWidth = 0, maxImageHeight = 0;   // the largest image it shows (CSI ? 2 ; 0 ; width ; height S)
};

// Takes one CSI sequence, its parameter bytes and final byte, into `reports`;
// false when it is no report.
bool TakeTerminalReport(std::string_view parameters, char final, TerminalReports& reports);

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
    // The reports among the bytes so far.
    const TerminalReports& reports() const { return reports_; }

    // The most bytes held between reads.
    static constexpr size_t kMaxPending = 4096;

private:
    // Decodes one key from the front of `pending_`; 0 when more bytes are
    // needed, else the bytes used (the name empty for bytes that are no key).
    size_t DecodeOne(std::string& name, bool final);
    size_t DecodeEscape(std::string& name, bool final);
    // A CSI or SS3 sequence whose ESC stands at `at`: the bytes it takes
    // (counted from `at`), 0 when more are needed; `complete` false when it
    // ended unfinished (then it is only the Escape).
    size_t DecodeSequence(size_t at, std::string& name, bool final, bool& complete);
    size_t DecodeUtf8(std::string& name, bool final) const;

    const bool utf8_;
    const int64_t escapeTimeoutNs_;
    std::string pending_;   // at most kMaxPending bytes: beyond, a flood is dropped
    int64_t lastByteNs_ = 0;
    TerminalReports reports_;
};

}  // namespace pc
