/*
 * Turns a frame of palette indices and the DAC's levels into the text of a sixel image. Colours
 * and pixels come from separate calls, and SixelImage joins them; it needs the scale the pixels
 * were made with, because it states the raster size itself. Each band of six output rows is
 * written once per colour found in it, the passes laid over each other from the same left edge.
 */
#include "sixel_encoder.h"

#include <array>
#include <bitset>

#include "dac_levels.h"

namespace pc {

namespace {

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// `count` sixels of `bits` (a run of 4 or more as "!count").
void AppendRun(std::string& out, int count, uint8_t bits) {
    // The top row is bit 0: rows 0 and 2 set make 5, and '?' + 5 is 'D'.
    const char sixel = static_cast<char>('?' + bits);
    // Three sixels take as many bytes plain as in the form "!3D", so counting pays only from four.
    if (count >= 4) {
        out += '!';
        AppendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

}  // namespace

// Adding 127 before the division rounds to nearest: a level of 128 gives 12927 / 255 = 50.
int SixelPercent(uint8_t dac6) { return (Dac6To8(dac6) * 100 + 127) / 255; }

std::string SixelColours(const DacBytes& dac) {
    std::string out;
    out.reserve(256 * 16);
    for (int entry = 0; entry < 256; ++entry) {
        out += '#';
        AppendNumber(out, entry);
        out += ";2";
        for (int component = 0; component < 3; ++component) {
            out += ';';
            AppendNumber(out, SixelPercent(dac[static_cast<size_t>(entry) * 3 + component]));
        }
    }
    return out;
}

std::string SixelPixels(const uint8_t* frame, int scale) {
    const int height = kGraphicsHeight * scale;
    std::string out;
    // The source row of each of a band's six rows; -1 below the picture.
    std::array<int, 6> sourceRow{};
    for (int top = 0; top < height; top += 6) {
        std::bitset<256> present;
        for (int r = 0; r < 6; ++r) {
            const int y = top + r;
            // At scale 2 the band at 6 shows source rows 3,3,4,4,5,5; the last one, at 396, has
            // four real rows and two of -1.
            sourceRow[r] = y < height ? y / scale : -1;
            // A source row repeated by the scale adds no new colours, so it is scanned once.
            if (sourceRow[r] < 0 || (r > 0 && sourceRow[r] == sourceRow[r - 1])) continue;
            const uint8_t* row = frame + static_cast<size_t>(sourceRow[r]) * kGraphicsWidth;
            for (int x = 0; x < kGraphicsWidth; ++x) present.set(row[x]);
        }
        bool firstColour = true;
        for (int colour = 0; colour < 256; ++colour) {
            if (!present.test(static_cast<size_t>(colour))) continue;
            if (!firstColour) out += '$';   // back to the band's left edge for the next colour
            firstColour = false;
            out += '#';
            AppendNumber(out, colour);
            int runLength = 0;
            uint8_t runBits = 0;
            for (int x = 0; x < kGraphicsWidth; ++x) {
                uint8_t bits = 0;
                for (int r = 0; r < 6; ++r) {
                    if (sourceRow[r] >= 0 && frame[static_cast<size_t>(sourceRow[r]) * kGraphicsWidth + x] == colour)
                        bits |= static_cast<uint8_t>(1 << r);
                }
                if (bits != runBits && runLength > 0) {
                    // Runs are counted in source pixels, and the scale widens them here.
                    AppendRun(out, runLength * scale, runBits);
                    runLength = 0;
                }
                runBits = bits;
                ++runLength;
            }
            if (runBits != 0) AppendRun(out, runLength * scale, runBits);   // a run of nothing to the edge is left out
        }
        if (top + 6 < height) out += '-';
    }
    return out;
}

std::string SixelImage(const std::string& colours, const std::string& pixels, int scale) {
    std::string out = "\x1bP0;1;0q\"1;1;";
    AppendNumber(out, kGraphicsWidth * scale);
    out += ';';
    AppendNumber(out, kGraphicsHeight * scale);
    out += colours;
    out += pixels;
    out += kSixelTerminator;
    return out;
}

}  // namespace pc
