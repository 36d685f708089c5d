#include "keyboard_keys.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pc {

namespace {

using Codes = std::vector<uint8_t>;

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kBreakBit = 0x80;

// What is printed on a key of the US layout: without and with Shift.
struct Legend {
    KeyPosition key;
    char plain;
    char shifted;
};

// Searched in order, with the plain character tested before the shifted one. Space has the same
// character in both places, so it is typed without Shift.
constexpr std::array kLegends{
    Legend{keys::kGrave, '`', '~'},        Legend{keys::k1, '1', '!'},
    Legend{keys::k2, '2', '@'},            Legend{keys::k3, '3', '#'},
    Legend{keys::k4, '4', '$'},            Legend{keys::k5, '5', '%'},
    Legend{keys::k6, '6', '^'},            Legend{keys::k7, '7', '&'},
    Legend{keys::k8, '8', '*'},            Legend{keys::k9, '9', '('},
    Legend{keys::k0, '0', ')'},            Legend{keys::kMinus, '-', '_'},
    Legend{keys::kEquals, '=', '+'},       Legend{keys::kQ, 'q', 'Q'},
    Legend{keys::kW, 'w', 'W'},            Legend{keys::kE, 'e', 'E'},
    Legend{keys::kR, 'r', 'R'},            Legend{keys::kT, 't', 'T'},
    Legend{keys::kY, 'y', 'Y'},            Legend{keys::kU, 'u', 'U'},
    Legend{keys::kI, 'i', 'I'},            Legend{keys::kO, 'o', 'O'},
    Legend{keys::kP, 'p', 'P'},            Legend{keys::kLeftBracket, '[', '{'},
    Legend{keys::kRightBracket, ']', '}'}, Legend{keys::kBackslash, '\\', '|'},
    Legend{keys::kA, 'a', 'A'},            Legend{keys::kS, 's', 'S'},
    Legend{keys::kD, 'd', 'D'},            Legend{keys::kF, 'f', 'F'},
    Legend{keys::kG, 'g', 'G'},            Legend{keys::kH, 'h', 'H'},
    Legend{keys::kJ, 'j', 'J'},            Legend{keys::kK, 'k', 'K'},
    Legend{keys::kL, 'l', 'L'},            Legend{keys::kSemicolon, ';', ':'},
    Legend{keys::kApostrophe, '\'', '"'},  Legend{keys::kZ, 'z', 'Z'},
    Legend{keys::kX, 'x', 'X'},            Legend{keys::kC, 'c', 'C'},
    Legend{keys::kV, 'v', 'V'},            Legend{keys::kB, 'b', 'B'},
    Legend{keys::kN, 'n', 'N'},            Legend{keys::kM, 'm', 'M'},
    Legend{keys::kComma, ',', '<'},        Legend{keys::kPeriod, '.', '>'},
    Legend{keys::kSlash, '/', '?'},        Legend{keys::kSpace, ' ', ' '},
};

struct NamedKey {
    std::string_view name;
    KeyPosition key;
};

// Names match exactly, case included: "Esc" is found, "esc" is not.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", keys::kEnter},     NamedKey{"Esc", keys::kEsc},
    NamedKey{"Backspace", keys::kBackspace}, NamedKey{"Tab", keys::kTab},
    NamedKey{"Space", keys::kSpace},     NamedKey{"Pause", keys::kPause},
    NamedKey{"Up", keys::kUp},           NamedKey{"Down", keys::kDown},
    NamedKey{"Left", keys::kLeft},       NamedKey{"Right", keys::kRight},
    NamedKey{"Home", keys::kHome},       NamedKey{"End", keys::kEnd},
    NamedKey{"Ins", keys::kInsert},      NamedKey{"Del", keys::kDelete},
    NamedKey{"PgUp", keys::kPageUp},     NamedKey{"PgDn", keys::kPageDown},
    NamedKey{"F1", keys::kF1},           NamedKey{"F2", keys::kF2},
    NamedKey{"F3", keys::kF3},           NamedKey{"F4", keys::kF4},
    NamedKey{"F5", keys::kF5},           NamedKey{"F6", keys::kF6},
    NamedKey{"F7", keys::kF7},           NamedKey{"F8", keys::kF8},
    NamedKey{"F9", keys::kF9},           NamedKey{"F10", keys::kF10},
    NamedKey{"F11", keys::kF11},         NamedKey{"F12", keys::kF12},
    NamedKey{"KP0", keys::kKp0},         NamedKey{"KP1", keys::kKp1},
    NamedKey{"KP2", keys::kKp2},         NamedKey{"KP3", keys::kKp3},
    NamedKey{"KP4", keys::kKp4},         NamedKey{"KP5", keys::kKp5},
    NamedKey{"KP6", keys::kKp6},         NamedKey{"KP7", keys::kKp7},
    NamedKey{"KP8", keys::kKp8},         NamedKey{"KP9", keys::kKp9},
    NamedKey{"KP.", keys::kKpPeriod},    NamedKey{"KP+", keys::kKpPlus},
    NamedKey{"KP-", keys::kKpMinus},     NamedKey{"KP*", keys::kKpStar},
    NamedKey{"KP/", keys::kKpSlash},     NamedKey{"KPEnter", keys::kKpEnter},
};

