// The words of the window that holds an ended program's last screen, and of
// its lines on standard error about the files it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Where a file the program wrote went, as the user should be told it: an
// absolute path without "." or "..", whatever the current directory was.
std::filesystem::path ShownPath(const std::filesystem::path& written);

// "NAME - ended, press a key to close"; when the program wrote files,
// "NAME: wrote PATH, PATH - ended, press a key to close", so that a user who
// started it from a launcher (no terminal to read) sees where they went.
std::string HeldScreenTitle(std::string_view name, const std::vector<std::filesystem::path>& shownPaths);

}  // namespace pc
