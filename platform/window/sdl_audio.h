// The host's default sound output as the module player's device. The player's
// 8-bit mono samples go to SDL as they are; SDL converts them to whatever the
// device takes.
#pragma once

#include <SDL_audio.h>

#include <atomic>

#include "audio_device.h"

namespace pc {

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False, silently, when there is no sound device: the program runs on
    // with the same timing and no sound.
    bool Open(int rate, AudioSource* source) override;
    void Close() override;

    bool IsOpen() const { return device_ != 0; }
    // The host's volume for what the card plays, 0 to 100: the card's own
    // samples are scaled around silence (80h) on their way to SDL.
    void SetVolume(int percent) { volume_ = percent; }

private:
    static void SDLCALL Pull(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    AudioSource* source_ = nullptr;
    std::atomic<int> volume_{100};
};

}  // namespace pc
