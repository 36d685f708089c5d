// An artist's edit of the committed art, as the build meets it: a copy of an
// edition's folder is edited in its own formats (a pixel of the PNG, a cell of
// the BIN, a line of the credits), the build's converter runs over it, and the
// data it writes for the program carries the edit and nothing else. An edit
// that breaks a rule stops the converter with the file and the rule's words.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "asset_files.h"
#include "shell_quoted.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ShellQuoted;

constexpr int kWidth = 319;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Saves an indexed image as a paint program would: 8-bit palette PNG, all its PLTE entries.
void WriteIndexedPng(const fs::path& path, const assetc::IndexedImage& image) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    ASSERT_TRUE(file) << "cannot write " << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_FALSE(setjmp(png_jmpbuf(png))) << "libpng failed on " << path;
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte;
    for (const auto& c : image.palette) plte.push_back({c[0], c[1], c[2]});
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

struct Conversion {
    int status = -1;
    std::string source;  // the C++ data the program is built from
    std::string errors;
};

// Runs the build's converter over an edition's folder.
Conversion Convert(const std::string& edition, const fs::path& dir, const fs::path& scratch) {
    const fs::path out = scratch / (edition + ".cpp"), log = scratch / (edition + ".log");
    std::error_code ignored;
    fs::remove(out, ignored);
    const std::string command = ShellQuoted(std::string(BUILD_DIR) + "/tools/assetc/assetc") + " loader " + edition +
                                " " + ShellQuoted(dir.string()) + " " + ShellQuoted(out.string()) + " 2>" +
                                ShellQuoted(log.string());
    Conversion result;
    result.status = std::system(command.c_str());
    result.source = ReadText(out);
    result.errors = ReadText(log);
    return result;
}

// The numbers of the byte list that initialises `name` in converted source.
std::vector<int> ByteArray(const std::string& source, const std::string& name) {
    std::vector<int> bytes;
    size_t at = source.find(name + " = {");
    if (at == std::string::npos) return bytes;
    at = source.find('{', at) + 1;
    const size_t end = source.find('}', at);
    int value = -1;
    for (size_t i = at; i < end; ++i) {
        const char c = source[i];
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            bytes.push_back(value);
            value = -1;
        }
    }
    return bytes;
}

// The indices of the two arrays where they differ.
std::vector<size_t> Differences(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

class EditedEdition : public testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(REPO_ROOT) / "loader/assets/bannera", folder(), fs::copy_options::recursive);
        committed_ = Convert("bannera", folder(), scratch_.path());
        ASSERT_EQ(committed_.status, 0) << committed_.errors;
    }
    fs::path folder() const { return dir_.path() / "bannera"; }

    testing_support::TempDir dir_, scratch_;
    Conversion committed_;
};

TEST_F(EditedEdition, APixelMovedToANeighbouringIndexShipsInThePicture) {
    assetc::IndexedImage picture = assetc::ReadIndexedPng((folder() / "picture.png").string());
    // A pixel whose index has a drawn neighbour index: the set of indices the picture uses,
    // and so its palette table, stay as they were.
    std::vector<int> count(256, 0);
    for (uint8_t p : picture.pixels) ++count[p];
    size_t element = picture.pixels.size();
    for (size_t i = 0; i < picture.pixels.size() && element == picture.pixels.size(); ++i) {
        const int index = picture.pixels[i];
        const bool lastColumn = i % kWidth == kWidth - 1;
        if (index > 1 && count[index - 1] > 0 && count[index] > 1 && !lastColumn) element = i;
    }
    ASSERT_LT(element, picture.pixels.size()) << "no pixel to move";
    const int before = picture.pixels[element];
    picture.pixels[element] = static_cast<uint8_t>(before - 1);
    WriteIndexedPng(folder() / "picture.png", picture);

    const Conversion edited = Convert("bannera", folder(), scratch_.path());
    ASSERT_EQ(edited.status, 0) << edited.errors;
    const std::vector<int> was = ByteArray(committed_.source, "kPicture"), now = ByteArray(edited.source, "kPicture");
    ASSERT_EQ(now.size(), 319u * 199u);
    EXPECT_EQ(Differences(was, now), std::vector<size_t>{element});
    EXPECT_EQ(now[element], before - 1);
    EXPECT_EQ(ByteArray(committed_.source, "kPaletteTable"), ByteArray(edited.source, "kPaletteTable"));
}

