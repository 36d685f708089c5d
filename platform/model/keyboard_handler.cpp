#include "keyboard_handler.h"

#include <array>
#include <string_view>

namespace pc {

namespace {

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kPrefixE1 = 0xE1;
constexpr uint8_t kBreakBit = 0x80;

// Which lock key turns a key to its shifted word.
enum class Kind : uint8_t { Plain, Letter, Keypad };

// The words one key stores, by the shift state in force; 0 = stores nothing.
// Alt is looked at first, then Ctrl, then Shift and the locks.
struct KeyWords {
    uint16_t normal = 0;
    uint16_t shift = 0;
    uint16_t ctrl = 0;
    uint16_t alt = 0;
    Kind kind = Kind::Plain;
};

constexpr uint8_t kLastMainCode = 0x58;  // F12

// Words with AL F0h are the Alt combinations that only the enhanced keyboard
// offers: INT 16h AH=10h returns them as xx00, AH=00h drops them.
constexpr std::array<KeyWords, kLastMainCode + 1> kMainKeys = [] {
    std::array<KeyWords, kLastMainCode + 1> t{};
    // A row of letter keys: Ctrl gives 01h-1Ah, Alt the scan code alone.
    auto letters = [&t](uint8_t firstScan, std::string_view row) {
        for (size_t i = 0; i < row.size(); ++i) {
            const auto high = static_cast<uint16_t>((firstScan + i) << 8);
            const auto c = static_cast<uint16_t>(row[i]);
            t[firstScan + i] = {static_cast<uint16_t>(high | c),
                                static_cast<uint16_t>(high | (c - 0x20)),
                                static_cast<uint16_t>(high | (c - 0x60)), high, Kind::Letter};
        }
    };
    t[0x01] = {0x011B, 0x011B, 0x011B, 0x01F0};
    t[0x02] = {0x0231, 0x0221, 0, 0x7800};
    t[0x03] = {0x0332, 0x0340, 0x0300, 0x7900};
    t[0x04] = {0x0433, 0x0423, 0, 0x7A00};
    t[0x05] = {0x0534, 0x0524, 0, 0x7B00};
    t[0x06] = {0x0635, 0x0625, 0, 0x7C00};
    t[0x07] = {0x0736, 0x075E, 0x071E, 0x7D00};
    t[0x08] = {0x0837, 0x0826, 0, 0x7E00};
    t[0x09] = {0x0938, 0x092A, 0, 0x7F00};
    t[0x0A] = {0x0A39, 0x0A28, 0, 0x8000};
    t[0x0B] = {0x0B30, 0x0B29, 0, 0x8100};
    t[0x0C] = {0x0C2D, 0x0C5F, 0x0C1F, 0x8200};
    t[0x0D] = {0x0D3D, 0x0D2B, 0, 0x8300};
    t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0EF0};
    t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};
    letters(0x10, "qwertyuiop");
    t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0};
    t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0};
    t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0};
    letters(0x1E, "asdfghjkl");
    t[0x27] = {0x273B, 0x273A, 0, 0x27F0};
    t[0x28] = {0x2827, 0x2822, 0, 0x28F0};
    t[0x29] = {0x2960, 0x297E, 0, 0x29F0};
    t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0};
    letters(0x2C, "zxcvbnm");
    t[0x33] = {0x332C, 0x333C, 0, 0x33F0};
    t[0x34] = {0x342E, 0x343E, 0, 0x34F0};
    t[0x35] = {0x352F, 0x353F, 0, 0x35F0};
    t[0x37] = {0x372A, 0x372A, 0x9600, 0x37F0};
    t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
    // F1-F10: each shift state has its own run of scan codes, AL 00h.
    auto scanOnly = [](int scan) { return static_cast<uint16_t>(scan << 8); };
    for (int i = 0; i < 10; ++i) {
        t[0x3B + i] = {scanOnly(0x3B + i), scanOnly(0x54 + i), scanOnly(0x5E + i),
                       scanOnly(0x68 + i)};
    }
    // Keypad. With Alt held its digit keys type a character code instead. The
    // centre key stores 4C00 with NumLock off, as enhanced-keyboard BIOSes do
    // (the 83-key BIOS stored nothing for it).
    t[0x47] = {0x4700, 0x4737, 0x7700, 0, Kind::Keypad};
    t[0x48] = {0x4800, 0x4838, 0x8D00, 0, Kind::Keypad};
    t[0x49] = {0x4900, 0x4939, 0x8400, 0, Kind::Keypad};
    t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0};
    t[0x4B] = {0x4B00, 0x4B34, 0x7300, 0, Kind::Keypad};
    t[0x4C] = {0x4C00, 0x4C35, 0x8F00, 0, Kind::Keypad};
    t[0x4D] = {0x4D00, 0x4D36, 0x7400, 0, Kind::Keypad};
    t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4EF0};
    t[0x4F] = {0x4F00, 0x4F31, 0x7500, 0, Kind::Keypad};
    t[0x50] = {0x5000, 0x5032, 0x9100, 0, Kind::Keypad};
    t[0x51] = {0x5100, 0x5133, 0x7600, 0, Kind::Keypad};
    t[0x52] = {0x5200, 0x5230, 0x9200, 0, Kind::Keypad};
    t[0x53] = {0x5300, 0x532E, 0x9300, 0, Kind::Keypad};
    t[0x56] = {0x565C, 0x567C, 0, 0};  // the 102nd key, a second backslash on US
    t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
    t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
    return t;
}();

