// The browser's keyboard as the PC keyboard. KeyboardEvent.code names the
// physical key, so each key sends the set-1 codes of the key at the same place
// on a US 101/102-key keyboard, as the window does; KeyboardEvent.key is the
// character the visitor's layout gives it, which replaces the US character in
// the key word the BIOS stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bios_data_area.h"
#include "keyboard_keys.h"

namespace pc {

// The PC key for a KeyboardEvent.code; nullopt for keys the PC keyboard lacks.
std::optional<KeyPosition> KeyPositionForCode(std::string_view code);

enum class WebKeyAction { Press, Repeat, Release };

// The codes the keyboard sends for one key event: a repeat sends the make code
// again (typematic); Pause never repeats, and with Ctrl held it is Break.
std::vector<uint8_t> ScanCodesForWebKey(std::string_view code, WebKeyAction action, bool ctrlHeld);

// The code page 437 byte of the character a layout gives a key (the UTF-8 of
// KeyboardEvent.key); nullopt when it is no single character that code page
// 437 has from 20h up ("Enter", "Dead", an emoji).
std::optional<uint8_t> LayoutCharacter(std::string_view key);

// After a press of `key` stored the newest word in the type-ahead buffer: puts
// the layout's character in it instead of the US layout's where the BIOS
// stored a printable character; where AltGr (the right Alt key to the BIOS)
// made an Alt combination, the word becomes the key's own scan code and the
// character, as a national keyboard driver stores it. Control characters,
// extended keys and Ctrl or left-Alt combinations stay as the BIOS made them.
void ApplyLayoutCharacter(BiosDataArea& bda, KeyPosition key, uint8_t character, bool altGraph);

}  // namespace pc
