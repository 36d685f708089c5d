// The keyboard itself: the keys of a US 101/102-key keyboard and the set-1
// scan codes it sends for them (after the controller's translation), which is
// what the keyboard interrupt handler reads from port 60h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

// One key: its make code, and whether it is a grey key that sends an E0 prefix
// before the code. Pause is the one key that sends an E1 sequence; it is kept
// as {45h, grey} since no other key sends E0 45.
struct KeyPosition {
    uint8_t make;
    bool grey;

    friend constexpr bool operator==(KeyPosition, KeyPosition) = default;
};

namespace keys {
// Top row.
inline constexpr KeyPosition kEsc{0x01, false};
inline constexpr KeyPosition kF1{0x3B, false};
inline constexpr KeyPosition kF2{0x3C, false};
inline constexpr KeyPosition kF3{0x3D, false};
inline constexpr KeyPosition kF4{0x3E, false};
inline constexpr KeyPosition kF5{0x3F, false};
inline constexpr KeyPosition kF6{0x40, false};
inline constexpr KeyPosition kF7{0x41, false};
inline constexpr KeyPosition kF8{0x42, false};
inline constexpr KeyPosition kF9{0x43, false};
inline constexpr KeyPosition kF10{0x44, false};
inline constexpr KeyPosition kF11{0x57, false};
inline constexpr KeyPosition kF12{0x58, false};
inline constexpr KeyPosition kPrintScreen{0x37, true};
inline constexpr KeyPosition kScrollLock{0x46, false};
inline constexpr KeyPosition kPause{0x45, true};

// Typewriter block, row by row.
inline constexpr KeyPosition kGrave{0x29, false};
inline constexpr KeyPosition k1{0x02, false};
inline constexpr KeyPosition k2{0x03, false};
inline constexpr KeyPosition k3{0x04, false};
inline constexpr KeyPosition k4{0x05, false};
inline constexpr KeyPosition k5{0x06, false};
inline constexpr KeyPosition k6{0x07, false};
inline constexpr KeyPosition k7{0x08, false};
inline constexpr KeyPosition k8{0x09, false};
inline constexpr KeyPosition k9{0x0A, false};
inline constexpr KeyPosition k0{0x0B, false};
inline constexpr KeyPosition kMinus{0x0C, false};
inline constexpr KeyPosition kEquals{0x0D, false};
inline constexpr KeyPosition kBackspace{0x0E, false};

inline constexpr KeyPosition kTab{0x0F, false};
inline constexpr KeyPosition kQ{0x10, false};
inline constexpr KeyPosition kW{0x11, false};
inline constexpr KeyPosition kE{0x12, false};
inline constexpr KeyPosition kR{0x13, false};
inline constexpr KeyPosition kT{0x14, false};
inline constexpr KeyPosition kY{0x15, false};
inline constexpr KeyPosition kU{0x16, false};
inline constexpr KeyPosition kI{0x17, false};
inline constexpr KeyPosition kO{0x18, false};
inline constexpr KeyPosition kP{0x19, false};
inline constexpr KeyPosition kLeftBracket{0x1A, false};
inline constexpr KeyPosition kRightBracket{0x1B, false};
inline constexpr KeyPosition kBackslash{0x2B, false};

inline constexpr KeyPosition kCapsLock{0x3A, false};
inline constexpr KeyPosition kA{0x1E, false};
inline constexpr KeyPosition kS{0x1F, false};
inline constexpr KeyPosition kD{0x20, false};
inline constexpr KeyPosition kF{0x21, false};
inline constexpr KeyPosition kG{0x22, false};
inline constexpr KeyPosition kH{0x23, false};
inline constexpr KeyPosition kJ{0x24, false};
inline constexpr KeyPosition kK{0x25, false};
inline constexpr KeyPosition kL{0x26, false};
inline constexpr KeyPosition kSemicolon{0x27, false};
inline constexpr KeyPosition kApostrophe{0x28, false};
inline constexpr KeyPosition kEnter{0x1C, false};

inline constexpr KeyPosition kLeftShift{0x2A, false};
inline constexpr KeyPosition kZ{0x2C, false};
inline constexpr KeyPosition kX{0x2D, false};
inline constexpr KeyPosition kC{0x2E, false};
inline constexpr KeyPosition kV{0x2F, false};
inline constexpr KeyPosition kB{0x30, false};
inline constexpr KeyPosition kN{0x31, false};
inline constexpr KeyPosition kM{0x32, false};
inline constexpr KeyPosition kComma{0x33, false};
inline constexpr KeyPosition kPeriod{0x34, false};
inline constexpr KeyPosition kSlash{0x35, false};
inline constexpr KeyPosition kRightShift{0x36, false};

inline constexpr KeyPosition kLeftCtrl{0x1D, false};
inline constexpr KeyPosition kLeftAlt{0x38, false};
inline constexpr KeyPosition kSpace{0x39, false};
inline constexpr KeyPosition kRightAlt{0x38, true};
inline constexpr KeyPosition kRightCtrl{0x1D, true};

// The extra key beside the left Shift of 102-key keyboards.
inline constexpr KeyPosition kExtraBackslash{0x56, false};

// Grey editing and cursor keys.
inline constexpr KeyPosition kInsert{0x52, true};
inline constexpr KeyPosition kHome{0x47, true};
inline constexpr KeyPosition kPageUp{0x49, true};
inline constexpr KeyPosition kDelete{0x53, true};
inline constexpr KeyPosition kEnd{0x4F, true};
inline constexpr KeyPosition kPageDown{0x51, true};
inline constexpr KeyPosition kUp{0x48, true};
inline constexpr KeyPosition kLeft{0x4B, true};
inline constexpr KeyPosition kDown{0x50, true};
inline constexpr KeyPosition kRight{0x4D, true};

// Numeric keypad.
inline constexpr KeyPosition kNumLock{0x45, false};
inline constexpr KeyPosition kKpSlash{0x35, true};
inline constexpr KeyPosition kKpStar{0x37, false};
inline constexpr KeyPosition kKpMinus{0x4A, false};
inline constexpr KeyPosition kKp7{0x47, false};
inline constexpr KeyPosition kKp8{0x48, false};
inline constexpr KeyPosition kKp9{0x49, false};
inline constexpr KeyPosition kKpPlus{0x4E, false};
inline constexpr KeyPosition kKp4{0x4B, false};
inline constexpr KeyPosition kKp5{0x4C, false};
inline constexpr KeyPosition kKp6{0x4D, false};
inline constexpr KeyPosition kKp1{0x4F, false};
inline constexpr KeyPosition kKp2{0x50, false};
inline constexpr KeyPosition kKp3{0x51, false};
inline constexpr KeyPosition kKpEnter{0x1C, true};
inline constexpr KeyPosition kKp0{0x52, false};
inline constexpr KeyPosition kKpPeriod{0x53, false};

// Every key above, once.
inline constexpr std::array kAll{
    kEsc, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kPrintScreen, kScrollLock, kPause,
    kGrave, k1, k2, k3, k4, k5, k6, k7, k8, k9, k0, kMinus, kEquals, kBackspace,
    kTab, kQ, kW, kE, kR, kT, kY, kU, kI, kO, kP, kLeftBracket, kRightBracket, kBackslash,
    kCapsLock, kA, kS, kD, kF, kG, kH, kJ, kK, kL, kSemicolon, kApostrophe, kEnter,
    kLeftShift, kZ, kX, kC, kV, kB, kN, kM, kComma, kPeriod, kSlash, kRightShift,
    kLeftCtrl, kLeftAlt, kSpace, kRightAlt, kRightCtrl, kExtraBackslash,
    kInsert, kHome, kPageUp, kDelete, kEnd, kPageDown, kUp, kLeft, kDown, kRight,
    kNumLock, kKpSlash, kKpStar, kKpMinus, kKp7, kKp8, kKp9, kKpPlus,
    kKp4, kKp5, kKp6, kKp1, kKp2, kKp3, kKpEnter, kKp0, kKpPeriod,
};
}  // namespace keys

