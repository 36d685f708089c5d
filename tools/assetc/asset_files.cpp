#include "asset_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "dac_levels.h"

namespace assetc {

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path, "cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

IndexedImage ReadIndexedPng(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw AssetError(path, "cannot be read");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) throw AssetError(path, "libpng cannot start");
    IndexedImage image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw AssetError(path, "is not a valid PNG file");
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colourType != PNG_COLOR_TYPE_PALETTE || bitDepth != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw AssetError(path, "must be an 8-bit indexed (palette) PNG without interlacing");
    }
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp plte = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &plte, &entries);
    for (int i = 0; i < entries; ++i) image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::array<uint8_t, 4000> ReadBinScreen(const std::string& path) {
    std::vector<uint8_t> bytes = ReadAll(path);
    if (bytes.size() < 4000) throw AssetError(path, "an 80x25 screen needs 4000 bytes, the file has " + std::to_string(bytes.size()));
    if (bytes.size() > 4000) {
        // Anything after the screen must be its SAUCE description, nothing else.
        const size_t kSauce = 128;
        bool sauce = bytes.size() >= 4000 + kSauce &&
                     std::string(bytes.end() - kSauce, bytes.end() - kSauce + 7) == "SAUCE00";
        if (!sauce) throw AssetError(path, "bytes after the 4000 of the screen must be a SAUCE record");
        size_t middle = bytes.size() - kSauce - 4000;
        size_t at = 4000;
        if (middle > 0 && bytes[at] == 0x1A) {
            ++at;
            --middle;
        }
        if (middle > 0) {
            bool comments = middle >= 5 && (middle - 5) % 64 == 0 && std::string(bytes.begin() + at, bytes.begin() + at + 5) == "COMNT";
            if (!comments) throw AssetError(path, "only an EOF mark and a COMNT block may stand between the screen and its SAUCE record");
        }
    }
    std::array<uint8_t, 4000> screen;
    std::copy(bytes.begin(), bytes.begin() + 4000, screen.begin());
    return screen;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<uint8_t> bytes = ReadAll(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\r') throw AssetError(path, "lines end with LF alone (a CR was found)");
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

uint8_t SixBitValue(uint8_t level, const std::string& file, const std::string& what) {
    if (std::optional<uint8_t> value = pc::Dac8To6(level)) return *value;
    throw AssetError(file, what + ": level " + std::to_string(level) + " is not a 6-bit VGA value (v*255+31)/63");
}

std::string ByteList(const uint8_t* bytes, size_t count) {
    std::string out;
    out.reserve(count * 5);
    char buf[8];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%u,", bytes[i]);
        out += buf;
        if (i % 32 == 31) out += '\n';
    }
    return out;
}

std::string CppString(const std::string& text) {
    std::string out = "\"";
    char buf[8];
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x\"\"", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace assetc
