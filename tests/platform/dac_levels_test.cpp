// The DAC level conversion: every 6-bit value, and the inverse over every
// 8-bit level.
#include <gtest/gtest.h>

#include <cmath>

#include "dac_levels.h"

namespace {

TEST(DacLevels, EachSixBitValueIsItsRoundedShareOf255) {
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(pc::Dac6To8(static_cast<uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
        if (v > 0) {
            EXPECT_GT(pc::Dac6To8(static_cast<uint8_t>(v)), pc::Dac6To8(static_cast<uint8_t>(v - 1))) << v;
        }
    }
    EXPECT_EQ(pc::Dac6To8(0x15), 85);
    EXPECT_EQ(pc::Dac6To8(0x2A), 170);
    EXPECT_EQ(pc::Dac6To8(0x3F), 255);
}

TEST(DacLevels, TheInverseFindsExactlyTheSixtyFourLevels) {
    int found = 0;
    for (int level = 0; level < 256; ++level) {
        std::optional<uint8_t> value = pc::Dac8To6(static_cast<uint8_t>(level));
        bool made = false;
        for (int v = 0; v < 64; ++v) made = made || pc::Dac6To8(static_cast<uint8_t>(v)) == level;
        ASSERT_EQ(value.has_value(), made) << level;
        if (value) {
            ++found;
            EXPECT_EQ(pc::Dac6To8(*value), level);
        }
    }
    EXPECT_EQ(found, 64);
}

}  // namespace
