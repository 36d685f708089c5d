#include "sdl_keymap.h"

#include <array>
#include <utility>

namespace pc {

namespace {

constexpr std::pair<SDL_Scancode, KeyPosition> kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, keys::kEsc},
    {SDL_SCANCODE_F1, keys::kF1},
    {SDL_SCANCODE_F2, keys::kF2},
    {SDL_SCANCODE_F3, keys::kF3},
    {SDL_SCANCODE_F4, keys::kF4},
    {SDL_SCANCODE_F5, keys::kF5},
    {SDL_SCANCODE_F6, keys::kF6},
    {SDL_SCANCODE_F7, keys::kF7},
    {SDL_SCANCODE_F8, keys::kF8},
    {SDL_SCANCODE_F9, keys::kF9},
    {SDL_SCANCODE_F10, keys::kF10},
    {SDL_SCANCODE_F11, keys::kF11},
    {SDL_SCANCODE_F12, keys::kF12},
    {SDL_SCANCODE_PRINTSCREEN, keys::kPrintScreen},
    // Alt+Print Screen reaches some hosts as its own key.
    {SDL_SCANCODE_SYSREQ, keys::kPrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, keys::kScrollLock},
    {SDL_SCANCODE_PAUSE, keys::kPause},

    {SDL_SCANCODE_GRAVE, keys::kGrave},
    {SDL_SCANCODE_1, keys::k1},
    {SDL_SCANCODE_2, keys::k2},
    {SDL_SCANCODE_3, keys::k3},
    {SDL_SCANCODE_4, keys::k4},
    {SDL_SCANCODE_5, keys::k5},
    {SDL_SCANCODE_6, keys::k6},
    {SDL_SCANCODE_7, keys::k7},
    {SDL_SCANCODE_8, keys::k8},
    {SDL_SCANCODE_9, keys::k9},
    {SDL_SCANCODE_0, keys::k0},
    {SDL_SCANCODE_MINUS, keys::kMinus},
    {SDL_SCANCODE_EQUALS, keys::kEquals},
    {SDL_SCANCODE_BACKSPACE, keys::kBackspace},

    {SDL_SCANCODE_TAB, keys::kTab},
    {SDL_SCANCODE_Q, keys::kQ},
    {SDL_SCANCODE_W, keys::kW},
    {SDL_SCANCODE_E, keys::kE},
    {SDL_SCANCODE_R, keys::kR},
    {SDL_SCANCODE_T, keys::kT},
    {SDL_SCANCODE_Y, keys::kY},
    {SDL_SCANCODE_U, keys::kU},
    {SDL_SCANCODE_I, keys::kI},
    {SDL_SCANCODE_O, keys::kO},
    {SDL_SCANCODE_P, keys::kP},
    {SDL_SCANCODE_LEFTBRACKET, keys::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, keys::kRightBracket},
    {SDL_SCANCODE_BACKSLASH, keys::kBackslash},
    // The key left of Enter on ISO keyboards sends the same code as backslash.
    {SDL_SCANCODE_NONUSHASH, keys::kBackslash},

    {SDL_SCANCODE_CAPSLOCK, keys::kCapsLock},
    {SDL_SCANCODE_A, keys::kA},
    {SDL_SCANCODE_S, keys::kS},
    {SDL_SCANCODE_D, keys::kD},
    {SDL_SCANCODE_F, keys::kF},
    {SDL_SCANCODE_G, keys::kG},
    {SDL_SCANCODE_H, keys::kH},
    {SDL_SCANCODE_J, keys::kJ},
    {SDL_SCANCODE_K, keys::kK},
    {SDL_SCANCODE_L, keys::kL},
    {SDL_SCANCODE_SEMICOLON, keys::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, keys::kApostrophe},
    {SDL_SCANCODE_RETURN, keys::kEnter},