struct GreyKey {
    uint8_t make;
    KeyWords words;
};

// E0-prefixed keys. Print Screen stores a word only with Ctrl; without it the
// BIOS would print the screen, which the model does not do.
constexpr std::array kGreyKeys{
    GreyKey{0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},
    GreyKey{0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},
    GreyKey{0x37, {0, 0, 0x7200, 0}},
    GreyKey{0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},
    GreyKey{0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},
    GreyKey{0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},
    GreyKey{0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},
    GreyKey{0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},
    GreyKey{0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},
    GreyKey{0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},
    GreyKey{0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},
    GreyKey{0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},
    GreyKey{0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},
};

const KeyWords* WordsFor(uint8_t make, bool grey) {
    if (!grey) return make <= kLastMainCode ? &kMainKeys[make] : nullptr;
    for (const GreyKey& key : kGreyKeys) {
        if (key.make == make) return &key.words;
    }
    return nullptr;
}

// The digit of a keypad key; -1 for the decimal point.
int KeypadDigit(uint8_t make) {
    constexpr std::array<int8_t, 13> kDigits{7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
    return kDigits[make - 0x47];
}

uint16_t NextSlot(uint16_t offset) {
    offset = static_cast<uint16_t>(offset + 2);
    return offset >= bda::kKeyBufferEnd ? bda::kKeyBufferStart : offset;
}

}  // namespace

KeyboardHandler::KeyboardHandler(BiosDataArea& bda) : bda_(bda) { Reset(); }

void KeyboardHandler::Reset() {
    bda_.SetByte(bda::kKeyboardFlags1, 0);
    bda_.SetByte(bda::kKeyboardFlags2, 0);
    bda_.SetByte(bda::kAltKeypadValue, 0);
    bda_.SetByte(bda::kKeyboardFlags3, kbflags::kEnhancedKeyboard);
    KeyBufferClear(bda_);
}

KeyEvent KeyboardHandler::ReceiveScanCode(uint8_t code) {
    const uint8_t flags3 = bda_.Byte(bda::kKeyboardFlags3);
    if (code == kPrefixE0) {
        bda_.SetByte(bda::kKeyboardFlags3, flags3 | kbflags::kLastWasE0);
        return KeyEvent::None;
    }
    if (code == kPrefixE1) {
        bda_.SetByte(bda::kKeyboardFlags3, flags3 | kbflags::kLastWasE1);
        return KeyEvent::None;
    }
    if (flags3 & kbflags::kLastWasE1) return ReceiveE1Sequence(code);

    const bool grey = flags3 & kbflags::kLastWasE0;
    bda_.SetByte(bda::kKeyboardFlags3, flags3 & ~kbflags::kLastWasE0);
    const uint8_t make = code & ~kBreakBit;
    const bool released = code & kBreakBit;
    if (std::optional<KeyEvent> event = ReceiveShiftOrLock(make, released, grey)) return *event;
    if (released) {
        if (make == 0x52) SetHeld(bda::kKeyboardFlags2, kbflags::kInsertDown, false);
        return KeyEvent::None;
    }
    return ReceiveKey(make, grey);
}

// Pause sends E1 1D 45 and E1 9D C5. A BIOS would now hold the program until
// the next key; the model does not pause, so Pause stores nothing and leaves
// no state behind (its 1D is no Ctrl, its 45 no NumLock).
KeyEvent KeyboardHandler::ReceiveE1Sequence(uint8_t code) {
    if ((code & ~kBreakBit) == 0x1D) return KeyEvent::None;
    const uint8_t flags3 = bda_.Byte(bda::kKeyboardFlags3);
    bda_.SetByte(bda::kKeyboardFlags3, flags3 & ~kbflags::kLastWasE1);
    return KeyEvent::None;
}

