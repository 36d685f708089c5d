// The module engine over libopenmpt, set up to mix as a Sound Blaster
// player of the early 1990s did: no interpolation, no Amiga filter, no
// volume ramping, no dither, then cut to 8 bits.
#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <ostream>
#include <string>

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "module_engine.h"

namespace pc {

namespace {

// The library reports what it finds odd in a file; the player keeps quiet.
std::ostream& DiscardLog() {
    static std::ostream discard(nullptr);
    return discard;
}

const std::map<std::string, std::string>& LoadSettings() {
    static const std::map<std::string, std::string> settings = {
        {"play.at_end", "stop"},                    // a song that does not loop ends exactly at its end
        {"render.resampler.emulate_amiga", "0"},    // plain sample stepping instead of Paula's filters
        {"dither", "0"},
    };
    return settings;
}

class OpenmptEngine final : public ModuleEngine {
public:
    explicit OpenmptEngine(std::span<const uint8_t> module)
        : module_(module.data(), module.size(), DiscardLog(), LoadSettings()) {
        module_.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
        module_.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
        module_.set_repeat_count(0);
        interactive_ = static_cast<openmpt::ext::interactive*>(module_.get_interface(openmpt::ext::interactive_id));
        channels_ = std::min(module_.get_num_channels(), static_cast<int32_t>(gains_.size()));
    }

    // The library tries every format it knows, and a file that passed the MOD
    // check may still start like another one (an "IMPM" or an extended
    // module's header in the title): only a four-channel MOD is played.
    bool Usable() const {
        return interactive_ != nullptr && module_.get_metadata("type") == "mod" && module_.get_num_channels() == 4;
    }

    void SetLoopForever(bool loop) override { module_.set_repeat_count(loop ? -1 : 0); }

    void SetChannelGain(int channel, double gain) override {
        if (channel < 0 || channel >= channels_) return;
        gains_[static_cast<size_t>(channel)] = std::clamp(gain, 0.0, 1.0);
        interactive_->set_channel_volume(channel, gains_[static_cast<size_t>(channel)]);
    }

    size_t Render(int rate, uint8_t* out, size_t count) override {
        size_t produced = 0;
        bool ended = false;
        while (produced < count && !ended) {
            size_t want = std::min(count - produced, mix_.size());
            size_t got = module_.read(rate, want, mix_.data());
            for (size_t i = 0; i < got; ++i) out[produced + i] = ToUnsigned8(mix_[i]);
            produced += got;
            ended = got < want;
        }
        std::fill(out + produced, out + count, kSilence8);
        return produced;
    }

    double DurationSeconds() const override { return module_.get_duration_seconds(); }

private:
    openmpt::module_ext module_;
    openmpt::ext::interactive* interactive_ = nullptr;
    int32_t channels_ = 0;
    std::array<double, 4> gains_{1.0, 1.0, 1.0, 1.0};
    std::array<int16_t, 512> mix_{};
};

}  // namespace

std::unique_ptr<ModuleEngine> LoadModuleEngine(std::span<const uint8_t> module) {
    try {
        auto engine = std::make_unique<OpenmptEngine>(module);
        if (!engine->Usable()) return nullptr;
        return engine;
    } catch (const std::exception&) {
        return nullptr;   // the library's reasons do not matter to the player: it cannot play the file
    }
}

}  // namespace pc
