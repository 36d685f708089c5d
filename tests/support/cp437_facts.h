// Code page 437 as the facts file tests/data/pc-facts/cp437_to_PxIBM_codepoints.txt
// gives it, read apart from the model's own table so that a test decoding a
// front end's UTF-8 does not check the table against itself. Each line is a
// byte and the code points that stand for its glyph (the first is the one the
// VGA font keeps it under; the others are its usual Unicode names). A code
// point that is one byte's first and another's alternative (U+00A5 is 9Dh's,
// and the font keeps 7Ch's glyph there too) decodes as the first.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

inline const std::map<char32_t, uint8_t>& Cp437FactsByCodePoint() {
    static const std::map<char32_t, uint8_t> table = [] {
        const std::string path = std::string(TEST_DATA_DIR) + "/pc-facts/cp437_to_PxIBM_codepoints.txt";
        std::ifstream in(path);
        if (!in) throw std::runtime_error("no code page 437 facts at " + path);
        std::map<char32_t, uint8_t> byCodePoint, alternatives;
        std::string line;
        int bytes = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            unsigned byte = 0, point = 0;
            fields >> std::hex >> byte;
            if (fields >> point) byCodePoint.emplace(static_cast<char32_t>(point), static_cast<uint8_t>(byte));
            while (fields >> point) alternatives.emplace(static_cast<char32_t>(point), static_cast<uint8_t>(byte));
            ++bytes;
        }
        if (bytes != 256) throw std::runtime_error(path + ": not 256 bytes");
        byCodePoint.merge(alternatives);   // keeps a first code point's byte
        return byCodePoint;
    }();
    return table;
}

// The byte whose glyph `point` stands for; '?' for none.
inline uint8_t Cp437FactsByte(char32_t point) {
    const auto& table = Cp437FactsByCodePoint();
    const auto found = table.find(point);
    return found == table.end() || found->second == 0 ? '?' : found->second;
}

}  // namespace testing_support