std::optional<KeyEvent> KeyboardHandler::ReceiveShiftOrLock(uint8_t make, bool released,
                                                            bool grey) {
    const bool ctrl = bda_.Byte(bda::kKeyboardFlags1) & kbflags::kCtrl;
    switch (make) {
    case 0x2A:
    case 0x36:
        // Grey keys wrap themselves in E0 2A / E0 AA (and E0 36 / E0 B6) to
        // undo the keypad's NumLock and Shift meaning; they are no Shift.
        if (!grey) {
            SetHeld(bda::kKeyboardFlags1,
                    make == 0x2A ? kbflags::kLeftShift : kbflags::kRightShift, !released);
        }
        return KeyEvent::None;
    case 0x1D:
        if (grey) {
            SetHeld(bda::kKeyboardFlags3, kbflags::kRightCtrlDown, !released);
        } else {
            SetHeld(bda::kKeyboardFlags2, kbflags::kLeftCtrlDown, !released);
        }
        UpdateEitherBit(kbflags::kCtrl, kbflags::kLeftCtrlDown, kbflags::kRightCtrlDown);
        return KeyEvent::None;
    case 0x38:
        if (grey) {
            SetHeld(bda::kKeyboardFlags3, kbflags::kRightAltDown, !released);
        } else {
            SetHeld(bda::kKeyboardFlags2, kbflags::kLeftAltDown, !released);
        }
        UpdateEitherBit(kbflags::kAlt, kbflags::kLeftAltDown, kbflags::kRightAltDown);
        if (released && !(bda_.Byte(bda::kKeyboardFlags1) & kbflags::kAlt)) return StoreAltCode();
        return KeyEvent::None;
    case 0x3A:
        if (!grey) ToggleLock(kbflags::kCapsLock, kbflags::kCapsLockDown, released);
        return KeyEvent::None;
    case 0x45:
        // Ctrl+NumLock is the old keyboards' Pause: not modelled, as above.
        if (!grey && !(ctrl && !released)) {
            ToggleLock(kbflags::kNumLock, kbflags::kNumLockDown, released);
        }
        return KeyEvent::None;
    case 0x46:
        // Ctrl+Pause arrives as E0 46; Ctrl+ScrollLock breaks as well.
        if (ctrl && !released) return CtrlBreak();
        if (!grey) ToggleLock(kbflags::kScrollLock, kbflags::kScrollLockDown, released);
        return KeyEvent::None;
    case 0x54:
        // Alt+Print Screen: the BIOS only reports it to the system (INT 15h).
        SetHeld(bda::kKeyboardFlags2, kbflags::kSysReqDown, !released);
        return KeyEvent::None;
    default:
        return std::nullopt;
    }
}

void KeyboardHandler::SetHeld(uint16_t offset, uint8_t bit, bool down) {
    const uint8_t value = bda_.Byte(offset);
    bda_.SetByte(offset, down ? value | bit : value & ~bit);
}

void KeyboardHandler::UpdateEitherBit(uint8_t bit, uint8_t leftDown, uint8_t rightDown) {
    const bool down = (bda_.Byte(bda::kKeyboardFlags2) & leftDown) ||
                      (bda_.Byte(bda::kKeyboardFlags3) & rightDown);
    SetHeld(bda::kKeyboardFlags1, bit, down);
}

// A lock toggles once per press: the keyboard's repeated makes while the key
// is held do not toggle it again.
void KeyboardHandler::ToggleLock(uint8_t lockBit, uint8_t downBit, bool released) {
    const uint8_t held = bda_.Byte(bda::kKeyboardFlags2);
    if (released) {
        bda_.SetByte(bda::kKeyboardFlags2, held & ~downBit);
        return;
    }
    if (held & downBit) return;
    bda_.SetByte(bda::kKeyboardFlags2, held | downBit);
    bda_.SetByte(bda::kKeyboardFlags1, bda_.Byte(bda::kKeyboardFlags1) ^ lockBit);
}

KeyEvent KeyboardHandler::StoreAltCode() {
    const uint8_t value = bda_.Byte(bda::kAltKeypadValue);
    bda_.SetByte(bda::kAltKeypadValue, 0);
    if (value == 0) return KeyEvent::None;
    return KeyBufferPush(bda_, value) ? KeyEvent::Stored : KeyEvent::BufferFull;
}

// The BIOS then calls INT 1Bh; whoever reacts to a break does so on Break.
KeyEvent KeyboardHandler::CtrlBreak() {
    KeyBufferClear(bda_);
    KeyBufferPush(bda_, 0x0000);
    bda_.SetByte(bda::kBreakFlag, bda_.Byte(bda::kBreakFlag) | kbflags::kBreakSeen);
    return KeyEvent::Break;
}

