#include "web_keymap.h"

#include <utility>

#include "cp437.h"

namespace pc {

namespace {

constexpr std::pair<std::string_view, KeyPosition> kCodeKeys[] = {
    {"Escape", keys::kEsc},
    {"F1", keys::kF1},
    {"F2", keys::kF2},
    {"F3", keys::kF3},
    {"F4", keys::kF4},
    {"F5", keys::kF5},
    {"F6", keys::kF6},
    {"F7", keys::kF7},
    {"F8", keys::kF8},
    {"F9", keys::kF9},
    {"F10", keys::kF10},
    {"F11", keys::kF11},
    {"F12", keys::kF12},
    {"PrintScreen", keys::kPrintScreen},
    {"ScrollLock", keys::kScrollLock},
    {"Pause", keys::kPause},

    {"Backquote", keys::kGrave},
    {"Digit1", keys::k1},
    {"Digit2", keys::k2},
    {"Digit3", keys::k3},
    {"Digit4", keys::k4},
    {"Digit5", keys::k5},
    {"Digit6", keys::k6},
    {"Digit7", keys::k7},
    {"Digit8", keys::k8},
    {"Digit9", keys::k9},
    {"Digit0", keys::k0},
    {"Minus", keys::kMinus},
    {"Equal", keys::kEquals},
    {"Backspace", keys::kBackspace},

    {"Tab", keys::kTab},
    {"KeyQ", keys::kQ},
    {"KeyW", keys::kW},
    {"KeyE", keys::kE},
    {"KeyR", keys::kR},
    {"KeyT", keys::kT},
    {"KeyY", keys::kY},
    {"KeyU", keys::kU},
    {"KeyI", keys::kI},
    {"KeyO", keys::kO},
    {"KeyP", keys::kP},
    {"BracketLeft", keys::kLeftBracket},
    {"BracketRight", keys::kRightBracket},
    {"Backslash", keys::kBackslash},

    {"CapsLock", keys::kCapsLock},
    {"KeyA", keys::kA},
    {"KeyS", keys::kS},
    {"KeyD", keys::kD},
    {"KeyF", keys::kF},
    {"KeyG", keys::kG},
    {"KeyH", keys::kH},
    {"KeyJ", keys::kJ},
    {"KeyK", keys::kK},
    {"KeyL", keys::kL},
    {"Semicolon", keys::kSemicolon},
    {"Quote", keys::kApostrophe},
    {"Enter", keys::kEnter},

    {"ShiftLeft", keys::kLeftShift},
    {"IntlBackslash", keys::kExtraBackslash},
    {"KeyZ", keys::kZ},
    {"KeyX", keys::kX},
    {"KeyC", keys::kC},
    {"KeyV", keys::kV},
    {"KeyB", keys::kB},
    {"KeyN", keys::kN},
    {"KeyM", keys::kM},
    {"Comma", keys::kComma},
    {"Period", keys::kPeriod},
    {"Slash", keys::kSlash},
    {"ShiftRight", keys::kRightShift},

    {"ControlLeft", keys::kLeftCtrl},
    {"AltLeft", keys::kLeftAlt},
    {"Space", keys::kSpace},
    {"AltRight", keys::kRightAlt},
    {"ControlRight", keys::kRightCtrl},

    {"Insert", keys::kInsert},
    {"Home", keys::kHome},
    {"PageUp", keys::kPageUp},
    {"Delete", keys::kDelete},
    {"End", keys::kEnd},
    {"PageDown", keys::kPageDown},
    {"ArrowUp", keys::kUp},
    {"ArrowLeft", keys::kLeft},
    {"ArrowDown", keys::kDown},
    {"ArrowRight", keys::kRight},

    {"NumLock", keys::kNumLock},
    {"NumpadDivide", keys::kKpSlash},
    {"NumpadMultiply", keys::kKpStar},
    {"NumpadSubtract", keys::kKpMinus},
    {"Numpad7", keys::kKp7},
    {"Numpad8", keys::kKp8},
    {"Numpad9", keys::kKp9},
    {"NumpadAdd", keys::kKpPlus},
    {"Numpad4", keys::kKp4},
    {"Numpad5", keys::kKp5},
    {"Numpad6", keys::kKp6},
    {"Numpad1", keys::kKp1},
    {"Numpad2", keys::kKp2},
    {"Numpad3", keys::kKp3},
    {"NumpadEnter", keys::kKpEnter},
    {"Numpad0", keys::kKp0},
    {"NumpadDecimal", keys::kKpPeriod},
};

// The offset of the newest word in the type-ahead buffer (the one before the tail).
uint16_t NewestWordOffset(const BiosDataArea& bda) {
    const uint16_t tail = bda.Word(bda::kKeyBufferTail);
    return static_cast<uint16_t>(tail == bda::kKeyBufferStart ? bda::kKeyBufferEnd - 2 : tail - 2);
}

// One UTF-8 character, or nullopt for anything else.
std::optional<char32_t> SingleCharacter(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || utf8.size() != length) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

}  // namespace

std::optional<KeyPosition> KeyPositionForCode(std::string_view code) {
    for (const auto& [name, key] : kCodeKeys)
        if (name == code) return key;
    return std::nullopt;
}

std::vector<uint8_t> ScanCodesForWebKey(std::string_view code, WebKeyAction action, bool ctrlHeld) {
    std::optional<KeyPosition> key = KeyPositionForCode(code);
    if (!key) return {};
    if (*key == keys::kPause) {
        if (action != WebKeyAction::Press) return {};
        if (ctrlHeld) return {0xE0, 0x46, 0xE0, 0xC6};
        return MakeCodes(*key);
    }
    return action == WebKeyAction::Release ? BreakCodes(*key) : MakeCodes(*key);
}

std::optional<uint8_t> LayoutCharacter(std::string_view key) {
    std::optional<char32_t> character = SingleCharacter(key);
    if (!character) return std::nullopt;
    for (int byte = 0x20; byte < 0x100; ++byte)
        if (kCp437ToUnicode[static_cast<size_t>(byte)] == *character) return static_cast<uint8_t>(byte);
    return std::nullopt;
}

void ApplyLayoutCharacter(BiosDataArea& bda, KeyPosition key, uint8_t character, bool altGraph) {
    if (key.grey) return;
    const uint16_t at = NewestWordOffset(bda);
    const uint16_t word = bda.Word(at);
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    const uint8_t ascii = static_cast<uint8_t>(word);
    if (altGraph && ascii == 0) {
        bda.SetWord(at, static_cast<uint16_t>(key.make << 8 | character));
    } else if (scan == key.make && ascii >= 0x20 && ascii < 0x7F) {
        bda.SetWord(at, static_cast<uint16_t>(scan << 8 | character));
    }
}

}  // namespace pc
