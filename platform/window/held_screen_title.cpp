#include "held_screen_title.h"

namespace pc {

std::filesystem::path ShownPath(const std::filesystem::path& written) {
    std::error_code error;
    return std::filesystem::absolute(written, error).lexically_normal();
}

std::string HeldScreenTitle(std::string_view name, const std::vector<std::filesystem::path>& shownPaths) {
    std::string title(name);
    for (size_t i = 0; i < shownPaths.size(); ++i) title += (i == 0 ? ": wrote " : ", ") + shownPaths[i].string();
    return title + " - ended, press a key to close";
}

}  // namespace pc
