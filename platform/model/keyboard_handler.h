// The BIOS side of the keyboard: the keyboard interrupt handler (INT 09h) of
// an enhanced-keyboard BIOS with the US layout, which turns scan codes into
// key words in the type-ahead buffer, and the translation that the read-key
// service (INT 16h AH=00h) applies to them. All state lives in the BIOS data
// area, as a program sees it.
#pragma once

#include <cstdint>
#include <optional>

#include "bios_data_area.h"

namespace pc {

// Bits of the keyboard flag bytes.
namespace kbflags {
// 40:17
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;         // either Ctrl key
inline constexpr uint8_t kAlt = 0x08;          // either Alt key
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
// 40:18: keys held down
inline constexpr uint8_t kLeftCtrlDown = 0x01;
inline constexpr uint8_t kLeftAltDown = 0x02;
inline constexpr uint8_t kSysReqDown = 0x04;
inline constexpr uint8_t kScrollLockDown = 0x10;
inline constexpr uint8_t kNumLockDown = 0x20;
inline constexpr uint8_t kCapsLockDown = 0x40;
inline constexpr uint8_t kInsertDown = 0x80;
// 40:96
inline constexpr uint8_t kLastWasE1 = 0x01;
inline constexpr uint8_t kLastWasE0 = 0x02;
inline constexpr uint8_t kRightCtrlDown = 0x04;
inline constexpr uint8_t kRightAltDown = 0x08;
inline constexpr uint8_t kEnhancedKeyboard = 0x10;
// 40:71
inline constexpr uint8_t kBreakSeen = 0x80;
}  // namespace kbflags

// What one scan code did. BufferFull: the key was dropped (the PC beeps).
enum class KeyEvent { None, Stored, BufferFull, Break };

class KeyboardHandler {
public:
    // Starts from the power-on state (see Reset).
    explicit KeyboardHandler(BiosDataArea& bda);

    // Power-on: empty buffer (head = tail = 1Eh), no shift keys held, all
    // locks off, enhanced keyboard present.
    void Reset();

    // One byte from the keyboard: set-1 make and break codes, E0 and E1 prefixes.
    KeyEvent ReceiveScanCode(uint8_t code);

    // A character key pressed under a keyboard driver for another country's
    // layout, which takes the key before this handler does: it stores the
    // physical key's scan code with the layout's character. A dead key, or a
    // character that code page 437 lacks, stores nothing.
    KeyEvent ReceiveLayoutKey(uint8_t make, std::optional<uint8_t> character);

private:
    KeyEvent ReceiveE1Sequence(uint8_t code);
    std::optional<KeyEvent> ReceiveShiftOrLock(uint8_t make, bool released, bool grey);
    void SetHeld(uint16_t offset, uint8_t bit, bool down);
    void UpdateEitherBit(uint8_t bit, uint8_t leftDown, uint8_t rightDown);
    void ToggleLock(uint8_t lockBit, uint8_t downBit, bool released);
    KeyEvent StoreAltCode();
    KeyEvent CtrlBreak();
    KeyEvent ReceiveKey(uint8_t make, bool grey);
    KeyEvent Store(uint16_t word);

    BiosDataArea& bda_;
};

// The type-ahead buffer: 16 words hold 15 keys, since tail + 2 == head means
// full. A word is the scan code in the high byte and the ASCII code in the low.
bool KeyBufferPush(BiosDataArea& bda, uint16_t word);  // false when full
std::optional<uint16_t> KeyBufferPop(BiosDataArea& bda);  // the oldest word
bool KeyBufferEmpty(const BiosDataArea& bda);
void KeyBufferClear(BiosDataArea& bda);

// The word INT 16h AH=00h returns for a stored word, or nullopt when it skips
// it: grey keys' xxE0 becomes xx00, keypad Enter and / get their main keys'
// scan codes, and keys of the enhanced keyboard alone (scan code above 84h,
// or AL F0h) are dropped.
std::optional<uint16_t> TranslateForReadKey(uint16_t stored);

// INT 16h AH=00h on the buffer as it stands: removes words until one that the
// service returns; nullopt when the buffer runs empty (where the service
// would go on waiting).
std::optional<uint16_t> PopForReadKey(BiosDataArea& bda);

}  // namespace pc
