#include "minimod.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "audio_device.h"
#include "dos_files.h"
#include "dos_services.h"
#include "machine.h"
#include "mod_format.h"
#include "module_engine.h"

namespace pc {

namespace {

constexpr uint16_t kSongEndLoop = 4;
constexpr uint32_t kFullVolume = 0xFFFFFFFF;

// The Sound Blaster's DSP plays at 1,000,000 / (256 - time constant) samples a
// second, so a requested rate becomes the nearest rate below it that the card
// can make (10,000 Hz exactly), within what 8-bit mono output allows.
int SoundBlasterRate(uint16_t requested) {
    constexpr int kLowest = 4000, kHighest = 22222;
    int rate = requested < kLowest ? kLowest : requested > kHighest ? kHighest : requested;
    int timeConstant = 256 - 1'000'000 / rate;
    return 1'000'000 / (256 - timeConstant);
}

// The tune as the sound device pulls it. The program thread hands it over
// whole at the device's Open and takes it back after Close; in between it
// only posts new channel volumes through one atomic word.
class Tune final : public AudioSource {
public:
    Tune(std::unique_ptr<ModuleEngine> engine, int rate, uint32_t volumes)
        : engine_(std::move(engine)), rate_(rate), volumes_(volumes) {
        Apply(volumes);
    }

    void PostVolumes(uint32_t volumes) { volumes_.store(volumes, std::memory_order_release); }

    void Render(uint8_t* out, size_t count) override {
        uint32_t volumes = volumes_.load(std::memory_order_acquire);
        if (volumes != applied_) Apply(volumes);
        engine_->Render(rate_, out, count);
    }

private:
    void Apply(uint32_t volumes) {
        for (int channel = 0; channel < mod::kChannels; ++channel)
            engine_->SetChannelGain(channel, static_cast<double>((volumes >> (8 * channel)) & 0xFF) / 255.0);
        applied_ = volumes;
    }

    std::unique_ptr<ModuleEngine> engine_;
    int rate_;
    std::atomic<uint32_t> volumes_;
    uint32_t applied_ = 0;
};

// The player's state on one machine, which owns it.
struct Player final : OptionalDevice {
    AudioDevice* detected = nullptr;   // the card that DetectSoundDevices found
    uint32_t volumes = kFullVolume;    // channel 1 in the low byte
    std::unique_ptr<Tune> tune;        // while a tune plays
    AudioDevice* device = nullptr;     // open while a tune plays on it
    bool holdsMemory = false;
    uint16_t segment = 0;

    // A machine that goes while a tune plays stops the device pulling it;
    // the module's memory goes with the machine.
    ~Player() override {
        if (device) device->Close();
    }
};

Player& ThePlayer() {
    std::unique_ptr<OptionalDevice>& slot = M().player;
    if (!slot) slot = std::make_unique<Player>();
    return static_cast<Player&>(*slot);
}

uint16_t FreeAndFail(uint16_t segment, uint16_t status) {
    M().memory.Free(segment);
    return status;
}

uint16_t Start(uint16_t device, uint16_t outputRate, uint16_t noVolumeSlide, uint16_t songEndMode,
               const std::string& fileName) {
    Player& player = ThePlayer();
    if (player.tune) return kMiniModAlreadyPlaying;
    if (fileName.empty() || fileName.size() > kMiniModMaxFileName) return kMiniModBadFile;

    uint16_t handle = 0;
    if (DosOpen(fileName, kDosAccessRead, handle) != 0) return kMiniModBadFile;
    uint64_t size = 0;   // a host file may be larger than any DOS file
    if (DosFileSize(handle, size) != 0) {
        DosClose(handle);
        return kMiniModBadFile;
    }
    uint16_t segment = 0;
    if (M().memory.Allocate(size, segment) != 0) {
        DosClose(handle);
        return kMiniModOutOfMemory;
    }
    size_t done = 0;
    int readError = size == 0 ? 0 : DosRead(handle, M().memory.Data(segment), size, done);
    DosClose(handle);
    if (readError != 0 || done != size) return FreeAndFail(segment, kMiniModBadFile);

    std::span<uint8_t> image(M().memory.Data(segment), size);
    mod::Layout layout;
    if (mod::CheckModule(image, &layout) != mod::Verdict::Ok) return FreeAndFail(segment, kMiniModBadFile);
    if (noVolumeSlide == 1) mod::StripVolumeSlides(image, layout);
    // The player's loop goes back to the first order position; the header's
    // restart byte is not its business.
    if (songEndMode == kSongEndLoop) mod::RestartAtFirstOrder(image);
    auto engine = LoadModuleEngine(image.first(layout.requiredBytes));
    if (!engine) return FreeAndFail(segment, kMiniModBadFile);
    engine->SetLoopForever(songEndMode == kSongEndLoop);

    int rate = SoundBlasterRate(outputRate);
    auto tune = std::make_unique<Tune>(std::move(engine), rate, player.volumes);
    // Only the Sound Blaster that detection found makes sound; anything else
    // plays the tune in silence, still with status 0.
    AudioDevice* out = nullptr;
    if (device == kMiniModSoundBlaster && player.detected && player.detected == M().host.Audio()) out = player.detected;
    if (out && !out->Open(rate, tune.get())) out = nullptr;

    player.tune = std::move(tune);
    player.device = out;
    player.holdsMemory = true;
    player.segment = segment;
    return kMiniModPlaying;
}

void Release() {
    Player& player = ThePlayer();
    if (!player.tune) return;
    if (player.device) player.device->Close();   // from here on nothing pulls the tune
    player.device = nullptr;
    player.tune.reset();
    if (player.holdsMemory) M().memory.Free(player.segment);
    player.holdsMemory = false;
}

TraceEvent Op(std::string_view name) { return TraceEvent("minimod").Str("op", name); }

}  // namespace

void DetectSoundDevices() {
    ServiceCall call;
    ThePlayer().detected = M().host.Audio();
    M().Emit(Op("DetectSoundDevices"));
}

void SetChannelVolumes(uint8_t channel1, uint8_t channel2, uint8_t channel3, uint8_t channel4) {
    ServiceCall call;
    const uint8_t volumes[] = {channel1, channel2, channel3, channel4};
    Player& player = ThePlayer();
    player.volumes = static_cast<uint32_t>(channel1) | static_cast<uint32_t>(channel2) << 8 |
                     static_cast<uint32_t>(channel3) << 16 | static_cast<uint32_t>(channel4) << 24;
    if (player.tune) player.tune->PostVolumes(player.volumes);
    M().Emit(Op("SetChannelVolumes").Hex("volumes", volumes, sizeof volumes));
}

void PlayModule(uint16_t& status, uint16_t device, uint16_t outputRate, uint16_t noVolumeSlide,
                uint16_t songEndMode, std::string_view fileName) {
    ServiceCall call;
    const std::string name(fileName);   // the caller's variable may change once we return
    status = Start(device, outputRate, noVolumeSlide, songEndMode, name);
    M().Emit(Op("PlayModule")
                 .Int("device", device)
                 .Int("rate", outputRate)
                 .Int("noVolumeSlide", noVolumeSlide)
                 .Int("songEndMode", songEndMode)
                 .Str("file", DosNameToHost(name))
                 .Int("status", status));
}

void StopModule() {
    ServiceCall call;
    Release();
    M().Emit(Op("StopModule"));
}

void MiniModExitProc() { Release(); }

bool MiniModIdle() {
    const Player& player = ThePlayer();
    return !player.tune && !player.device && !player.holdsMemory;
}

}  // namespace pc
