#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace modwriter {
namespace {

Layer Tone(Wave wave, double cycle) {
    Layer layer;
    layer.wave = wave;
    layer.cycle = cycle;
    return layer;
}

SampleRecipe PulseLead() {
    SampleRecipe recipe;
    recipe.length = 1024;
    recipe.loopStart = 256;
    recipe.loopLength = 768;
    Layer pulse = Tone(Wave::Pulse, 32);
    pulse.pwm = PulseWidthModulation{0.2, 0.7, 3};
    pulse.attackMs = 5;
    pulse.decayMs = 20;
    pulse.sustain = 0.6;
    Layer fifth = Tone(Wave::Saw, 32);
    fifth.ratio = 1.5;
    fifth.harmonics = 6;
    fifth.mix = 0.3;
    Layer breath;
    breath.wave = Wave::Noise;
    breath.decayMs = 3;
    breath.mix = 0.2;
    recipe.layers = {pulse, fifth, breath};
    return recipe;
}

SampleRecipe Kick() {
    SampleRecipe recipe;
    recipe.length = 2000;
    Layer body;
    body.wave = Wave::Sine;
    body.sweep = Sweep{160, 45, 20};
    body.decayMs = 60;
    Layer click;
    click.wave = Wave::Noise;
    click.decayMs = 2;
    click.mix = 0.3;
    click.lowpass = 0.5;
    recipe.layers = {body, click};
    return recipe;
}

int Peak(const std::vector<std::int8_t>& data, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(data[i])));
    return peak;
}

TEST(Synth, SameRecipeGivesSameBytes) {
    EXPECT_EQ(RenderSample(PulseLead()), RenderSample(PulseLead()));
    EXPECT_EQ(RenderSample(Kick()), RenderSample(Kick()));
}

TEST(Synth, SeedChoosesTheNoise) {
    SampleRecipe other = Kick();
    other.seed = 2;
    EXPECT_NE(RenderSample(Kick()), RenderSample(other));
}

// Rendering one loop more must repeat the loop exactly: the loop is
// periodic, so the player's wrap from its end to its start is seamless.
TEST(Synth, LoopRepeatsSeamlessly) {
    const SampleRecipe recipe = PulseLead();
    SampleRecipe longer = recipe;
    longer.length += recipe.loopLength;
    const std::vector<std::int8_t> once = RenderSample(recipe);
    const std::vector<std::int8_t> twice = RenderSample(longer);
    ASSERT_TRUE(std::equal(once.begin(), once.end(), twice.begin()));
    for (std::size_t i = 0; i < recipe.loopLength; ++i) {
        ASSERT_EQ(twice[recipe.loopStart + i], twice[recipe.loopStart + recipe.loopLength + i]) << i;
    }
}

TEST(Synth, NormalisesToTheRequestedLevel) {
    SampleRecipe recipe = Kick();
    EXPECT_EQ(Peak(RenderSample(recipe), 0, recipe.length), 127);
    recipe.level = 0.5;
    EXPECT_NEAR(Peak(RenderSample(recipe), 0, recipe.length), 64, 1);
}

// A one-shot whose loudest moment is its very first word, which is
// silenced, is still normalised to full level over what it plays.
TEST(Synth, OneShotReachesFullLevelAfterItsSilencedStart) {
    SampleRecipe recipe;
    recipe.length = 400;
    Layer tick;
    tick.wave = Wave::Noise;
    tick.decayMs = 1;  // all but gone after the first few bytes
    recipe.layers = {tick};
    const std::vector<std::int8_t> data = RenderSample(recipe);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(Peak(data, 2, recipe.length), 127);
}

// A negative mix turns a layer upside down, so two samples' hits can be
// made to push the same way where they start together.
TEST(Synth, NegativeMixInvertsTheLayer) {
    SampleRecipe inverted = Kick();
    for (Layer& layer : inverted.layers) layer.mix = -layer.mix;
    const std::vector<std::int8_t> upright = RenderSample(Kick());
    const std::vector<std::int8_t> flipped = RenderSample(inverted);
    ASSERT_EQ(upright.size(), flipped.size());
    for (std::size_t i = 0; i < upright.size(); ++i) {
        ASSERT_NEAR(flipped[i], -upright[i], 1) << i;  // rounding of halves may differ by one
    }
    EXPECT_GT(Peak(flipped, 0, 400), 100);
}

TEST(Synth, DecayFadesAndOneShotStartsSilent) {
    const std::vector<std::int8_t> kick = RenderSample(Kick());
    EXPECT_EQ(kick[0], 0);
    EXPECT_EQ(kick[1], 0);
    EXPECT_GT(Peak(kick, 0, 400), 4 * Peak(kick, 1600, 2000));
}

TEST(Synth, AttackRisesFromSilence) {
    SampleRecipe recipe;
    recipe.length = 2000;
    Layer pad = Tone(Wave::Triangle, 40);
    pad.attackMs = 200;  // longer than the sample
    recipe.layers = {pad};
    const std::vector<std::int8_t> data = RenderSample(recipe);
    EXPECT_LT(Peak(data, 0, 200), Peak(data, 1800, 2000) / 4);
}

TEST(Synth, RejectsRecipesThatCannotLoopOrPlay) {
    const struct {
        const char* fault;
        void (*spoil)(SampleRecipe&);
    } cases[] = {
        {"loop not whole cycles", [](SampleRecipe& s) { s.loopLength = 760; }},
        {"fifth not whole in loop", [](SampleRecipe& s) { s.layers[1].ratio = 1.49; }},
        {"sweep in loop", [](SampleRecipe& s) { s.layers[0].sweep = Sweep{100, 50, 10}; }},
        {"filter in loop", [](SampleRecipe& s) { s.layers[0].lowpass = 0.5; }},
        {"no pitch", [](SampleRecipe& s) { s.layers[1].cycle.reset(); }},
        {"odd length", [](SampleRecipe& s) { s.length = 1023; }},
        {"loop past end", [](SampleRecipe& s) { s.loopStart = 258; }},
        {"harmonics on sine", [](SampleRecipe& s) { s.layers[1].wave = Wave::Sine; }},
        {"width off pulse", [](SampleRecipe& s) { s.layers[1].width = 0.3; }},
        {"pwm range", [](SampleRecipe& s) { s.layers[0].pwm->high = 1.0; }},
        {"sustain", [](SampleRecipe& s) { s.layers[0].sustain = 1.5; }},
        {"level", [](SampleRecipe& s) { s.level = 0; }},
        {"no layers", [](SampleRecipe& s) { s.layers.clear(); }},
    };
    for (const auto& c : cases) {
        SampleRecipe recipe = PulseLead();
        c.spoil(recipe);
        EXPECT_THROW(ValidateRecipe(recipe), std::invalid_argument) << c.fault;
    }
    EXPECT_NO_THROW(ValidateRecipe(PulseLead()));
    EXPECT_NO_THROW(ValidateRecipe(Kick()));
}

}  // namespace
}  // namespace modwriter
