#include "preview.h"

#include <cstring>

#include "bios_data_area.h"
#include "screen_png.h"
#include "screen_render.h"
#include "vga.h"

namespace screengen {

std::string RenderPreview(const std::array<std::uint8_t, kScreenBytes>& screen, const std::string& pngPath) {
    pc::Vga vga;   // text mode 3 with its default colours
    std::memcpy(vga.textMemory(), screen.data(), screen.size());
    pc::BiosDataArea bda;
    bda.SetByte(pc::bda::kCursorStartLine, 0x20);   // no cursor in a preview
    pc::Frame frame;
    pc::RenderScreen(vga, bda, 0, frame);
    return pc::WritePng(frame, pngPath) ? "" : "cannot write " + pngPath;
}

}  // namespace screengen
