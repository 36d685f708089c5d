#include "screens.h"

#include <stdexcept>
#include <string_view>

#include "edition_table.h"

namespace screengen {

namespace {

constexpr const char* kGroup = "Thornvex Inc";

struct EditionScreen {
    std::string_view edition;
    TextCanvas (*draw)();
    SauceInfo sauce;
};

// The text screen of each edition of the loader's table.
std::vector<ScreenAsset> LoaderScreens() {
    const EditionScreen screens[] = {
        {"bannera", BannerAScreen, {"Thornvex Incorporated", "Kilnfire", kGroup, "19940305"}},
        {"bannerb", BannerBScreen, {"The Verdant Abyss", "Sable", kGroup, "19940418"}},
        {"bannerc", BannerCScreen, {"Glacier Point", "Umbra", kGroup, "19940523"}},
    };
    std::vector<ScreenAsset> assets;
    for (const editions::EditionFacts& facts : editions::kEditions) {
        const EditionScreen* found = nullptr;
        for (const EditionScreen& screen : screens)
            if (screen.edition == facts.name) found = &screen;
        if (!found) throw std::runtime_error("no text screen for the edition " + std::string(facts.name));
        assets.push_back({"loader/assets/" + std::string(facts.name) + "/textscreen.bin", found->draw(), found->sauce});
    }
    return assets;
}

}  // namespace

std::vector<ScreenAsset> AllScreens() {
    // The text screens are signed by their artists, orderdesk's screens by its programmer.
    std::vector<ScreenAsset> assets = LoaderScreens();
    std::vector<ScreenAsset> orderdesk = {
        {"orderdesk/assets/intro.bin", IntroScreen(), {"Art Requester title", "Vektor", kGroup, "19940612"}},
        {"orderdesk/assets/menu_request.bin", MenuRequestScreen(),
         {"Art Requester menu", "Vektor", kGroup, "19940612"}},
        {"orderdesk/assets/menu_quit.bin", MenuQuitScreen(), {"Art Requester menu", "Vektor", kGroup, "19940612"}},
        {"orderdesk/assets/form.bin", FormScreen(), {"Art Requester form", "Vektor", kGroup, "19940612"}},
        {"orderdesk/assets/exit.bin", ExitScreen(), {"Art Requester exit", "Vektor", kGroup, "19940612"}},
    };
    assets.insert(assets.end(), orderdesk.begin(), orderdesk.end());
    return assets;
}

}  // namespace screengen
