#include "ornaments.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cp437.h"

namespace screengen {

namespace {

int RampColour(const std::vector<int>& ramp, int index, int length) {
    const int fromEdge = std::min(index, length - 1 - index);
    const int half = std::max(1, (length + 1) / 2);
    const auto steps = static_cast<int>(ramp.size());
    return ramp[static_cast<std::size_t>(std::min(steps - 1, fromEdge * steps / half))];
}

}  // namespace

void SpansCentred(TextCanvas& canvas, int row, const std::vector<Span>& spans) {
    int width = 0;
    for (const Span& span : spans) width += static_cast<int>(span.text.size());
    int column = 1 + (kColumns - width) / 2;
    for (const Span& span : spans) {
        canvas.Text(column, row, span.text, Attr(span.colour));
        column += static_cast<int>(span.text.size());
    }
}

void RampedRule(TextCanvas& canvas, int column, int row, int width, std::uint8_t ch, const std::vector<int>& ramp) {
    for (int i = 0; i < width; ++i) canvas.Put(column + i, row, ch, Attr(RampColour(ramp, i, width)));
}

void ShadeFade(TextCanvas& canvas, int column, int row, int width, int colour) {
    constexpr std::uint8_t kShades[] = {cp437::kDarkShade, cp437::kMediumShade, cp437::kLightShade};
    const int length = std::abs(width);
    const int step = width > 0 ? 1 : -1;
    for (int i = 0; i < length; ++i) canvas.Put(column + i * step, row, kShades[i * 3 / length], Attr(colour));
}

void Drip(TextCanvas& canvas, int column, int row, int length, const std::vector<int>& colours) {
    constexpr std::uint8_t kSteps[] = {cp437::kFullBlock, cp437::kDarkShade, cp437::kMediumShade, cp437::kLightShade};
    const auto count = static_cast<int>(colours.size());
    if (length == 1) {
        // A one-cell drip is a bead: a half block hanging from the stroke, solid enough to read.
        canvas.Put(column, row, cp437::kUpperHalf, Attr(colours.front(), Background(canvas.At(column, row).attr)));
        return;
    }
    for (int i = 0; i < length; ++i) {
        // Longer drips run from solid to the faintest shade.
        const int shade = i * 3 / (length - 1);
        const int colour = colours[static_cast<std::size_t>(std::min(count - 1, i * count / length))];
        const int ground = Background(canvas.At(column, row + i).attr);
        canvas.Put(column, row + i, kSteps[shade], Attr(colour, ground));
    }
}

void TitledRule(TextCanvas& canvas, int left, int right, int row, std::string_view title, int lineColour,
                int titleColour, int bracketColour) {
    const std::string label = "[ " + std::string(title) + " ]";
    const int width = right - left + 1;
    const int labelColumn = left + (width - static_cast<int>(label.size())) / 2;
    // The fading ends: a dot, a bullet, then short dashes growing into the rule.
    const std::string_view fade = "\xFA \xF9 \xC4 \xC4\xC4 ";
    for (int c = left; c <= right; ++c) {
        const int fromEdge = std::min(c - left, right - c);
        const bool fading = fromEdge < static_cast<int>(fade.size());
        const auto ch =
            fading ? static_cast<std::uint8_t>(fade[static_cast<std::size_t>(fromEdge)]) : cp437::kSingleHorizontal;
        canvas.Put(c, row, ch, Attr(fromEdge < 4 ? 8 : lineColour));
    }
    if (title.empty()) return;
    canvas.Text(labelColumn, row, label, Attr(bracketColour));
    canvas.Text(labelColumn + 2, row, title, Attr(titleColour));
}

void HeaderBar(TextCanvas& canvas, int column, int row, int width, std::string_view title, int barColour,
               int titleColour) {
    ShadeFade(canvas, column + 2, row, -3, barColour);
    canvas.Fill(column + 3, row, width - 6, 1, ' ', Attr(titleColour, barColour));
    ShadeFade(canvas, column + width - 3, row, 3, barColour);
    canvas.Text(column + 4, row, title, Attr(titleColour, barColour));
}

}  // namespace screengen