// Indexed by the digit's value, so the order must stay 0 to 9.
constexpr std::array kKeypadDigits{
    keys::kKp0, keys::kKp1, keys::kKp2, keys::kKp3, keys::kKp4,
    keys::kKp5, keys::kKp6, keys::kKp7, keys::kKp8, keys::kKp9,
};

bool IsCtrl(KeyPosition key) { return key == keys::kLeftCtrl || key == keys::kRightCtrl; }

void Append(Codes& out, const Codes& more) { out.insert(out.end(), more.begin(), more.end()); }

Codes PressCodes(KeyPosition key, bool ctrlHeld) {
    if (key == keys::kPause && ctrlHeld) return CtrlPauseCodes();
    Codes codes = MakeCodes(key);
    Append(codes, BreakCodes(key));
    return codes;
}

// The key pressed and released inside the held modifiers. Grey keys are sent
// as with NumLock off and no Shift: the fake Shift codes (E0 2A, E0 AA) that a
// real keyboard adds around them otherwise are ignored by the BIOS anyway.
Codes Typed(const std::vector<KeyPosition>& held, KeyPosition key) {
    Codes codes;
    // Modifiers go down in the order given and come up in reverse, so the key lies inside all of
    // them: Ctrl with Enter gives 1D 1C 9C 9D.
    for (KeyPosition modifier : held) Append(codes, MakeCodes(modifier));
    Append(codes, PressCodes(key, std::any_of(held.begin(), held.end(), IsCtrl)));
    for (auto it = held.rbegin(); it != held.rend(); ++it) Append(codes, BreakCodes(*it));
    return codes;
}

std::optional<KeyPosition> NamedKeyPosition(std::string_view name) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    return std::nullopt;
}

// The key a character is printed on; letters in either case name their key.
std::optional<KeyPosition> KeyCarrying(char c) {
    for (const Legend& legend : kLegends) {
        if (legend.plain == c) return legend.key;
        // Only letters match by their shifted form, so "Ctrl+C" and "Ctrl+c" name the same key
        // while "Ctrl+!" finds none. The caller adds no Shift for the capital.
        if (legend.shifted == c && c >= 'A' && c <= 'Z') return legend.key;
    }
    return std::nullopt;
}

// "AltCode:65": Alt held while the digits are typed on the keypad.
std::optional<Codes> AltCodeSequence(std::string_view digits) {
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [last, error] = std::from_chars(digits.data(), end, value);
    // The whole text must be a number of at most three characters; "65x" stops early and is
    // refused.
    if (digits.empty() || digits.size() > 3 || error != std::errc{} || last != end) {
        return std::nullopt;
    }
    // Zero is refused because the keyboard handler stores nothing for it, and 255 is the most its
    // byte can hold. The lower bound also turns away a minus sign, which from_chars accepts, so
    // the loop below indexes the table with digits only.
    if (value < 1 || value > 255) return std::nullopt;
    Codes codes = MakeCodes(keys::kLeftAlt);
    // The digits are sent as written, leading zeros too. For "65" the handler builds 6 * 10 + 5 =
    // 65 and stores it when the Alt release arrives, so that release has to come last.
    for (char digit : digits) Append(codes, PressCodes(kKeypadDigits[digit - '0'], false));
    Append(codes, BreakCodes(keys::kLeftAlt));
    return codes;
}

