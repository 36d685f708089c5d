// Parameterised cases print as their name: ctest lists each case by what it
// means, the same on every run, instead of the bytes of the case object.
// A test file brings it in with `using testing_support::PrintTo;` in the
// namespace of its case structs.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace testing_support {

template <typename Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the case's own name.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace testing_support
