#include "orderdesk_assets.h"

#include <cstdio>

#include "screen_rules.h"

namespace assetc {

namespace {

// Columns and rows counted from 1, as the program positions its cursor.
uint8_t Char(const Screen& s, int column, int row) { return s[((row - 1) * 80 + column - 1) * 2]; }
uint8_t Attr(const Screen& s, int column, int row) { return s[((row - 1) * 80 + column - 1) * 2 + 1]; }

std::string Cell(int column, int row) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

void RequireRule(const Screen& s, const std::string& file, int row) {
    for (int column = 53; column <= 72; ++column)
        if (Char(s, column, row) != 0xC4)
            throw AssetError(file, "row " + std::to_string(row) + " columns 53-72 must be a rule of C4h characters (" +
                                       Cell(column, row) + " is not)");
}

void RequireBar(const Screen& s, const std::string& file, int row, uint8_t attribute, const std::string& what) {
    for (int column = 53; column <= 72; ++column)
        if (Attr(s, column, row) != attribute) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02Xh", attribute);
            throw AssetError(file, what + " on row " + std::to_string(row) + " must have attribute " + hex +
                                       " in columns 53-72 (" + Cell(column, row) + " differs)");
        }
    if (Char(s, 53, row) != ' ' || Char(s, 54, row) == ' ')
        throw AssetError(file, "the caption of row " + std::to_string(row) + " must start in column 54");
}

std::string RowText(const Screen& s, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(Char(s, column, row));
    return text;
}

// The panel's foot: the version the request file's title names.
void RequireVersionTag(const Screen& s, const std::string& file) {
    if (RowText(s, 14, 53, 72).find("v1.0") == std::string::npos)
        throw AssetError(file, "row 14 columns 53-72 must hold the version tag \"v1.0\"");
}

void RequireMenu(const Screen& s, const std::string& file, int litRow) {
    const std::string title = RowText(s, 9, 54, 71);
    if (title.find_first_not_of(' ') == std::string::npos)
        throw AssetError(file, "row 9 columns 54-71 must hold the requester's title");
    if (title.front() == ' ') throw AssetError(file, "the requester's title on row 9 must start in column 54");
    for (unsigned char c : title)
        if (c < 0x20 || c > 0x7E) throw AssetError(file, "the requester's title on row 9 must be plain ASCII text");
    RequireVersionTag(s, file);
    RequireRule(s, file, 10);
    RequireRule(s, file, 13);
    RequireBar(s, file, 11, litRow == 11 ? 0x60 : 0x70, litRow == 11 ? "the lit bar" : "the unlit bar");
    RequireBar(s, file, 12, litRow == 12 ? 0x60 : 0x70, litRow == 12 ? "the lit bar" : "the unlit bar");
}

void RequireGround(const Screen& s, const std::string& file, int row, int from, int to) {
    for (int column = from; column <= to; ++column)
        if (Char(s, column, row) != ' ' || (Attr(s, column, row) & 0x70) != 0x70)
            throw AssetError(file, Cell(column, row) + " must be blank light grey ground (a space on background 7)");
}

}  // namespace

void CheckOrderdeskScreens(const OrderdeskScreens& screens, const std::string& dir) {
    const std::string request = dir + "/menu_request.bin", quit = dir + "/menu_quit.bin", form = dir + "/form.bin",
                      intro = dir + "/intro.bin", exit = dir + "/exit.bin";
    RequireMenu(screens.menuRequest, request, 11);
    RequireMenu(screens.menuQuit, quit, 12);
    for (int i = 0; i < 4000; i += 2) {
        int row = i / 160 + 1, column = (i % 160) / 2 + 1;
        if (screens.menuQuit[i] != screens.menuRequest[i])
            throw AssetError(quit, "must have the same characters as menu_request.bin (" + Cell(column, row) + " differs)");
        bool bar = (row == 11 || row == 12) && column >= 53 && column <= 72;
        if (!bar && screens.menuQuit[i + 1] != screens.menuRequest[i + 1])
            throw AssetError(quit, "may differ from menu_request.bin only in the bars' attributes (" + Cell(column, row) +
                                       " differs)");
    }
    RequireGround(screens.form, form, 9, 54, 72);
    RequireGround(screens.form, form, 11, 53, 72);
    RequireGround(screens.form, form, 12, 53, 72);
    RequireRule(screens.form, form, 10);
    RequireRule(screens.form, form, 13);
    RequireVersionTag(screens.form, form);
    // The form is the menu with its panel's middle cleared for the fields.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            bool ground = (row == 9 && column >= 54 && column <= 72) || ((row == 11 || row == 12) && column >= 53 && column <= 72);
            if (!ground && (Char(screens.form, column, row) != Char(screens.menuRequest, column, row) ||
                            Attr(screens.form, column, row) != Attr(screens.menuRequest, column, row)))
                throw AssetError(form, "may differ from menu_request.bin only in the panel's field ground (" +
                                           Cell(column, row) + " differs)");
        }
    const std::string title = RowText(screens.intro, 13, 1, 80);
    const size_t left = title.find_first_not_of(' ');
    if (left == std::string::npos) throw AssetError(intro, "row 13 must hold the program's title");
    const size_t right = 79 - title.find_last_not_of(' ');
    if (left > right + 1 || right > left + 1) throw AssetError(intro, "the program's title on row 13 must be centred");
    CheckScreenRules(screens.intro, intro);
    CheckScreenRules(screens.menuRequest, request);
    CheckScreenRules(screens.menuQuit, quit);
    CheckScreenRules(screens.form, form);
    CheckScreenRules(screens.exit, exit);
}

std::string OrderdeskScreensSource(const OrderdeskScreens& screens) {
    std::string out = "// Generated by assetc from orderdesk/assets/. Do not edit.\n#include \"screens.h\"\n\nnamespace orderdesk {\n\n";
    const std::pair<const char*, const Screen*> kScreens[] = {
        {"kIntroScreen", &screens.intro}, {"kMenuRequestScreen", &screens.menuRequest},
        {"kMenuQuitScreen", &screens.menuQuit}, {"kFormScreen", &screens.form}, {"kExitScreen", &screens.exit}};
    for (const auto& [name, screen] : kScreens)
        out += std::string("const TextScreen ") + name + " = {\n" + ByteList(screen->data(), screen->size()) + "};\n\n";
    return out + "}  // namespace orderdesk\n";
}

}  // namespace assetc