// The codes a key sends when pressed: E0 first for grey keys. Pause sends its
// whole E1 sequence, release included, at the press.
std::vector<uint8_t> MakeCodes(KeyPosition key);

// The codes a key sends when released: make | 80h, E0 first for grey keys.
// Pause sends nothing.
std::vector<uint8_t> BreakCodes(KeyPosition key);

// With Ctrl held, Pause is the Break key: E0 46 E0 C6, all at the press.
std::vector<uint8_t> CtrlPauseCodes();

// What happens to a host's key: pressed, held down until the host repeats
// it, or released.
enum class KeyAction { Press, Repeat, Release };

// The codes the keyboard sends for one host key event. A repeat sends the make
// code again, as the typematic repeat does; Pause never repeats. With Ctrl
// held, Pause is the Break key (CtrlPauseCodes) at the press.
std::vector<uint8_t> ScanCodesForKeyAction(KeyPosition key, KeyAction action, bool ctrlHeld);

// The codes that typing a named key sends, its modifier keys pressed before it
// and released after it; nullopt for a name that is not known. Names: a single
// printable character; Enter Esc Backspace Tab Space Up Down Left Right Home
// End Ins Del PgUp PgDn Pause F1-F12; KP0-KP9 KP. KP+ KP- KP* KP/ KPEnter;
// CtrlEnter, CtrlBackspace, CtrlBreak; AltCode:<1-255> (the decimal digits on
// the keypad with Alt held); and any of these but the last four behind one or
// more of Ctrl+ Alt+ Shift+ (there a character names the key it is printed
// on: Ctrl+A, Alt+1, Alt+-).
std::optional<std::vector<uint8_t>> ScanCodesForKeyName(std::string_view name);

// The codes that typing a printable ASCII character (20h-7Eh) sends on the US
// layout, with Shift held where the layout needs it; nullopt for others.
std::optional<std::vector<uint8_t>> ScanCodesForChar(uint8_t ascii);

// Whether the key has characters printed on it (letters, digits, punctuation,
// the space bar): the keys whose characters a country's layout changes.
bool CarriesCharacters(KeyPosition key);

}  // namespace pc
