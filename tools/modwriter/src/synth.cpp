#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "module.h"
#include "note_table.h"

namespace modwriter {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void Fail(const std::string& message) { throw std::invalid_argument(message); }

bool IsWhole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

double SamplesOfMs(double ms) { return ms * kBaseRateHz / 1000.0; }

// xorshift32: tiny, fixed sequence for a given seed on every platform.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

void ValidateLayer(const Layer& layer, const SampleRecipe& recipe, std::size_t index) {
    const std::string where = "layer " + std::to_string(index + 1) + ": ";
    const bool looped = recipe.loopLength > 0;
    const bool noise = layer.wave == Wave::Noise;
    if (!noise && !layer.cycle && !layer.sweep) Fail(where + "needs a cycle or a sweep");
    if (layer.cycle && *layer.cycle <= 0) Fail(where + "cycle must be positive");
    if (noise && layer.cycle && !IsWhole(*layer.cycle)) Fail(where + "noise cycle must be whole");
    if (layer.ratio <= 0) Fail(where + "ratio must be positive");
    if (layer.sweep && (layer.sweep->fromHz <= 0 || layer.sweep->toHz <= 0 || layer.sweep->timeMs <= 0)) {
        Fail(where + "sweep values must be positive");
    }
    if (layer.width <= 0 || layer.width >= 1) Fail(where + "width must lie between 0 and 1");
    if (layer.pwm && (layer.pwm->low <= 0 || layer.pwm->high >= 1 || layer.pwm->low > layer.pwm->high ||
                      layer.pwm->periods < 1)) {
        Fail(where + "pwm needs 0 < low <= high < 1 and at least one period");
    }
    if ((layer.pwm || layer.width != 0.5) && layer.wave != Wave::Pulse) Fail(where + "width and pwm apply to pulse only");
    const bool partialsMeaningful = layer.wave == Wave::Saw || layer.wave == Wave::Square || layer.wave == Wave::Pulse;
    if (layer.harmonics < 0 || (layer.harmonics > 0 && !partialsMeaningful)) {
        Fail(where + "harmonics apply to saw, square and pulse");
    }
    if (layer.attackMs < 0 || layer.decayMs < 0) Fail(where + "attack and decay cannot be negative");
    if (layer.sustain < 0 || layer.sustain > 1) Fail(where + "sustain must lie in 0..1");
    if (layer.lowpass < 0 || layer.lowpass > 1 || layer.highpass < 0 || layer.highpass > 1) {
        Fail(where + "filter coefficients must lie in 0..1");
    }
    if (!looped || noise) return;  // noise is silent inside a loop
    if (layer.sweep) Fail(where + "a sweep never repeats, so it cannot sit in a looped sample");
    if (layer.lowpass > 0 || layer.highpass > 0) Fail(where + "filters would make the loop click");
    const double cyclesInLoop = static_cast<double>(recipe.loopLength) * layer.ratio / *layer.cycle;
    if (!IsWhole(cyclesInLoop) || cyclesInLoop < 0.5) {
        Fail(where + "loop length holds " + std::to_string(cyclesInLoop) + " cycles; it must be a whole number");
    }
}

double Envelope(const Layer& layer, double t) {
    const double attack = SamplesOfMs(layer.attackMs);
    if (t < attack) return t / attack;
    if (layer.decayMs == 0) return 1;
    return layer.sustain + (1 - layer.sustain) * std::exp(-(t - attack) / SamplesOfMs(layer.decayMs));
}

double PulseWidth(const Layer& layer, std::size_t i, double span) {
    if (!layer.pwm) return layer.width;
    const double lfo = (1 - std::cos(kTwoPi * static_cast<double>(i) / span * layer.pwm->periods)) / 2;
    return layer.pwm->low + (layer.pwm->high - layer.pwm->low) * lfo;
}

// Wave shapes over one cycle, phase in 0..1, without DC offset.
double Oscillator(const Layer& layer, double phase, double width) {
    const int partials = layer.harmonics;
    switch (layer.wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle: return 1 - 4 * std::abs(phase - 0.5);
        case Wave::Saw: {
            if (partials == 0) return 2 * phase - 1;
            double sum = 0;
            for (int k = 1; k <= partials; ++k) sum -= std::sin(kTwoPi * k * phase) / k;
            return sum * 2 / std::numbers::pi;
        }
        case Wave::Square:
        case Wave::Pulse: {
            const double duty = layer.wave == Wave::Square ? 0.5 : width;
            if (partials == 0) return (phase < duty ? 1.0 : -1.0) - (2 * duty - 1);
            double sum = 0;
            for (int k = 1; k <= partials; ++k) {
                sum += std::sin(std::numbers::pi * k * duty) / k * std::cos(kTwoPi * k * (phase - duty / 2));
            }
            return sum * 4 / std::numbers::pi;
        }
        case Wave::Noise: break;
    }
    return 0;
}

void ApplyFilters(const Layer& layer, std::vector<double>& signal) {
    if (layer.lowpass > 0) {
        double state = 0;
        for (double& x : signal) x = state += layer.lowpass * (x - state);
    }
    if (layer.highpass > 0) {
        double state = 0;
        for (double& x : signal) {
            state += layer.highpass * (x - state);
            x -= state;
        }
    }
}

std::vector<double> RenderLayer(const Layer& layer, const SampleRecipe& recipe, std::size_t index) {
    const bool looped = recipe.loopLength > 0;
    const double span = static_cast<double>(looped ? recipe.loopLength : recipe.length);
    std::vector<double> out(recipe.length, 0.0);
    NoiseSource noise(recipe.seed + static_cast<std::uint32_t>(index) * 7919u);
    const auto hold = static_cast<std::size_t>(layer.cycle.value_or(1));
    double noiseValue = 0;
    double sweepPhase = 0;
    for (std::size_t i = 0; i < recipe.length; ++i) {
        const bool inLoop = looped && i >= recipe.loopStart;
        const double t = static_cast<double>(inLoop ? recipe.loopStart : i);
        double value;
        if (layer.wave == Wave::Noise) {
            if (inLoop) break;
            if (i % hold == 0) noiseValue = noise.Next();
            value = noiseValue;
        } else if (layer.sweep) {
            const Sweep& s = *layer.sweep;
            const double hz = s.toHz + (s.fromHz - s.toHz) * std::exp(-static_cast<double>(i) / SamplesOfMs(s.timeMs));
            value = Oscillator(layer, sweepPhase - std::floor(sweepPhase), layer.width);
            sweepPhase += hz * layer.ratio / kBaseRateHz;
        } else {
            // A loop holds whole cycles, so counting from the last multiple
            // of its length keeps the phase the same; it also makes every
            // pass of the loop bit-identical.
            const std::size_t position = looped ? i % recipe.loopLength : i;
            const double phase = static_cast<double>(position) * layer.ratio / *layer.cycle;
            value = Oscillator(layer, phase - std::floor(phase), PulseWidth(layer, position, span));
        }
        out[i] = value * Envelope(layer, t) * layer.mix;
    }
    ApplyFilters(layer, out);
    return out;
}

}  // namespace

