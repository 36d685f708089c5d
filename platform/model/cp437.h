#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

extern const std::array<char32_t, 256> kCp437ToUnicode;

void AppendUtf8(std::string& out, char32_t code);
// Every byte as its glyph's code point in UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// The same, but the control codes below 20h stay themselves (for text that
// still carries its line ends).
std::string Cp437TextToUtf8(std::string_view text);

// The code page 437 byte of a text that is one printable character in
// UTF-8 (what a keyboard layout types); nullopt for anything else.
std::optional<uint8_t> Cp437ForTypedUtf8(std::string_view utf8);

}  // namespace pc
