#include "big_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "failure.h"

namespace picturegen {
namespace {

constexpr Letterforms kAllForms[] = {Letterforms::kChiselled, Letterforms::kRounded, Letterforms::kAngular};

// The letter sampled on a grid of 8 x 8 points per unit, as a string of '#' and '.'.
std::string Sampled(const BigGlyph& glyph) {
    std::string samples;
    for (double v = 1.0 / 16; v < kBigGlyphHeight; v += 1.0 / 8)
        for (double u = 1.0 / 16; u < glyph.width; u += 1.0 / 8) samples += glyph.Covers(u, v) ? '#' : '.';
    return samples;
}

// The letters of the three logos, each in the set that draws it.
struct LogoLetters {
    Letterforms forms;
    const char* text;
};
constexpr LogoLetters kLogos[] = {
    {Letterforms::kChiselled, "THORNVEX"},
    {Letterforms::kRounded, "VERDANT ABYSS"},
    {Letterforms::kAngular, "GLACIER POINT"},
};

TEST(BigGlyph, EveryLogoLetterHasInkAndAnOpenBackground) {
    for (const LogoLetters& logo : kLogos) {
        for (const char* c = logo.text; *c; ++c) {
            if (*c == ' ') continue;
            const std::string samples = Sampled(BigGlyphFor(logo.forms, *c));
            const auto ink = std::count(samples.begin(), samples.end(), '#');
            // A letter drawn as a solid block or nearly empty means a piece was cut or placed wrongly.
            EXPECT_GT(ink, static_cast<long>(samples.size() / 5)) << logo.text << " '" << *c << "'";
            EXPECT_LT(ink, static_cast<long>(samples.size() * 19 / 20)) << logo.text << " '" << *c << "'";
        }
    }
}

TEST(BigGlyph, TheSetsDrawSharedLettersDifferently) {
    for (char c : std::string("TENRA")) {
        for (std::size_t i = 0; i < std::size(kAllForms); ++i) {
            for (std::size_t j = i + 1; j < std::size(kAllForms); ++j) {
                const BigGlyph* a = nullptr;
                const BigGlyph* b = nullptr;
                try {
                    a = &BigGlyphFor(kAllForms[i], c);
                    b = &BigGlyphFor(kAllForms[j], c);
                } catch (const GeneratorError&) {
                    continue;  // a letter only one of the two sets needs
                }
                EXPECT_NE(Sampled(*a), Sampled(*b)) << "'" << c << "' in sets " << i << " and " << j;
            }
        }
    }
}

TEST(BigGlyph, CountersAreCutOutOfTheLetters) {
    // The middle of an O's counter is open in every set, and the stroke left of it is ink.
    for (Letterforms forms : {Letterforms::kChiselled, Letterforms::kAngular}) {
        const BigGlyph& o = BigGlyphFor(forms, 'O');
        EXPECT_FALSE(o.Covers(o.width / 2, kBigGlyphHeight / 2));
        EXPECT_TRUE(o.Covers(0.5, kBigGlyphHeight / 2));
    }
    const BigGlyph& a = BigGlyphFor(Letterforms::kRounded, 'A');
    EXPECT_FALSE(a.Covers(2.5, 2.0));
    EXPECT_TRUE(a.Covers(2.5, 3.6));  // the crossbar
    EXPECT_FALSE(a.Covers(2.5, 6.0));  // open between the legs
}

TEST(BigGlyph, ALetterMissingFromASetFails) {
    EXPECT_THROW(BigGlyphFor(Letterforms::kChiselled, 'G'), GeneratorError);
    EXPECT_THROW(BigGlyphFor(Letterforms::kAngular, '?'), GeneratorError);
    EXPECT_NO_THROW(BigGlyphFor(Letterforms::kRounded, ' '));
}

}  // namespace
}  // namespace picturegen
