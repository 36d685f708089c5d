// The rules every 80x25 text screen of the release keeps, whichever program
// shows it: no blinking cells, and every frame, drawn with line characters or
// with half blocks, closed, with nothing typed over its edges.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace assetc {

// Throws AssetError naming `file`, the rule and the first cell that breaks it.
void CheckScreenRules(const std::array<uint8_t, 4000>& screen, const std::string& file);

}  // namespace assetc
