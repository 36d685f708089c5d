#include "web_keymap.h"

#include <utility>

namespace pc {

namespace {

// The names are KeyboardEvent.code values, which follow the key's place and not its label: "KeyQ"
// is the key right of Tab even where the layout prints A on it. Digit and Numpad keys have
// separate entries, as have the left and right modifiers, because their positions differ.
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

}  // namespace

// A plain search for the exact, case-sensitive name; an empty or unlisted one ends in nullopt,
// which callers must check before using the position.
std::optional<KeyPosition> KeyPositionForCode(std::string_view code) {
    for (const auto& [name, key] : kCodeKeys)
        if (name == code) return key;
    return std::nullopt;
}

std::vector<uint8_t> ScanCodesForWebKey(std::string_view code, KeyAction action, bool ctrlHeld) {
    const std::optional<KeyPosition> key = KeyPositionForCode(code);
    if (!key) return {};
    return ScanCodesForKeyAction(*key, action, ctrlHeld);
}

}  // namespace pc
