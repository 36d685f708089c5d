// What the module player needs of a mixing engine: a module loaded from
// memory, rendered to 8-bit unsigned mono at a given rate, with a volume per
// channel and a song that either loops for ever or ends after one pass.
// One library stands behind it (module_engine_openmpt.cpp). What the interface
// buys: libopenmpt's header and types stay in that one file, so the player,
// its sound thread and the tests compile without them and see only these
// four calls, and the MOD format check stays apart from the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pc {

// The 8-bit DAC's level for no signal.
inline constexpr uint8_t kSilence8 = 0x80;

// A 16-bit mix sample rounded to the 8-bit unsigned sample a Sound Blaster
// plays, clipped at both ends.
constexpr uint8_t ToUnsigned8(int16_t sample) {
    int rounded = (static_cast<int>(sample) + 128) >> 8;
    if (rounded > 127) rounded = 127;
    return static_cast<uint8_t>(rounded + 128);
}

class ModuleEngine {
public:
    virtual ~ModuleEngine() = default;

    // true: after the last order position the song goes on from its start.
    virtual void SetLoopForever(bool loop) = 0;
    // 0.0 silent to 1.0 full, for channel 0 to 3.
    virtual void SetChannelGain(int channel, double gain) = 0;
    // Mixes `count` samples at `rate`. Returns how many came from the song;
    // the rest, after the end of a song that does not loop, are silence.
    // Allocates nothing and takes no lock, so it may run in an audio callback.
    virtual size_t Render(int rate, uint8_t* out, size_t count) = 0;
    // One pass of the song, in seconds.
    virtual double DurationSeconds() const = 0;
};

// The engine for a module image; nullptr when the library cannot read it as
// a four-channel MOD.
// The image is copied: the caller may free it afterwards.
std::unique_ptr<ModuleEngine> LoadModuleEngine(std::span<const uint8_t> module);

}  // namespace pc