void ValidateRecipe(const SampleRecipe& recipe) {
    if (recipe.length % 2 != 0) Fail("length must be even");
    if (recipe.length > kMaxSampleBytes) Fail("length above 131070 bytes");
    if (recipe.length > 0 && recipe.layers.empty()) Fail("a sample with a length needs at least one layer");
    if (recipe.level <= 0 || recipe.level > 1) Fail("level must lie in 0..1");
    if (recipe.loopLength > 0) {
        if (recipe.loopStart % 2 != 0 || recipe.loopLength % 2 != 0) Fail("loop start and length must be even");
        if (recipe.loopStart + recipe.loopLength > recipe.length) Fail("loop runs past the end of the sample");
    }
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) ValidateLayer(recipe.layers[i], recipe, i);
}

std::vector<std::int8_t> RenderSample(const SampleRecipe& recipe) {
    ValidateRecipe(recipe);
    std::vector<double> mix(recipe.length, 0.0);
    for (std::size_t index = 0; index < recipe.layers.size(); ++index) {
        const std::vector<double> layer = RenderLayer(recipe.layers[index], recipe, index);
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += layer[i];
    }
    // Once a one-shot sample has played, the player repeats its first
    // word, so that word must be silent. It is silenced before the peak is
    // measured, so that what sounds still reaches the requested level.
    if (recipe.loopLength == 0 && mix.size() >= 2) mix[0] = mix[1] = 0;
    double peak = 0;
    for (double x : mix) peak = std::max(peak, std::abs(x));
    const double scale = peak > 0 ? recipe.level * 127.0 / peak : 0.0;
    std::vector<std::int8_t> out(recipe.length);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        out[i] = static_cast<std::int8_t>(std::clamp(std::lround(mix[i] * scale), -128L, 127L));
    }
    return out;
}

}  // namespace modwriter
