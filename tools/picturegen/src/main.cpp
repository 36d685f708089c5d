// picturegen OUTDIR_ROOT: draws the three loader pictures and writes OUTDIR_ROOT/<edition>/picture.png.
#include <cstdio>
#include <filesystem>

#include <string_view>

#include "edition_table.h"
#include "failure.h"
#include "picture.h"
#include "picture_check.h"
#include "png_writer.h"

namespace {

using picturegen::Edition;

// The drawing of each edition; its rules are the edition table's.
struct Drawing {
    std::string_view name;
    picturegen::Picture (*make)();
};

constexpr Drawing kDrawings[] = {
    {"bannera", picturegen::MakeBannera},
    {"bannerb", picturegen::MakeBannerb},
    {"bannerc", picturegen::MakeBannerc},
};

picturegen::Rgb6 Colour(const std::array<uint8_t, 3>& rgb) { return {rgb[0], rgb[1], rgb[2]}; }

std::optional<int> Given(int value) { return value < 0 ? std::nullopt : std::optional<int>(value); }

picturegen::PictureRules RulesOf(const editions::EditionFacts& facts) {
    const editions::PaletteFacts& palette = facts.palette;
    return {palette.entries,         palette.firstIndex,       Colour(palette.firstColour),
            palette.lastIndex,       Colour(palette.lastColour), Given(facts.whiteIndex),
            Given(facts.lastColumnNonzero)};
}

// Draws, checks and writes one edition's picture; a picture that breaks its rules is not written.
bool WriteEdition(const Edition& edition, const std::filesystem::path& root) {
    try {
        const picturegen::Picture picture = edition.make();
        picturegen::CheckPicture(picture, edition.rules);
        const std::filesystem::path folder = root / edition.name;
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "picture.png";
        picturegen::WritePicturePng(file.string(), picture);
        std::printf("wrote %s\n", file.c_str());
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "picturegen: %.*s: %s\n", static_cast<int>(edition.name.size()), edition.name.data(),
                     error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR_ROOT\n", argv[0]);
        return 2;
    }
    bool allWritten = true;
    for (const editions::EditionFacts& facts : editions::kEditions) {
        const Drawing* drawing = nullptr;
        for (const Drawing& candidate : kDrawings)
            if (candidate.name == facts.name) drawing = &candidate;
        if (!drawing) {
            std::fprintf(stderr, "picturegen: no drawing for the edition %.*s\n", static_cast<int>(facts.name.size()),
                         facts.name.data());
            allWritten = false;
            continue;
        }
        allWritten = WriteEdition({facts.name, RulesOf(facts), drawing->make}, argv[1]) && allWritten;
    }
    return allWritten ? 0 : 1;
}