KeyEvent KeyboardHandler::ReceiveKey(uint8_t make, bool grey) {
    const KeyWords* words = WordsFor(make, grey);
    if (words == nullptr) return KeyEvent::None;
    const uint8_t flags1 = bda_.Byte(bda::kKeyboardFlags1);

    if (flags1 & kbflags::kAlt) {
        if (words->kind == Kind::Keypad && KeypadDigit(make) >= 0) {
            const int value = bda_.Byte(bda::kAltKeypadValue) * 10 + KeypadDigit(make);
            bda_.SetByte(bda::kAltKeypadValue, static_cast<uint8_t>(value));
            return KeyEvent::None;
        }
        // Any other key ends a code typed on the keypad.
        bda_.SetByte(bda::kAltKeypadValue, 0);
        return Store(words->alt);
    }
    if (flags1 & kbflags::kCtrl) return Store(words->ctrl);

    bool shifted = flags1 & (kbflags::kLeftShift | kbflags::kRightShift);
    if (words->kind == Kind::Letter && (flags1 & kbflags::kCapsLock)) shifted = !shifted;
    if (words->kind == Kind::Keypad && (flags1 & kbflags::kNumLock)) shifted = !shifted;
    const uint16_t word = shifted ? words->shift : words->normal;

    const uint8_t ascii = word & 0xFF;
    if (make == 0x52 && (ascii == 0x00 || ascii == 0xE0)) {
        if (!(bda_.Byte(bda::kKeyboardFlags2) & kbflags::kInsertDown)) {
            bda_.SetByte(bda::kKeyboardFlags1, flags1 ^ kbflags::kInsert);
        }
        SetHeld(bda::kKeyboardFlags2, kbflags::kInsertDown, true);
    }
    return Store(word);
}

KeyEvent KeyboardHandler::ReceiveLayoutKey(uint8_t make, std::optional<uint8_t> character) {
    // Like any key, it ends a code typed on the keypad.
    bda_.SetByte(bda::kAltKeypadValue, 0);
    if (!character) return KeyEvent::None;
    return Store(static_cast<uint16_t>(make << 8 | *character));
}

KeyEvent KeyboardHandler::Store(uint16_t word) {
    if (word == 0) return KeyEvent::None;
    return KeyBufferPush(bda_, word) ? KeyEvent::Stored : KeyEvent::BufferFull;
}

bool KeyBufferPush(BiosDataArea& bda, uint16_t word) {
    const uint16_t tail = bda.Word(bda::kKeyBufferTail);
    const uint16_t next = NextSlot(tail);
    if (next == bda.Word(bda::kKeyBufferHead)) return false;
    bda.SetWord(tail, word);
    bda.SetWord(bda::kKeyBufferTail, next);
    return true;
}

std::optional<uint16_t> KeyBufferPop(BiosDataArea& bda) {
    if (KeyBufferEmpty(bda)) return std::nullopt;
    const uint16_t head = bda.Word(bda::kKeyBufferHead);
    bda.SetWord(bda::kKeyBufferHead, NextSlot(head));
    return bda.Word(head);
}

bool KeyBufferEmpty(const BiosDataArea& bda) {
    return bda.Word(bda::kKeyBufferHead) == bda.Word(bda::kKeyBufferTail);
}

void KeyBufferClear(BiosDataArea& bda) {
    bda.SetWord(bda::kKeyBufferHead, bda::kKeyBufferStart);
    bda.SetWord(bda::kKeyBufferTail, bda::kKeyBufferStart);
}

std::optional<uint16_t> TranslateForReadKey(uint16_t stored) {
    const uint8_t scan = stored >> 8;
    const uint8_t ascii = stored & 0xFF;
    // Keypad Enter and /: their main keys' scan codes.
    if (scan == 0xE0) {
        const uint8_t mainScan = (ascii == 0x0D || ascii == 0x0A) ? 0x1C : 0x35;
        return static_cast<uint16_t>(mainScan << 8 | ascii);
    }
    if (scan > 0x84) return std::nullopt;
    // Scan code 0 is a code typed with Alt on the keypad: E0h and F0h are
    // then characters like any other.
    if (scan != 0 && ascii == 0xF0) return std::nullopt;
    if (scan != 0 && ascii == 0xE0) return static_cast<uint16_t>(scan << 8);
    return stored;
}

std::optional<uint16_t> PopForReadKey(BiosDataArea& bda) {
    while (std::optional<uint16_t> stored = KeyBufferPop(bda)) {
        if (std::optional<uint16_t> word = TranslateForReadKey(*stored)) return word;
    }
    return std::nullopt;
}

}  // namespace pc
