#include "typed_keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "keyboard_handler.h"
#include "keyboard_keys.h"
#include "machine.h"

namespace pc {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

// "raw:1C0D": a key word of exactly four hex digits.
std::optional<uint16_t> RawKeyWord(const std::string& key) {
    if (!key.starts_with("raw:")) return std::nullopt;
    std::string digits = key.substr(4);
    bool hex = digits.size() == 4 &&
               std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!hex) throw UntypableKey("--key raw: needs a key word of 4 hex digits (as raw:1C0D), got '" + digits + "'");
    uint16_t word = 0;
    std::from_chars(digits.data(), digits.data() + 4, word, 16);
    return word;
}

void Send(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) M().ReceiveScanCode(code);
}

// What putting KEY into the keyboard does, worked out once.
std::function<void()> ActionForKey(const std::string& key) {
    CheckScriptKey(key);
    if (std::optional<uint16_t> word = RawKeyWord(key)) return [word = *word] { KeyBufferPush(M().bda, word); };
    return [codes = *ScanCodesForKeyName(key)] { Send(codes); };
}

}  // namespace

void CheckScriptKey(const std::string& key) {
    if (RawKeyWord(key)) return;
    if (key.empty()) throw UntypableKey("--key needs a key after MS:");
    if (!ScanCodesForKeyName(key))
        throw UntypableKey("--key: unknown key '" + key + "' (the keys are listed in pcrun --help)");
}

void CheckScriptText(const std::string& text) {
    for (unsigned char c : text) {
        if (!ScanCodesForChar(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "%02Xh", c);
            throw UntypableKey(std::string("--type: cannot type the byte ") + code + " (printable ASCII only)");
        }
    }
}

void TypeScriptKey(const std::string& key) { ActionForKey(key)(); }

void ScheduleKey(HeadlessHost& host, int64_t atMs, const std::string& key) {
    host.At(atMs * kNsPerMs, ActionForKey(key));
}

void ScheduleText(HeadlessHost& host, int64_t atMs, const std::string& text) {
    CheckScriptText(text);
    for (size_t i = 0; i < text.size(); ++i) {
        host.At((atMs + static_cast<int64_t>(i)) * kNsPerMs,
                [codes = *ScanCodesForChar(static_cast<unsigned char>(text[i]))] { Send(codes); });
    }
}

}  // namespace pc
