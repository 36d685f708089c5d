#include "png_writer.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "failure.h"

#include "dac_levels.h"

namespace picturegen {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void WritePicturePng(const std::string& path, const Picture& picture) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) Fail("cannot create " + path);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        Fail("libpng could not start writing " + path);
    }
    // libpng reports errors by longjmp; nothing with a destructor is created between here and the end.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        Fail("libpng failed writing " + path);
    }

    const Canvas& canvas = picture.canvas;
    std::array<png_color, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (const auto& c = picture.palette[i]) colours[i] = {pc::Dac6To8(c->r), pc::Dac6To8(c->g), pc::Dac6To8(c->b)};
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        rows.push_back(const_cast<png_bytep>(canvas.Cells().data() + static_cast<std::size_t>(y * canvas.Width())));
    }

    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()), static_cast<png_uint_32>(canvas.Height()), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

}  // namespace picturegen
