// pcrun --type: the text's characters reach the keyboard one a millisecond
// from the time given, as the trace's key events show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bios_keyboard.h"
#include "run_program.h"

namespace {

// Reads five keys and ends.
int ReadFiveKeys() {
    for (int i = 0; i < 5; ++i) pc::BiosReadKey();
    return 0;
}

const std::vector<pc::Program> kPrograms = {{"reader", ReadFiveKeys}};

TEST(PcrunType, OneCharacterAMillisecondFromTheTimeGiven) {
    const testing_support::RunResult run =
        testing_support::RunProgramHeadless(kPrograms, {"reader", "--type", "250:Hi!", "--key", "400:Enter",
                                                        "--type", "300:a"});
    ASSERT_EQ(run.exitCode, 0);
    struct Stored {
        int64_t us;   // the trace's time, in microseconds
        std::string word;
    };
    std::vector<Stored> stored;
    for (const auto& key : run.Events("key")) stored.push_back({key.Int("t"), key.Get("word")});
    // Scan code and character of each: H 2348, i 1769, ! 0221, a 1E61, Enter 1C0D.
    const std::vector<Stored> expected = {
        {250'000, "2348"}, {251'000, "1769"}, {252'000, "0221"}, {300'000, "1e61"}, {400'000, "1c0d"}};
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stored[i].us, expected[i].us) << "key " << i;
        EXPECT_EQ(stored[i].word, expected[i].word) << "key " << i;
    }
}

}  // namespace