    {SDL_SCANCODE_LSHIFT, keys::kLeftShift},
    {SDL_SCANCODE_NONUSBACKSLASH, keys::kExtraBackslash},
    {SDL_SCANCODE_Z, keys::kZ},
    {SDL_SCANCODE_X, keys::kX},
    {SDL_SCANCODE_C, keys::kC},
    {SDL_SCANCODE_V, keys::kV},
    {SDL_SCANCODE_B, keys::kB},
    {SDL_SCANCODE_N, keys::kN},
    {SDL_SCANCODE_M, keys::kM},
    {SDL_SCANCODE_COMMA, keys::kComma},
    {SDL_SCANCODE_PERIOD, keys::kPeriod},
    {SDL_SCANCODE_SLASH, keys::kSlash},
    {SDL_SCANCODE_RSHIFT, keys::kRightShift},

    {SDL_SCANCODE_LCTRL, keys::kLeftCtrl},
    {SDL_SCANCODE_LALT, keys::kLeftAlt},
    {SDL_SCANCODE_SPACE, keys::kSpace},
    {SDL_SCANCODE_RALT, keys::kRightAlt},
    {SDL_SCANCODE_RCTRL, keys::kRightCtrl},

    {SDL_SCANCODE_INSERT, keys::kInsert},
    {SDL_SCANCODE_HOME, keys::kHome},
    {SDL_SCANCODE_PAGEUP, keys::kPageUp},
    {SDL_SCANCODE_DELETE, keys::kDelete},
    {SDL_SCANCODE_END, keys::kEnd},
    {SDL_SCANCODE_PAGEDOWN, keys::kPageDown},
    {SDL_SCANCODE_UP, keys::kUp},
    {SDL_SCANCODE_LEFT, keys::kLeft},
    {SDL_SCANCODE_DOWN, keys::kDown},
    {SDL_SCANCODE_RIGHT, keys::kRight},

    {SDL_SCANCODE_NUMLOCKCLEAR, keys::kNumLock},
    {SDL_SCANCODE_KP_DIVIDE, keys::kKpSlash},
    {SDL_SCANCODE_KP_MULTIPLY, keys::kKpStar},
    {SDL_SCANCODE_KP_MINUS, keys::kKpMinus},
    {SDL_SCANCODE_KP_7, keys::kKp7},
    {SDL_SCANCODE_KP_8, keys::kKp8},
    {SDL_SCANCODE_KP_9, keys::kKp9},
    {SDL_SCANCODE_KP_PLUS, keys::kKpPlus},
    {SDL_SCANCODE_KP_4, keys::kKp4},
    {SDL_SCANCODE_KP_5, keys::kKp5},
    {SDL_SCANCODE_KP_6, keys::kKp6},
    {SDL_SCANCODE_KP_1, keys::kKp1},
    {SDL_SCANCODE_KP_2, keys::kKp2},
    {SDL_SCANCODE_KP_3, keys::kKp3},
    {SDL_SCANCODE_KP_ENTER, keys::kKpEnter},
    {SDL_SCANCODE_KP_0, keys::kKp0},
    {SDL_SCANCODE_KP_PERIOD, keys::kKpPeriod},
};

// Indexed by scancode for the lookup on every key event.
struct ScancodeTable {
    std::array<std::optional<KeyPosition>, SDL_NUM_SCANCODES> keys{};
    constexpr ScancodeTable() {
        for (const auto& [code, key] : kScancodeKeys) keys[code] = key;
    }
};

constexpr ScancodeTable kTable;

}  // namespace

std::optional<KeyPosition> KeyPositionForScancode(SDL_Scancode code) {
    if (code < 0 || code >= SDL_NUM_SCANCODES) return std::nullopt;
    return kTable.keys[code];
}

std::vector<uint8_t> ScanCodesForKeyEvent(SDL_Scancode code, KeyAction action, bool ctrlHeld) {
    const std::optional<KeyPosition> key = KeyPositionForScancode(code);
    if (!key) return {};
    return ScanCodesForKeyAction(*key, action, ctrlHeld);
}

}  // namespace pc
