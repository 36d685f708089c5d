// The mode 13h picture on a terminal that shows sixel images: one image at
// the top left of the 80x25 area whenever the frame or its colours changed.
// The painter keeps what the terminal was last sent, so that an unchanged
// picture is not sent again, and a fade (the same pixels in new colours)
// encodes the pixels only once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vga.h"

namespace pc {

class SixelPainter {
public:
    // The whole factor by which the 320x200 picture is shown: the largest
    // that fits the 80x25 cells of `cellWidth` x `cellHeight` pixels, and, when
    // the terminal's height in rows is known, ends above its last row (where an
    // image would scroll the screen); 2 when the cell size is unknown (0). No
    // larger than the largest image the terminal shows, when it said (not 0),
    // and never over 8; a cell of more than 1000 pixels counts as unknown.
    static int ScaleFor(int cellWidth, int cellHeight, int terminalRows, int maxWidth = 0, int maxHeight = 0);

    explicit SixelPainter(int scale) : scale_(scale) {}

    int scale() const { return scale_; }
    // Whether the terminal shows an image of ours.
    bool Shown() const { return shown_; }
    // Whether Image would send anything: a graphics mode whose frame or
    // colours differ from the image last sent.
    bool Differs(const Vga& vga) const;
    // The cursor moved to the top left and the image, for a graphics mode;
    // empty when it is unchanged.
    std::string Image(const Vga& vga);
    // The terminal no longer shows the image (its screen was cleared).
    void Forget() { shown_ = false; }

private:
    int scale_;
    bool shown_ = false;
    std::vector<uint8_t> frame_;   // the frame the pixels were made of
    std::string pixels_;
    DacBytes dac_{};
};

}  // namespace pc
