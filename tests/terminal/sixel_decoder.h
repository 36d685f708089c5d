// A small sixel decoder for the tests: one image (from its introducer, or
// from its raster attributes on) as colour register numbers per pixel, and
// the registers' colours in percent as the image defined them.
#pragma once

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct SixelPicture {
    int width = 0, height = 0;                  // from the raster attributes
    std::vector<int> registers;                 // per pixel; -1 where none was set
    std::vector<std::array<int, 3>> colours;    // register -> red, green, blue percent; -1 undefined
    int At(int x, int y) const { return registers[static_cast<size_t>(y) * width + x]; }
};

// Decodes the first image in `text` (up to its terminator); nullopt when
// there is none, it is not complete, or it is malformed.
inline std::optional<SixelPicture> DecodeSixel(std::string_view text) {
    const size_t start = text.find("\x1bP");
    if (start == std::string_view::npos) return std::nullopt;
    const size_t q = text.find('q', start);
    const size_t end = text.find("\x1b\\", start);
    if (q == std::string_view::npos || end == std::string_view::npos || q > end) return std::nullopt;
    std::string_view body = text.substr(q + 1, end - q - 1);
    size_t at = 0;
    auto number = [&]() {
        int value = 0;
        while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) value = value * 10 + (body[at++] - '0');
        return value;
    };
    auto numbers = [&]() {
        std::vector<int> values{number()};
        while (at < body.size() && body[at] == ';') {
            ++at;
            values.push_back(number());
        }
        return values;
    };
    SixelPicture picture;
    picture.colours.assign(256, {-1, -1, -1});
    if (at >= body.size() || body[at] != '"') return std::nullopt;   // the raster size comes first
    ++at;
    const std::vector<int> raster = numbers();
    if (raster.size() != 4 || raster[2] <= 0 || raster[3] <= 0) return std::nullopt;
    picture.width = raster[2];
    picture.height = raster[3];
    picture.registers.assign(static_cast<size_t>(picture.width) * picture.height, -1);
    int x = 0, band = 0, current = 0;
    while (at < body.size()) {
        const char c = body[at];
        if (c == '#') {
            ++at;
            const std::vector<int> values = numbers();
            if (values[0] < 0 || values[0] > 255) return std::nullopt;
            current = values[0];
            if (values.size() == 5) {
                if (values[1] != 2) return std::nullopt;
                picture.colours[current] = {values[2], values[3], values[4]};
            } else if (values.size() != 1) {
                return std::nullopt;
            }
            continue;
        }
        int count = 1;
        if (c == '!') {
            ++at;
            count = number();
            if (at >= body.size()) return std::nullopt;
        } else if (c == '$') {
            x = 0;
            ++at;
            continue;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++at;
            continue;
        }
        const char sixel = body[at++];
        if (sixel < '?' || sixel > '~') return std::nullopt;
        const int bits = sixel - '?';
        for (int i = 0; i < count; ++i, ++x) {
            for (int r = 0; r < 6; ++r) {
                const int y = band * 6 + r;
                if ((bits >> r & 1) == 0) continue;
                if (x >= picture.width || y >= picture.height) return std::nullopt;   // drawn outside its size
                picture.registers[static_cast<size_t>(y) * picture.width + x] = current;
            }
        }
    }
    return picture;
}

// Every complete image in `text`, in order.
inline std::vector<SixelPicture> DecodeSixels(std::string_view text) {
    std::vector<SixelPicture> pictures;
    size_t at = 0;
    while ((at = text.find("\x1bP", at)) != std::string_view::npos) {
        const size_t end = text.find("\x1b\\", at);
        if (end == std::string_view::npos) break;
        if (std::optional<SixelPicture> picture = DecodeSixel(text.substr(at, end + 2 - at))) pictures.push_back(*picture);
        at = end + 2;
    }
    return pictures;
}

}  // namespace testing_support
