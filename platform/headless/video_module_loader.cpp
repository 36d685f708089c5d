#include "video_module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#ifndef VIDEO_MODULE_FROM_BIN
#define VIDEO_MODULE_FROM_BIN "../lib/thornvex-release"
#endif

namespace pc {

namespace {

constexpr char kModuleName[] = "pcrun-video.so";

}  // namespace

std::unique_ptr<VideoEncoder> LoadVideoModule(std::string& why) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        why = "cannot tell where pcrun is, so no video capture module";
        return nullptr;
    }
    const fs::path here = program.parent_path();
    const std::vector<fs::path> candidates = {(here / VIDEO_MODULE_FROM_BIN / kModuleName).lexically_normal(),
                                              here / kModuleName};
    for (const fs::path& path : candidates) {
        if (!fs::exists(path, error)) continue;
        // Loaded once and kept for the rest of the process: its encoder's
        // code must outlive the encoder.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* text = dlerror();
            why = "the video capture module cannot be loaded (" + std::string(text ? text : path.string()) + ")";
            return nullptr;
        }
        auto make = reinterpret_cast<MakeVideoEncoder>(dlsym(module, kVideoEncoderEntry));
        if (!make) {
            why = path.string() + " is no video capture module";
            return nullptr;
        }
        return std::unique_ptr<VideoEncoder>(make());
    }
    why = "no video capture installed (no " + std::string(kModuleName) + " in " + candidates.front().parent_path().string() +
          "; it comes with the thornvex-release-tools package)";
    return nullptr;
}

}  // namespace pc
