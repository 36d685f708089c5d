#include "sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

// ALSA's error reporter, for its signature.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

namespace pc {

namespace {
// 256 samples are about 26 ms at the player's 10 kHz: short enough that the
// music follows the picture, long enough not to underrun on a busy desktop.
constexpr Uint16 kBufferSamples = 256;
// With no sound card ALSA prints its failed configuration search to stderr
// while SDL tries the device; no sound is meant to pass without a word. SDL
// loads ALSA itself, so its error reporter is reached through the loaded library.
void QuietAlsa() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using Reporter = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setReporter = reinterpret_cast<int (*)(Reporter)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setReporter(&SilentAlsaError);
    dlclose(alsa);
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(int rate, AudioSource* source) {
    Close();
    if (rate <= 0 || source == nullptr) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    QuietAlsa();
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &SdlAudioDevice::Pull;
    wanted.userdata = this;
    source_ = source;
    // No changes allowed: SDL resamples and converts behind the callback.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        source_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ == 0) return;
    // SDL_CloseAudioDevice waits for a running callback to return and stops
    // the device's thread; nothing of ours is locked while it waits.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    source_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudioDevice::Pull(void* self, Uint8* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->source_->Render(stream, static_cast<size_t>(length));
    const int volume = device->volume_;
    if (volume == 100) return;
    for (int i = 0; i < length; ++i) stream[i] = static_cast<Uint8>(0x80 + (stream[i] - 0x80) * volume / 100);
}

}  // namespace pc
