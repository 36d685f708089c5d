// A loader run in a directory that holds its module under names that differ
// only in case: the exact name is the module, or else the byte-wise smallest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music_support.h"
#include "program.h"
#include "run_program.h"

namespace {

using testing_support::TempDir;
using testing_support::TraceRecord;

struct NameCase {
    const char* name;
    std::string goodModule;    // holds the tune
    std::string emptyModule;   // holds nothing
    bool plays;
};

class ModuleNameCase : public testing::TestWithParam<NameCase> {};

TEST_P(ModuleNameCase, TheExactNameOrElseTheSmallestIsTheTune) {
    const NameCase& c = GetParam();
    TempDir dir;
    music_test::WriteBytes(dir.path() / c.goodModule, music_test::ReadBytes(music_test::kLoopingModule));
    music_test::WriteBytes(dir.path() / c.emptyModule, {});
    const std::vector<std::string> args = {"bannera", "--dir", dir.str(), "--key", "3000:Enter", "--timeout", "600000"};
    testing_support::RunResult run = testing_support::RunProgramHeadless({pc::kBanneraProgram}, args);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    std::vector<TraceRecord> plays;
    for (const TraceRecord& r : run.Events("minimod"))
        if (r.Get("op") == "PlayModule") plays.push_back(r);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Int("status") == 0, c.plays);
    EXPECT_EQ(run.stdoutText.find("Mod missing") == std::string::npos, c.plays) << run.stdoutText;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ModuleNameCase,
    testing::Values(NameCase{"ExactBesideAnEmptyLowerCase", "KV-1.MOD", "kv-1.mod", true},
                    NameCase{"ExactEvenWhenEmpty", "kv-1.mod", "KV-1.MOD", false},
                    NameCase{"NoneExactTakesTheSmallest", "Kv-1.mod", "kv-1.mod", true},
                    NameCase{"NoneExactSmallestIsEmpty", "kv-1.MOD", "kV-1.mod", false}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
