#include "window_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "display_layout.h"

#ifndef RELEASE_VERSION
#define RELEASE_VERSION "unknown"
#endif

namespace pc {

namespace {

struct Refused {
    std::string message;
};

int ParseInt(const std::string& text, int low, int high, const std::string& option) {
    int value = 0;
    const char* end = text.data() + text.size();
    bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (!digits || last != end || error != std::errc{} || value < low || value > high)
        throw Refused{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                      ", not '" + text + "'"};
    return value;
}

std::string Usage(std::string_view program, bool hasSound) {
    const std::string name(program);
    std::string text = "usage: " + name + " [OPTION]...\n"
                       "Runs " + name + " of the Thornvex release of 1994 in a window, as on a VGA PC under DOS.\n"
                       "\n"
                       "  --dir DIR        the program's current directory\n"
                       "  --fullscreen     start in full screen (Alt+Enter toggles it)\n"
                       "  --window         start in a window (the default)\n"
                       "  --scale N        the window is N times 640x480 (1-6; default: as large as fits)\n"
                       "  --no-hold        close the window as soon as the program ends\n";
    if (hasSound)
        text += "  --volume PERCENT the sound's volume (0-100, default 100)\n"
                "  --mute           no sound (the tune keeps its timing)\n";
    text += "  -h, --help       this text\n"
            "      --version    the release's version\n"
            "\n"
            "In a terminal, or as a bulletin board's door: " + name + " --terminal --help\n";
    return text;
}

}  // namespace

WindowCommand ParseWindowCommand(std::string_view program, const std::vector<std::string>& args,
                                 const WindowOptions& defaults, bool hasSound) {
    enum Id { kDir = 256, kFullscreen, kWindow, kScale, kNoHold, kVolume, kMute, kVersion };
    static const option kLongOptions[] = {
        {"dir", required_argument, nullptr, kDir},       {"fullscreen", no_argument, nullptr, kFullscreen},
        {"window", no_argument, nullptr, kWindow},       {"scale", required_argument, nullptr, kScale},
        {"no-hold", no_argument, nullptr, kNoHold},      {"volume", required_argument, nullptr, kVolume},
        {"mute", no_argument, nullptr, kMute},           {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},     {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> storage{std::string(program)};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    WindowCommand command{defaults, std::nullopt, {}};
    WindowOptions& o = command.options;
    const std::string name(program);
    opterr = 0;
    optind = 0;
    try {
        const int argc = static_cast<int>(storage.size());
        for (int id; (id = getopt_long(argc, argv.data(), "+:h", kLongOptions, nullptr)) != -1;) {
            const std::string value = optarg ? optarg : "";
            const std::string given = argv[optind - 1];
            switch (id) {
            case kDir: {
                std::error_code error;
                if (!std::filesystem::is_directory(value, error)) throw Refused{"--dir: no directory " + value};
                o.dosDirectory = value;
                break;
            }
            case kFullscreen: o.fullscreen = true; break;
            case kWindow: o.fullscreen = false; break;
            case kScale: o.scale = ParseInt(value, 1, kMaxWindowMultiple, "--scale"); break;
            case kNoHold: o.holdLastScreen = false; break;
            case kVolume:
                if (!hasSound) throw Refused{"unknown option " + given};
                o.volumePercent = ParseInt(value, 0, 100, "--volume");
                break;
            case kMute:
                if (!hasSound) throw Refused{"unknown option " + given};
                o.volumePercent = 0;
                break;
            case 'h': return {o, 0, Usage(program, hasSound)};
            case kVersion: return {o, 0, name + " (Thornvex release) " RELEASE_VERSION "\n"};
            case ':': throw Refused{given + " needs a value"};
            default: throw Refused{"unknown option " + given};
            }
        }
        if (optind < argc) throw Refused{std::string("takes no arguments, got '") + argv[optind] + "'"};
    } catch (const Refused& refused) {
        return {o, kWindowOptionError, name + ": " + refused.message + "\n" + Usage(program, hasSound)};
    }
    return command;
}

}  // namespace pc
