// The browser's keyboard as the PC keyboard. KeyboardEvent.code names the
// physical key, so each key sends the set-1 codes of the key at the same place
// on a US 101/102-key keyboard, as the window does. (A character key's
// character is the visitor's layout's, KeyboardEvent.key: see web_key.)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "keyboard_keys.h"

namespace pc {

// The PC key for a KeyboardEvent.code; nullopt for keys the PC keyboard lacks.
std::optional<KeyPosition> KeyPositionForCode(std::string_view code);

// The codes the keyboard sends for one key event (ScanCodesForKeyAction of
// the key at that position); none for keys the PC keyboard lacks.
std::vector<uint8_t> ScanCodesForWebKey(std::string_view code, KeyAction action, bool ctrlHeld);

}  // namespace pc
