// The host keyboard as the PC keyboard: SDL scancodes name key positions, so
// each host key sends the set-1 codes of the key at the same place on a US
// 101/102-key keyboard, whatever layout the host uses.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "keyboard_keys.h"

namespace pc {

// The PC key at an SDL key position; nullopt for keys that the PC keyboard
// lacks (the Windows and menu keys, media keys).
std::optional<KeyPosition> KeyPositionForScancode(SDL_Scancode code);

// The codes the keyboard sends for one SDL key event (ScanCodesForKeyAction
// of the key at that position); none for keys the PC keyboard lacks.
std::vector<uint8_t> ScanCodesForKeyEvent(SDL_Scancode code, KeyAction action, bool ctrlHeld);

}  // namespace pc
