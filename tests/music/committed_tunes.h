// The two tunes committed with the loaders, read from the source tree for the
// tests that check them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef REPO_ROOT
#error "REPO_ROOT must name the repository's root folder"
#endif

namespace committed_tunes {

inline constexpr const char* kPaths[] = {"loader/assets/bannera/KV-1.MOD", "loader/assets/bannerb/KV-3.MOD"};

// The file's bytes; empty when it is missing.
inline std::vector<std::uint8_t> Read(const std::string& path) {
    std::ifstream in(std::string(REPO_ROOT) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test name for a tune's path: "KV1", "KV3".
inline std::string TestName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name;
    for (char c : path.substr(slash + 1, path.rfind('.') - slash - 1))
        if (c != '-') name += c;
    return name;
}

}  // namespace committed_tunes
