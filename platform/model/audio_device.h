// The host's sound device as the module player sees it: 8-bit unsigned mono
// samples at the rate the player asks for, pulled by the device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `count` samples. Called from the device's own thread (the window)
    // or while the clock advances (headless); must not block.
    virtual void Render(uint8_t* out, size_t count) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts pulling from `source` at `rate` samples a second; false when the
    // device cannot be opened (the player then stays silent).
    virtual bool Open(int rate, AudioSource* source) = 0;
    // Stops pulling. When it returns, `source` is no longer called.
    virtual void Close() = 0;
};

}  // namespace pc