// Strips one leading "Ctrl+", "Alt+" or "Shift+"; nullopt when there is none.
std::optional<KeyPosition> StripModifier(std::string_view& name) {
    constexpr std::array kModifiers{
        NamedKey{"Ctrl+", keys::kLeftCtrl},
        NamedKey{"Alt+", keys::kLeftAlt},
        NamedKey{"Shift+", keys::kLeftShift},
    };
    for (const NamedKey& modifier : kModifiers) {
        if (name.starts_with(modifier.name)) {
            // Shortens the caller's view, so repeated calls walk through "Ctrl+Alt+Del" until only
            // "Del" is left.
            name.remove_prefix(modifier.name.size());
            return modifier.key;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> MakeCodes(KeyPosition key) {
    // Pause has no separate release: its make and break bytes are all sent on the press, and
    // BreakCodes returns an empty list to match.
    if (key == keys::kPause) return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    if (key.grey) return {kPrefixE0, key.make};
    return {key.make};
}

std::vector<uint8_t> BreakCodes(KeyPosition key) {
    if (key == keys::kPause) return {};
    // A release is the make code with the top bit set: 1C becomes 9C. A grey key repeats its E0
    // prefix here, as the handler forgets the prefix after one code.
    const uint8_t code = static_cast<uint8_t>(key.make | kBreakBit);
    if (key.grey) return {kPrefixE0, code};
    return {code};
}

std::vector<uint8_t> CtrlPauseCodes() {
    return {kPrefixE0, 0x46, kPrefixE0, 0xC6};
}

std::vector<uint8_t> ScanCodesForKeyAction(KeyPosition key, KeyAction action, bool ctrlHeld) {
    if (key == keys::kPause) {
        if (action != KeyAction::Press) return {};
        if (ctrlHeld) return CtrlPauseCodes();
        return MakeCodes(key);
    }
    return action == KeyAction::Release ? BreakCodes(key) : MakeCodes(key);
}

// The result includes the release: 'a' gives 1E 9E, and 'A' gives 2A 1E 9E AA with left Shift
// around it. Control characters and codes above '~' are not in the table and give nullopt.
std::optional<std::vector<uint8_t>> ScanCodesForChar(uint8_t ascii) {
    for (const Legend& legend : kLegends) {
        if (static_cast<uint8_t>(legend.plain) == ascii) return Typed({}, legend.key);
        if (static_cast<uint8_t>(legend.shifted) == ascii) {
            return Typed({keys::kLeftShift}, legend.key);
        }
    }
    return std::nullopt;
}

// True for the keys of the legend table, the space bar among them.
bool CarriesCharacters(KeyPosition key) {
    return std::any_of(kLegends.begin(), kLegends.end(), [key](const Legend& legend) { return legend.key == key; });
}

std::optional<std::vector<uint8_t>> ScanCodesForKeyName(std::string_view name) {
    // Comes before any name parsing, so "+" or "-" alone is typed as a character, with Shift when
    // it needs one.
    if (name.size() == 1) return ScanCodesForChar(static_cast<uint8_t>(name[0]));
    if (name == "CtrlEnter") return Typed({keys::kLeftCtrl}, keys::kEnter);
    if (name == "CtrlBackspace") return Typed({keys::kLeftCtrl}, keys::kBackspace);
    // With Ctrl held, PressCodes sends E0 46 E0 C6 in place of the usual Pause bytes, which the
    // handler takes as a break.
    if (name == "CtrlBreak") return Typed({keys::kLeftCtrl}, keys::kPause);
    constexpr std::string_view kAltCode = "AltCode:";
    if (name.starts_with(kAltCode)) return AltCodeSequence(name.substr(kAltCode.size()));

    // Keeps the modifiers in the order they were written, which is the order Typed presses them
    // in.
    std::vector<KeyPosition> held;
    while (std::optional<KeyPosition> modifier = StripModifier(name)) held.push_back(*modifier);
    std::optional<KeyPosition> key = NamedKeyPosition(name);
    // A single character gets this far only once a modifier has been stripped. It names a key
    // rather than a character to produce, so Shift has to be spelled out, as in "Ctrl+Shift+a".
    if (!key && !held.empty() && name.size() == 1) key = KeyCarrying(name[0]);
    // Also catches a modifier with nothing after it, such as "Ctrl+", where the remaining name is
    // empty.
    if (!key) return std::nullopt;
    return Typed(held, *key);
}

}  // namespace pc