TEST_F(EditedEdition, AScreenCellTypedInShipsInTheTextScreen) {
    std::string bin = ReadText(folder() / "textscreen.bin");
    // Row 22 holds plain text; its first letter becomes another.
    const size_t row = 21;
    size_t cell = row * 160;
    while (cell < (row + 1) * 160 && !std::isalpha(static_cast<unsigned char>(bin[cell]))) cell += 2;
    ASSERT_LT(cell, (row + 1) * 160) << "no letter on row 22";
    const char letter = bin[cell] == 'Q' ? 'R' : 'Q';
    bin[cell] = letter;
    WriteText(folder() / "textscreen.bin", bin);

    const Conversion edited = Convert("bannera", folder(), scratch_.path());
    ASSERT_EQ(edited.status, 0) << edited.errors;
    // The record opens with six bytes of its size before the cells.
    const std::vector<int> was = ByteArray(committed_.source, "kTextScreen"),
                           now = ByteArray(edited.source, "kTextScreen");
    ASSERT_EQ(now.size(), 6u + 4000u);
    EXPECT_EQ(Differences(was, now), std::vector<size_t>{6 + cell});
    EXPECT_EQ(now[6 + cell], letter);
}

TEST_F(EditedEdition, ACreditLineRewordedShipsInTheCredits) {
    std::string credits = ReadText(folder() / "credits.txt");
    const size_t music = credits.find("Tremolo");
    ASSERT_NE(music, std::string::npos);
    credits.replace(music, 7, "Tremolando");
    WriteText(folder() / "credits.txt", credits);

    const Conversion edited = Convert("bannera", folder(), scratch_.path());
    ASSERT_EQ(edited.status, 0) << edited.errors;
    EXPECT_NE(edited.source.find("Music .................... Tremolando\""), std::string::npos);
    EXPECT_EQ(committed_.source.find("Tremolando"), std::string::npos);
}

// Edits in the artists' formats that break a rule: the converter stops, naming the file and the rule.
TEST(BrokenEdits, StopTheBuildWithTheFileAndTheRulesName) {
    auto editText = [](const char* name, std::function<void(std::string&)> edit) {
        return [name, edit](const fs::path& dir) {
            std::string text = ReadText(dir / name);
            edit(text);
            WriteText(dir / name, text);
        };
    };
    struct Case {
        const char* edition;
        const char* file;
        std::function<void(const fs::path&)> edit;
        const char* rule;
    };
    const std::vector<Case> cases = {
        {"bannera", "credits.txt", editText("credits.txt", [](std::string& t) { t.insert(t.find('\n') + 1, " "); }),
         "credit line 2 must start with 6 spaces"},
        {"bannerc", "credits.txt", editText("credits.txt", [](std::string& t) { t.insert(t.find('\n'), "\r"); }),
         "a CR was found"},
        // A figure typed over the right side of the node panel's frame (row 21, column 76).
        {"bannerb", "textscreen.bin", editText("textscreen.bin", [](std::string& b) { b[(20 * 80 + 75) * 2] = '9'; }),
         "every frame must be closed: the line from row 20 column 76 runs into '9' at row 21 column 76"},
        // Text run on over the right side of the recruiting panel's half-block frame (row 18, column 38).
        {"bannera", "textscreen.bin", editText("textscreen.bin", [](std::string& b) { b[(17 * 80 + 37) * 2] = '.'; }),
         "every frame must be closed: the half-block frame's right side is broken by '.' at row 18 column 38"},
        {"bannera", "textscreen.bin",
         editText("textscreen.bin", [](std::string& b) { b[(23 * 80 + 10) * 2 + 1] = '\x8E'; }), "no cell may blink"},
        {"bannerc", "textscreen.bin", editText("textscreen.bin", [](std::string& b) { b.resize(3000); }),
         "an 80x25 screen needs 4000 bytes"},
        // A pixel painted in an index the picture does not use: the palette table would grow.
        {"bannera", "picture.png",
         [](const fs::path& dir) {
             assetc::IndexedImage picture = assetc::ReadIndexedPng((dir / "picture.png").string());
             picture.pixels[100 * kWidth + 100] = 20;
             WriteIndexedPng(dir / "picture.png", picture);
         },
         "the palette table must have 111 entries"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir copy;
        const fs::path dir = copy.path() / c.edition;
        fs::copy(fs::path(REPO_ROOT) / "loader/assets" / c.edition, dir, fs::copy_options::recursive);
        c.edit(dir);
        const Conversion edited = Convert(c.edition, dir, copy.path());
        EXPECT_NE(edited.status, 0) << c.file << ": " << c.rule;
        EXPECT_NE(edited.errors.find(std::string(c.file) + ": "), std::string::npos) << edited.errors;
        EXPECT_NE(edited.errors.find(c.rule), std::string::npos) << edited.errors;
    }
}

}  // namespace
