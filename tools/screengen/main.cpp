// screengen REPO_ROOT [--preview DIR]
// Writes the seed text screens, the loaders' and orderdesk's, into the tree (over the committed
// ones, which are the source from then on); with --preview also a PNG of each screen as the VGA
// shows it. Whether a screen keeps the rules is the asset converter's to say.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "screens.h"
#ifdef SCREENGEN_PREVIEW
#include "preview.h"
#endif

namespace fs = std::filesystem;
using namespace screengen;

namespace {

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "screengen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr, "usage: screengen REPO_ROOT [--preview DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path root;
    fs::path previewDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--preview" && i + 1 < args.size()) previewDir = args[++i];
        else if (root.empty() && !args[i].starts_with("--")) root = args[i];
        else return Usage();
    }
    if (root.empty()) return Usage();
#ifndef SCREENGEN_PREVIEW
    if (!previewDir.empty()) {
        std::fprintf(stderr, "screengen: built outside the release tree, no previews\n");
        return 2;
    }
#endif

    std::vector<ScreenAsset> screens;
    try {
        screens = AllScreens();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screengen: %s\n", error.what());
        return 1;
    }

    bool ok = true;
    for (const ScreenAsset& asset : screens) {
        const auto bytes = BinFileBytes(asset.screen.Bytes(), asset.sauce);
        ok = WriteFile(root / asset.path, std::string(bytes.begin(), bytes.end())) && ok;
#ifdef SCREENGEN_PREVIEW
        if (!previewDir.empty()) {
            fs::path png = previewDir / asset.path;
            png.replace_extension(".png");
            std::error_code error;
            fs::create_directories(png.parent_path(), error);
            if (std::string failure = RenderPreview(asset.screen.Bytes(), png.string()); !failure.empty()) {
                std::fprintf(stderr, "screengen: %s\n", failure.c_str());
                ok = false;
            }
        }
#endif
    }
    return ok ? 0 : 1;
}
