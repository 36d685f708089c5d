// Code page 437 text as UTF-8. The table of every byte's code point, control
// codes included (the PC shows 01h-1Fh and 7Fh as symbols), is made at build
// time from cp437_codepoints.txt (cp437_table.cmake).
#include "cp437.h"

namespace pc {

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) AppendUtf8(out, kCp437ToUnicode[c]);
    return out;
}

std::string Cp437TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20)
            out += static_cast<char>(c);
        else
            AppendUtf8(out, kCp437ToUnicode[c]);
    }
    return out;
}

namespace {

// The one code point of `utf8`, or nullopt when it holds more, less or a
// malformed sequence.
std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || utf8.size() != length) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    return code;
}

}  // namespace

std::optional<uint8_t> Cp437ForTypedUtf8(std::string_view utf8) {
    const std::optional<char32_t> code = SingleCodePoint(utf8);
    if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
    // The control-code glyphs (smileys, arrows) are never typed as text.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte != 0x7F && kCp437ToUnicode[byte] == *code) return static_cast<uint8_t>(byte);
    }
    return std::nullopt;
}

}  // namespace pc
