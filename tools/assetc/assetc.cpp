// The asset converter: checks the release's art against the rules the
// programs rely on and turns it into constant C++ data. Any broken rule stops
// the build with the file and the rule.
//
//   assetc loader EDITION ASSET_DIR OUT.cpp
//   assetc orderdesk ASSET_DIR OUT.cpp
#include <fstream>
#include <iostream>
#include <string>

#include "loader_assets.h"
#include "orderdesk_assets.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw assetc::AssetError(path, "cannot be written");
}

int Convert(int argc, char** argv) {
    std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "loader" && argc == 5) {
        const assetc::EditionRules& rules = assetc::RulesFor(argv[2]);
        std::string dir = argv[3];
        std::string picture = dir + "/picture.png", screen = dir + "/textscreen.bin", credits = dir + "/credits.txt";
        assetc::LoaderAssets assets =
            assetc::CheckLoaderAssets(rules, assetc::ReadIndexedPng(picture), picture, assetc::ReadBinScreen(screen),
                                      screen, assetc::ReadLines(credits), credits);
        WriteFile(argv[4], assetc::LoaderAssetsSource(rules, assets));
        return 0;
    }
    if (kind == "orderdesk" && argc == 4) {
        std::string dir = argv[2];
        assetc::OrderdeskScreens screens{
            assetc::ReadBinScreen(dir + "/intro.bin"), assetc::ReadBinScreen(dir + "/menu_request.bin"),
            assetc::ReadBinScreen(dir + "/menu_quit.bin"), assetc::ReadBinScreen(dir + "/form.bin"),
            assetc::ReadBinScreen(dir + "/exit.bin")};
        assetc::CheckOrderdeskScreens(screens, dir);
        WriteFile(argv[3], assetc::OrderdeskScreensSource(screens));
        return 0;
    }
    std::cerr << "usage: assetc loader EDITION ASSET_DIR OUT.cpp\n       assetc orderdesk ASSET_DIR OUT.cpp\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Convert(argc, argv);
    } catch (const assetc::AssetError& error) {
        std::cerr << "assetc: " << error.what() << "\n";
        return 1;
    }
}
