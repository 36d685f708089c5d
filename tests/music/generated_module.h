// Small modules built in the test with the project's module writer, for
// cases that the tunes at hand do not show.
#pragma once

#include <cstdint>
#include <vector>

#include "module_writer.h"

namespace music_test {

inline constexpr uint16_t kPeriodC2 = 428;

// A module titled `title` whose sample 1 is a looped square wave at full
// volume, with no patterns yet.
inline modwriter::Module SquareWaveModule(const char* title) {
    modwriter::Module module;
    module.title = title;
    modwriter::Sample& square = module.samples[0];
    square.name = "square";
    square.volume = 64;
    for (int i = 0; i < 64; ++i) square.data.push_back(static_cast<int8_t>(i < 32 ? 80 : -80));
    square.loopStart = 0;
    square.loopLength = 64;
    return module;
}

// Two orders, patterns 0 and 1, with `restartByte` in the header's restart
// position. One looped square wave plays C-2 from the first row of pattern 0
// and C-3 from the first row of pattern 1 at speed 1, so each pattern lasts
// 1.28 s and the two halves of the song sound different.
inline std::vector<uint8_t> TwoOrderModule(uint8_t restartByte) {
    constexpr uint16_t kPeriodC3 = 214;
    modwriter::Module module = SquareWaveModule("two orders");
    module.patterns.resize(2);
    module.patterns[0].rows[0][0] = modwriter::Cell{kPeriodC2, 1, 0xF, 0x01};
    module.patterns[1].rows[0][0] = modwriter::Cell{kPeriodC3, 1, 0, 0};
    module.orders = {0, 1};
    std::vector<uint8_t> bytes = modwriter::WriteModule(module);
    bytes[951] = restartByte;
    return bytes;
}

// One looped square wave at C-2 on `channel` (0-3) alone, the other three
// silent, in one pattern that loops: which channel volume it is heard at
// shows which channel that volume reached.
inline std::vector<uint8_t> OneChannelModule(int channel) {
    modwriter::Module module = SquareWaveModule("one channel");
    module.patterns.resize(1);
    module.patterns[0].rows[0][channel] = modwriter::Cell{kPeriodC2, 1, 0, 0};
    module.orders = {0};
    return modwriter::WriteModule(module);
}

inline constexpr size_t kTwoOrderSongSamples = 2 * 64 * 200;   // rows of 20 ms at 10,000 Hz

}  // namespace music_test
