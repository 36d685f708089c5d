#include "credits.h"

#include <cstdio>
#include <string_view>

#include "edition_table.h"

namespace screengen {

namespace {

struct Credits {
    std::string_view edition;
    std::vector<std::string> lines;
};

const std::vector<Credits>& CreditLines() {
    static const std::vector<Credits> kCredits = {
        {"bannera",
         {"Thornvex Incorporated (C) 1994",
          "      Code ...................... Vektor",
          "         Picture ................ Ashgrey",
          "       Music .................... Tremolo",
          "         Text screen ............ Kilnfire"}},
        {"bannerb",
         {"Thornvex Incorporated (C) 1994",
          "      Code ...................... Vektor",
          "        Picture & text screen ... Sable",
          "       Music .................... Tremolo"}},
        {"bannerc",
         {"Thornvex Incorporated (C) 1994",
          "      Code ...................... Vektor",
          "          Picture ............... Frostbyte",
          "       Music .................... Tremolo",
          "        Text screen ............. Umbra"}},
    };
    return kCredits;
}

}  // namespace

// Each edition of the table gets its lines, laid out by the table's indents.
std::vector<CreditFile> AllCredits() {
    std::vector<CreditFile> files;
    for (const editions::EditionFacts& facts : editions::kEditions) {
        CreditFile file{"loader/assets/" + std::string(facts.name) + "/credits.txt", {},
                        {facts.creditIndents.begin(), facts.creditIndents.begin() + facts.creditLineCount}};
        for (const Credits& credits : CreditLines())
            if (credits.edition == facts.name) file.lines = credits.lines;
        files.push_back(std::move(file));
    }
    return files;
}

bool CheckCredits(const std::vector<CreditFile>& files) {
    bool ok = true;
    for (const CreditFile& file : files) {
        if (file.lines.size() != file.indents.size()) {
            std::fprintf(stderr, "screengen: %s has %zu lines, its layout %zu\n", file.path.c_str(), file.lines.size(),
                         file.indents.size());
            ok = false;
            continue;
        }
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            const std::string& line = file.lines[i];
            bool printable = !line.empty();
            for (char c : line) printable = printable && c >= 0x20 && c < 0x7F;
            if (!printable || line.find_first_not_of(' ') != static_cast<std::size_t>(file.indents[i]) ||
                line.back() == ' ') {
                std::fprintf(stderr, "screengen: %s line %zu \"%s\" should have %d leading spaces and none trailing\n",
                             file.path.c_str(), i + 1, line.c_str(), file.indents[i]);
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace screengen
