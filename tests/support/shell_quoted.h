// One word for `sh -c`, whatever the text holds (spaces, quotes): a clone
// may live in any directory.
#pragma once

#include <string>

namespace testing_support {

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace testing_support
