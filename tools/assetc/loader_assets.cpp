#include "loader_assets.h"

#include <set>

#include "edition_table.h"
#include "screen_rules.h"

namespace assetc {

namespace {

constexpr int kRows = 199;
constexpr int kColumns = 319;

std::string Colour(const std::array<uint8_t, 3>& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

}  // namespace

const EditionRules& RulesFor(const std::string& edition) {
    static const std::vector<EditionRules> kEditions = [] {
        std::vector<EditionRules> rules;
        for (const editions::EditionFacts& facts : editions::kEditions) {
            std::string name(facts.name);
            std::string symbol = "k" + name + "Assets";
            symbol[1] = static_cast<char>(symbol[1] - 'a' + 'A');
            const editions::PaletteFacts& p = facts.palette;
            rules.push_back({name, symbol, {p.entries, p.firstIndex, p.lastIndex, p.firstColour, p.lastColour},
                             facts.lastColumnNonzero,
                             {facts.creditIndents.begin(), facts.creditIndents.begin() + facts.creditLineCount}});
        }
        return rules;
    }();
    for (const EditionRules& rules : kEditions)
        if (rules.name == edition) return rules;
    throw AssetError(edition, "is not an edition of the loader (see loader/editions.txt)");
}

LoaderAssets CheckLoaderAssets(const EditionRules& rules, const IndexedImage& picture, const std::string& pictureFile,
                               const std::array<uint8_t, 4000>& textScreen, const std::string& textScreenFile,
                               const std::vector<std::string>& credits, const std::string& creditsFile) {
    LoaderAssets assets;
    if (picture.width != kColumns || picture.height != kRows)
        throw AssetError(pictureFile, "the picture must be 319x199, it is " + std::to_string(picture.width) + "x" +
                                          std::to_string(picture.height));
    assets.picture = picture.pixels;

    // The table: exactly the nonzero indices the picture draws, ascending,
    // each once, never index 0, each with its PLTE colour.
    std::set<uint8_t> used(assets.picture.begin(), assets.picture.end());
    used.erase(0);
    for (uint8_t index : used) {
        if (index >= picture.palette.size())
            throw AssetError(pictureFile, "index " + std::to_string(index) + " is drawn but the PLTE has no entry for it");
        const auto& level = picture.palette[index];
        std::string what = "PLTE entry " + std::to_string(index);
        assets.table.push_back({index, SixBitValue(level[0], pictureFile, what), SixBitValue(level[1], pictureFile, what),
                                SixBitValue(level[2], pictureFile, what)});
    }
    const PaletteRule& rule = rules.palette;
    if (static_cast<int>(assets.table.size()) != rule.entries)
        throw AssetError(pictureFile, "the palette table must have " + std::to_string(rule.entries) +
                                          " entries (nonzero indices drawn), it has " + std::to_string(assets.table.size()));
    const TableEntry& first = assets.table.front();
    const TableEntry& last = assets.table.back();
    if (first.index != rule.firstIndex || last.index != rule.lastIndex)
        throw AssetError(pictureFile, "the palette table must run from index " + std::to_string(rule.firstIndex) + " to " +
                                          std::to_string(rule.lastIndex) + ", it runs from " + std::to_string(first.index) +
                                          " to " + std::to_string(last.index));
    if (std::array<uint8_t, 3>{first.red, first.green, first.blue} != rule.firstColour)
        throw AssetError(pictureFile, "the first table entry (" + std::to_string(first.index) + ") must be " +
                                          Colour(rule.firstColour));
    if (std::array<uint8_t, 3>{last.red, last.green, last.blue} != rule.lastColour)
        throw AssetError(pictureFile, "the last table entry (" + std::to_string(last.index) + ") must be " +
                                          Colour(rule.lastColour));
    for (size_t i = 1; i < assets.table.size(); ++i)
        if (assets.table[i].index <= assets.table[i - 1].index)
            throw AssetError(pictureFile, "table indices must be ascending and unique");

    // Element (199, 319) would land outside the frame.
    if (assets.picture[static_cast<size_t>(kRows) * kColumns - 1] != 0)
        throw AssetError(pictureFile, "element (199, 319) must be 0: it would be drawn outside the frame");
    int lastColumn = 0;
    for (int row = 0; row < kRows; ++row)
        if (assets.picture[static_cast<size_t>(row) * kColumns + kColumns - 1] != 0) ++lastColumn;
    if (rules.lastColumnNonzero >= 0 && lastColumn != rules.lastColumnNonzero)
        throw AssetError(pictureFile, "column 319 must have " + std::to_string(rules.lastColumnNonzero) +
                                          " nonzero elements, it has " + std::to_string(lastColumn));

    CheckScreenRules(textScreen, textScreenFile);
    assets.textScreen = textScreen;

    if (credits.size() != rules.creditIndents.size())
        throw AssetError(creditsFile, "the edition has " + std::to_string(rules.creditIndents.size()) +
                                          " credit lines, the file has " + std::to_string(credits.size()));
    for (size_t i = 0; i < credits.size(); ++i) {
        const std::string& line = credits[i];
        std::string where = "credit line " + std::to_string(i + 1);
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7E) throw AssetError(creditsFile, where + " must be printable ASCII");
        size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) throw AssetError(creditsFile, where + " is empty");
        if (static_cast<int>(indent) != rules.creditIndents[i])
            throw AssetError(creditsFile, where + " must start with " + std::to_string(rules.creditIndents[i]) +
                                              " spaces, it starts with " + std::to_string(indent));
        if (line.back() == ' ') throw AssetError(creditsFile, where + " has trailing spaces");
    }
    assets.creditLines = credits;
    return assets;
}

std::string LoaderAssetsSource(const EditionRules& rules, const LoaderAssets& assets) {
    std::string out = "// Generated by assetc from loader/assets/" + rules.name + "/. Do not edit.\n";
    out += "#include \"loader_edition.h\"\n\nnamespace loader {\nnamespace {\n\n";
    out += "const Picture kPicture = {\n" + ByteList(assets.picture.data(), assets.picture.size()) + "};\n\n";
    out += "const PaletteEntry kPaletteTable[] = {\n";
    for (const TableEntry& e : assets.table)
        out += "    {" + std::to_string(e.index) + ", " + std::to_string(e.red) + ", " + std::to_string(e.green) + ", " +
               std::to_string(e.blue) + "},\n";
    out += "};\n\n";
    uint8_t record[6] = {80, 0, 25, 0, 4000 & 0xFF, 4000 >> 8};
    out += "const TextScreenRecord kTextScreen = {\n" + ByteList(record, 6) + "\n" +
           ByteList(assets.textScreen.data(), assets.textScreen.size()) + "};\n\n";
    out += "const std::string_view kCreditLines[] = {\n";
    for (const std::string& line : assets.creditLines) out += "    " + CppString(line) + ",\n";
    out += "};\n\n}  // namespace\n\n";
    out += "const EditionAssets " + rules.symbol + " = {kPicture, kPaletteTable, kTextScreen, kCreditLines};\n\n";
    out += "}  // namespace loader\n";
    return out;
}

}  // namespace assetc
