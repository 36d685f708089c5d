#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyboard_handler.h"
#include "keyboard_keys.h"

namespace pc {
namespace {

using Codes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Two digits a byte with a space between, so {0x1E, 0x9E} gives "1E 9E" and a failed comparison
// prints readable codes.
std::string Hex(const Codes& codes) {
    std::string text;
    for (uint8_t code : codes) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        if (!text.empty()) text += ' ';
        text += kDigits[code >> 4];
        text += kDigits[code & 15];
    }
    return text;
}

// One keyboard with its own memory. Lock and shift state lasts from call to call, so tests that
// need a clean start make a new object.
class Keyboard {
public:
    Keyboard() : handler(bda) {}

    // Gives one event for each byte, in order, so a test can count events or pick the one it
    // wants.
    std::vector<KeyEvent> Feed(const Codes& codes) {
        std::vector<KeyEvent> events;
        for (uint8_t code : codes) events.push_back(handler.ReceiveScanCode(code));
        return events;
    }
    // The last event of a key's codes: the one that stores its word, if any.
    KeyEvent Press(KeyPosition key) { return Feed(MakeCodes(key)).back(); }
    KeyEvent Release(KeyPosition key) { return Feed(BreakCodes(key)).back(); }
    // Returns the event of the press; that of the release is dropped. A test that cares about what
    // a release does looks at the buffer afterwards.
    KeyEvent Tap(KeyPosition key) {
        KeyEvent event = Press(key);
        Release(key);
        return event;
    }
    // Returns the last event other than None, because the codes after the storing one usually
    // report nothing: for "a" the word is stored at 1E and 9E follows. For an Alt code the event
    // comes with the final release of Alt.
    KeyEvent Type(std::string_view name) {
        std::optional<Codes> codes = ScanCodesForKeyName(name);
        EXPECT_TRUE(codes.has_value()) << name;
        KeyEvent last = KeyEvent::None;
        for (KeyEvent event : Feed(codes.value_or(Codes{}))) {
            if (event != KeyEvent::None) last = event;
        }
        return last;
    }
    // Pops the words exactly as they lie in the buffer, and leaves it empty.
    Words Stored() {
        Words words;
        while (std::optional<uint16_t> word = KeyBufferPop(bda)) words.push_back(*word);
        return words;
    }
    // Empties the buffer as well, but through PopForReadKey, so the words are those a program gets
    // and not the enhanced ones: grey Up is stored as 48E0 and read as 4800.
    Words ProgramGets() {
        Words words;
        while (std::optional<uint16_t> word = PopForReadKey(bda)) words.push_back(*word);
        return words;
    }
    uint8_t Flags1() const { return bda.Byte(bda::kKeyboardFlags1); }

    // Has to be declared before `handler`: members are built in this order, and the handler is
    // constructed with this object.
    BiosDataArea bda;
    KeyboardHandler handler;
};

TEST(KeyboardKeys, NamesGiveTheCodesTheKeyboardSends) {
    // A release is the make code plus 80h, as 1E and 9E. Grey keys carry E0 before both codes, and
    // modifiers go down first and come up last in reverse order. AltCode:128 holds Alt (38) round
    // the keypad keys 1, 2 and 8 (4F, 50, 48). Pause comes as one sequence that contains its own
    // release.
    const std::vector<std::pair<std::string_view, std::optional<Codes>>> cases = {
        {"a", Codes{0x1E, 0x9E}},
        {"A", Codes{0x2A, 0x1E, 0x9E, 0xAA}},
        {"!", Codes{0x2A, 0x02, 0x82, 0xAA}},
        {" ", Codes{0x39, 0xB9}},
        {"~", Codes{0x2A, 0x29, 0xA9, 0xAA}},
        {"Enter", Codes{0x1C, 0x9C}},
        {"Esc", Codes{0x01, 0x81}},
        {"Backspace", Codes{0x0E, 0x8E}},
        {"Tab", Codes{0x0F, 0x8F}},
        {"Up", Codes{0xE0, 0x48, 0xE0, 0xC8}},
        {"Del", Codes{0xE0, 0x53, 0xE0, 0xD3}},
        {"PgDn", Codes{0xE0, 0x51, 0xE0, 0xD1}},
        {"KP8", Codes{0x48, 0xC8}},
        {"KP0", Codes{0x52, 0xD2}},
        {"KPEnter", Codes{0xE0, 0x1C, 0xE0, 0x9C}},
        {"F1", Codes{0x3B, 0xBB}},
        {"F10", Codes{0x44, 0xC4}},
        {"F11", Codes{0x57, 0xD7}},
        {"F12", Codes{0x58, 0xD8}},
        {"Pause", Codes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {"Ctrl+A", Codes{0x1D, 0x1E, 0x9E, 0x9D}},
        {"Ctrl+h", Codes{0x1D, 0x23, 0xA3, 0x9D}},
        {"Alt+M", Codes{0x38, 0x32, 0xB2, 0xB8}},
        {"Alt+1", Codes{0x38, 0x02, 0x82, 0xB8}},
        {"Alt+Up", Codes{0x38, 0xE0, 0x48, 0xE0, 0xC8, 0xB8}},
        {"Ctrl+Left", Codes{0x1D, 0xE0, 0x4B, 0xE0, 0xCB, 0x9D}},
        {"Shift+Tab", Codes{0x2A, 0x0F, 0x8F, 0xAA}},
        {"Shift+F1", Codes{0x2A, 0x3B, 0xBB, 0xAA}},
        {"Ctrl+Alt+Del", Codes{0x1D, 0x38, 0xE0, 0x53, 0xE0, 0xD3, 0xB8, 0x9D}},
        {"CtrlEnter", Codes{0x1D, 0x1C, 0x9C, 0x9D}},
        {"CtrlBackspace", Codes{0x1D, 0x0E, 0x8E, 0x9D}},
        {"CtrlBreak", Codes{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
        {"AltCode:128", Codes{0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x48, 0xC8, 0xB8}},
        {"AltCode:7", Codes{0x38, 0x47, 0xC7, 0xB8}},
        // Not names.
        {"", std::nullopt},
        {"up", std::nullopt},
        {"F13", std::nullopt},
        {"KP10", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl+!", std::nullopt},
        {"Meta+A", std::nullopt},
        {"AltCode:", std::nullopt},
        {"AltCode:0", std::nullopt},
        {"AltCode:256", std::nullopt},
        {"AltCode:1a", std::nullopt},
        {"AltCode:-5", std::nullopt},
        {"\x7F", std::nullopt},
        {"\t", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        std::optional<Codes> codes = ScanCodesForKeyName(name);
        // Stops here on a mismatch, so that neither optional is dereferenced empty below.
        ASSERT_EQ(codes.has_value(), expected.has_value()) << "name '" << name << "'";
        if (codes) {
            EXPECT_EQ(Hex(*codes), Hex(*expected)) << "name '" << name << "'";
        }
    }
}

// What the window and the web page send for a host's key event.
TEST(KeyboardKeys, KeyActionsSendTheirCodes) {
    struct Case {
        KeyPosition key;
        KeyAction action;
        bool ctrl;
        Codes codes;
    };
    const Case cases[] = {
        {keys::kA, KeyAction::Press, false, {0x1E}},
        {keys::kA, KeyAction::Repeat, false, {0x1E}},   // typematic: the make code again
        {keys::kA, KeyAction::Release, false, {0x9E}},
        {keys::kC, KeyAction::Press, true, {0x2E}},     // Ctrl is its own key's business
        {keys::kRight, KeyAction::Press, false, {0xE0, 0x4D}},
        {keys::kRight, KeyAction::Release, false, {0xE0, 0xCD}},
        {keys::kPause, KeyAction::Press, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {keys::kPause, KeyAction::Repeat, false, {}},
        {keys::kPause, KeyAction::Release, false, {}},
        {keys::kPause, KeyAction::Press, true, {0xE0, 0x46, 0xE0, 0xC6}},   // Break
        {keys::kPause, KeyAction::Repeat, true, {}},
        {keys::kPause, KeyAction::Release, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(ScanCodesForKeyAction(c.key, c.action, c.ctrl)), Hex(c.codes))
            << Hex(MakeCodes(c.key)) << " action " << static_cast<int>(c.action) << " ctrl " << c.ctrl;
    }
}

// The make code alone does not name a key: Enter and keypad Enter share 1C and differ in the E0
// prefix, here `grey`. A make code stays below 80h because that bit marks a release.
TEST(KeyboardKeys, EveryKeyHasItsOwnCode) {
    std::set<std::pair<uint8_t, bool>> seen;
    for (KeyPosition key : keys::kAll) {
        EXPECT_TRUE(seen.insert({key.make, key.grey}).second)
            << "make " << int(key.make) << " grey " << key.grey;
        EXPECT_LT(key.make, 0x80);
    }
    // The insertions above already rule out duplicates, so this count notices a key added to or
    // lost from the list.
    EXPECT_EQ(seen.size(), 102u);
}

// The key words of bios_key_words.txt: "KEY WORD..." lines, "-" for none.
std::vector<std::pair<std::string, Words>> LoadKeyWords() {
    const std::string path = std::string(TEST_DATA_DIR) + "/pc-facts/bios_key_words.txt";
    std::ifstream in(path);
    // ADD_FAILURE does not end the function. The table then comes back empty, and the caller's
    // check on its size ends the test.
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::vector<std::pair<std::string, Words>> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, word;
        fields >> name;
        Words words;
        // "-" adds nothing, so such a key gets an empty list, meaning that the program must read
        // no word at all. The other fields are read as hex.
        while (fields >> word)
            if (word != "-") words.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
        table.emplace_back(name, words);
    }
    return table;
}

TEST(KeyboardEndToEnd, ProgramReadsThePcsWords) {
    const auto cases = LoadKeyWords();
    // Without a lower limit, a missing or shortened table would let the loop pass with little or
    // nothing checked.
    ASSERT_GE(cases.size(), 60u);
    for (const auto& [name, expected] : cases) {
        // A fresh keyboard for each name, so a lock or flag changed by one key cannot alter the
        // next result.
        Keyboard keyboard;
        keyboard.Type(name);
        EXPECT_EQ(keyboard.ProgramGets(), expected) << name;
    }
}

// Looks before the translation. Grey Up (48E0) and keypad 8 (4800) still differ here, and F11's
// 8500 is present although the read-key translation skips it.
TEST(KeyboardEndToEnd, BufferKeepsTheEnhancedWords) {
    const std::vector<std::pair<std::string_view, Words>> cases = {
        {"Up", {0x48E0}},     {"Del", {0x53E0}},    {"KP8", {0x4800}},
        {"KPEnter", {0xE00D}}, {"KP/", {0xE02F}},   {"F11", {0x8500}},
        {"Ctrl+Up", {0x8DE0}}, {"Alt+Up", {0x9800}}, {"Alt+Esc", {0x01F0}},
    };
    for (const auto& [name, expected] : cases) {
        Keyboard keyboard;
        keyboard.Type(name);
        EXPECT_EQ(keyboard.Stored(), expected) << name;
    }
}

TEST(KeyboardEndToEnd, EveryPrintableCharacterArrivesAsItself) {
    for (int ascii = 0x20; ascii <= 0x7E; ++ascii) {
        std::optional<Codes> codes = ScanCodesForChar(static_cast<uint8_t>(ascii));
        ASSERT_TRUE(codes.has_value()) << ascii;
        Keyboard keyboard;
        keyboard.Feed(*codes);
        const Words words = keyboard.ProgramGets();
        ASSERT_EQ(words.size(), 1u) << ascii;
        EXPECT_EQ(words[0] & 0xFF, ascii);
        // The scan code is that of the key the character is printed on.
        const auto key = std::find_if(codes->begin(), codes->end(),
                                      [](uint8_t code) { return code != 0x2A; });
        // Left Shift (2A) is passed over to find the key itself. For 'A' the codes are 2A 1E 9E
        // AA, so the key is 1E and the word must be 1E41.
        EXPECT_EQ(words[0] >> 8, *key) << ascii;
        // Zero flags show that the codes also released the Shift they pressed.
        EXPECT_EQ(keyboard.Flags1(), 0) << ascii;
    }
    // The values just outside the printable range on either side, and one above 7Fh, have no
    // codes.
    EXPECT_FALSE(ScanCodesForChar(0x1F));
    EXPECT_FALSE(ScanCodesForChar(0x7F));
    EXPECT_FALSE(ScanCodesForChar(0xE1));
}

TEST(ReadKeyTranslation, MapsOrSkipsStoredWords) {
    // A low byte E0 becomes 00 (48E0 to 4800), and a high byte E0 gets the scan code of the main
    // key (E00D to 1C0D). Scan codes above 84h and words with low byte F0 are skipped. With a high
    // byte of zero, E0 and F0 are plain characters, so 00E0 and 00F0 pass unchanged.
    const std::vector<std::pair<uint16_t, std::optional<uint16_t>>> cases = {
        {0x1E41, 0x1E41}, {0x48E0, 0x4800}, {0x53E0, 0x5300}, {0x84E0, 0x8400},
        {0xE00D, 0x1C0D}, {0xE00A, 0x1C0A}, {0xE02F, 0x352F}, {0x8400, 0x8400},
        {0x0000, 0x0000}, {0x00E0, 0x00E0}, {0x00F0, 0x00F0}, {0x0080, 0x0080},
        {0x8500, std::nullopt}, {0x8DE0, std::nullopt}, {0xA600, std::nullopt},
        {0x01F0, std::nullopt}, {0x4AF0, std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(TranslateForReadKey(stored), expected) << std::hex << stored;
    }
}

// The ring has sixteen slots of two bytes but holds fifteen words: equal head and tail mean empty,
// so one slot must stay free.
TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
    Keyboard keyboard;
    for (char c = 'a'; c < 'a' + 15; ++c) {
        ASSERT_EQ(keyboard.Type(std::string(1, c)), KeyEvent::Stored) << c;
    }
    EXPECT_EQ(keyboard.Type("p"), KeyEvent::BufferFull);
    EXPECT_EQ(keyboard.bda.Word(bda::kKeyBufferHead), bda::kKeyBufferStart);
    // Fifteen words take 30 of the 32 bytes, which puts the tail on the last slot with the head
    // still at the start.
    EXPECT_EQ(keyboard.bda.Word(bda::kKeyBufferTail), bda::kKeyBufferEnd - 2);
    EXPECT_FALSE(KeyBufferPush(keyboard.bda, 0x1234));
    EXPECT_EQ(KeyBufferCount(keyboard.bda), 15);

    // Frees one slot. 'q' then goes into the last slot and the tail wraps to the start, right
    // behind the head, so 'r' finds the buffer full again.
    ASSERT_EQ(KeyBufferPop(keyboard.bda), 0x1E61);  // 'a'
    EXPECT_EQ(keyboard.Type("q"), KeyEvent::Stored);
    EXPECT_EQ(keyboard.bda.Word(bda::kKeyBufferTail), bda::kKeyBufferStart);  // wrapped
    EXPECT_EQ(keyboard.Type("r"), KeyEvent::BufferFull);
    ASSERT_EQ(KeyBufferPop(keyboard.bda), 0x3062);  // 'b'
    EXPECT_EQ(keyboard.Type("s"), KeyEvent::Stored);  // the tail past the buffer's start
    // The tail is now below the head: 2 and 4 bytes past the start. The count has to add the
    // ring's length, (2 - 4 + 32) / 2 = 15.
    EXPECT_EQ(KeyBufferCount(keyboard.bda), 15);
    ASSERT_EQ(KeyBufferPop(keyboard.bda), 0x2E63);  // 'c'
    EXPECT_EQ(KeyBufferCount(keyboard.bda), 14);

    std::string order;
    for (uint16_t word : keyboard.Stored()) order += static_cast<char>(word & 0xFF);
    // 'a', 'b' and 'c' were popped above, and 'p' and 'r' were dropped when the buffer was full;
    // the other fourteen keep their typing order across the wrap.
    EXPECT_EQ(order, "defghijklmnoqs");
    EXPECT_TRUE(KeyBufferEmpty(keyboard.bda));
    EXPECT_EQ(KeyBufferCount(keyboard.bda), 0);
    EXPECT_EQ(KeyBufferPop(keyboard.bda), std::nullopt);
}

TEST(KeyBuffer, AltCodeIntoAFullBufferIsDropped) {
    Keyboard keyboard;
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(KeyBufferPush(keyboard.bda, 0x3920));
    EXPECT_EQ(keyboard.Type("AltCode:65"), KeyEvent::BufferFull);
    // The number typed so far is cleared even though its word found no room; otherwise its digits
    // would run into the next Alt code.
    EXPECT_EQ(keyboard.bda.Byte(bda::kAltKeypadValue), 0);
}

TEST(KeyboardHandler, CtrlBreakEmptiesTheBufferAndStoresZero) {
    const std::vector<std::pair<std::string_view, Codes>> cases = {
        {"Ctrl + Pause", {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
        {"Ctrl + ScrollLock", {0x1D, 0x46, 0xC6, 0x9D}},
        {"right Ctrl + Pause", {0xE0, 0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0xE0, 0x9D}},
    };
    for (const auto& [what, codes] : cases) {
        Keyboard keyboard;
        keyboard.Type("x");
        keyboard.Type("y");
        // A bit set beforehand shows that the handler adds 80h to the byte, giving 81h, and does
        // not overwrite it.
        keyboard.bda.SetByte(bda::kBreakFlag, 0x01);
        const std::vector<KeyEvent> events = keyboard.Feed(codes);
        EXPECT_EQ(std::count(events.begin(), events.end(), KeyEvent::Break), 1) << what;
        EXPECT_EQ(keyboard.bda.Byte(bda::kBreakFlag), 0x81) << what;
        // "x" and "y" are gone, and the zero word is the only one left.
        EXPECT_EQ(keyboard.Stored(), Words{0x0000}) << what;
        EXPECT_EQ(keyboard.Flags1() & 0x1F, 0) << what;  // no Ctrl left, ScrollLock untouched
    }
}

// The same code 46 that means break under Ctrl must neither store a word nor touch the break flag
// without it.
TEST(KeyboardHandler, ScrollLockAloneOnlyToggles) {
    Keyboard keyboard;
    EXPECT_EQ(keyboard.Tap(keys::kScrollLock), KeyEvent::None);
    EXPECT_EQ(keyboard.Flags1(), kbflags::kScrollLock);
    keyboard.Feed({0xE0, 0x46, 0xE0, 0xC6});  // Pause's break code without Ctrl
    EXPECT_TRUE(KeyBufferEmpty(keyboard.bda));
    EXPECT_EQ(keyboard.bda.Byte(bda::kBreakFlag), 0);
}

TEST(KeyboardHandler, NumLockTurnsTheKeypadIntoDigits) {
    Keyboard keyboard;
    keyboard.Tap(keys::kKp8);
    keyboard.Tap(keys::kNumLock);
    EXPECT_TRUE(keyboard.Flags1() & kbflags::kNumLock);
    keyboard.Tap(keys::kKp8);
    keyboard.Tap(keys::kUp);  // grey keys ignore NumLock
    keyboard.Press(keys::kLeftShift);
    keyboard.Tap(keys::kKp8);  // Shift undoes NumLock
    keyboard.Release(keys::kLeftShift);
    keyboard.Tap(keys::kNumLock);
    keyboard.Tap(keys::kKp8);
    // In order: keypad 8 with NumLock off, the digit with it on, grey Up, keypad 8 with Shift
    // against NumLock, and keypad 8 after NumLock went off again.
    EXPECT_EQ(keyboard.Stored(), (Words{0x4800, 0x4838, 0x48E0, 0x4800, 0x4800}));

    const std::vector<std::pair<KeyPosition, uint16_t>> digits = {
        {keys::kKp7, 0x4737}, {keys::kKp9, 0x4939}, {keys::kKp4, 0x4B34}, {keys::kKp5, 0x4C35},
        {keys::kKp6, 0x4D36}, {keys::kKp1, 0x4F31}, {keys::kKp2, 0x5032}, {keys::kKp3, 0x5133},
        {keys::kKp0, 0x5230}, {keys::kKpPeriod, 0x532E}, {keys::kKpMinus, 0x4A2D},
    };
    // NumLock was left off above, so this tap turns it on for the whole digit table.
    keyboard.Tap(keys::kNumLock);
    for (const auto& [key, word] : digits) {
        keyboard.Tap(key);
        EXPECT_EQ(keyboard.Stored(), Words{word}) << int(key.make);
    }
    EXPECT_FALSE(keyboard.Flags1() & kbflags::kInsert);  // keypad 0 typed a digit
}

// A held key repeats its make code without a break code, and only the first may toggle. The later
// tap turns the lock off, so the release must have made the key ready to toggle again.
TEST(KeyboardHandler, HeldLockKeyTogglesOnce) {
    Keyboard keyboard;
    keyboard.Press(keys::kNumLock);
    keyboard.Press(keys::kNumLock);  // typematic repeat
    keyboard.Release(keys::kNumLock);
    EXPECT_EQ(keyboard.Flags1(), kbflags::kNumLock);
    keyboard.Tap(keys::kNumLock);
    EXPECT_EQ(keyboard.Flags1(), 0);
}

TEST(KeyboardHandler, BreakCodesReleaseTheShiftKeys) {
    Keyboard keyboard;
    keyboard.Press(keys::kLeftShift);
    keyboard.Press(keys::kRightShift);
    keyboard.Tap(keys::kA);
    keyboard.Release(keys::kLeftShift);
    keyboard.Tap(keys::kA);  // the right Shift still holds
    keyboard.Release(keys::kRightShift);
    keyboard.Tap(keys::kA);
    // Each Shift is tracked by itself: two capitals while at least one is down, then a small
    // letter.
    EXPECT_EQ(keyboard.Stored(), (Words{0x1E41, 0x1E41, 0x1E61}));

    keyboard.Press(keys::kLeftCtrl);
    keyboard.Press(keys::kRightCtrl);
    keyboard.Release(keys::kRightCtrl);
    keyboard.Tap(keys::kA);
    keyboard.Release(keys::kLeftCtrl);
    keyboard.Press(keys::kRightAlt);
    keyboard.Tap(keys::kA);
    keyboard.Release(keys::kRightAlt);
    keyboard.Tap(keys::kA);
    // Releasing the right Ctrl leaves the left one in force, so A gives 1E01. The right Alt alone
    // then gives 1E00, and with nothing held the plain letter returns.
    EXPECT_EQ(keyboard.Stored(), (Words{0x1E01, 0x1E00, 0x1E61}));
    EXPECT_EQ(keyboard.Flags1(), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kKeyboardFlags2), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kKeyboardFlags3), kbflags::kEnhancedKeyboard);
}

TEST(KeyboardHandler, FakeShiftsOfGreyKeysAreNoShift) {
    Keyboard keyboard;
    // With Shift held a grey key comes as E0 AA, key ... key released, E0 2A;
    // with NumLock on as E0 2A, key ... key released, E0 AA. A letter typed
    // while the grey key is down keeps the real Shift state.
    keyboard.Press(keys::kLeftShift);
    keyboard.Feed({0xE0, 0xAA, 0xE0, 0x48});
    keyboard.Tap(keys::kA);
    keyboard.Feed({0xE0, 0xC8, 0xE0, 0x2A});
    keyboard.Release(keys::kLeftShift);
    keyboard.Feed({0xE0, 0x2A, 0xE0, 0x4B});
    keyboard.Tap(keys::kA);
    keyboard.Feed({0xE0, 0xCB, 0xE0, 0xAA});
    // The right Shift has its own pair of fake codes, E0 B6 and E0 36, which must be ignored in
    // the same way.
    keyboard.Press(keys::kRightShift);
    keyboard.Feed({0xE0, 0xB6, 0xE0, 0x4D});
    keyboard.Tap(keys::kA);
    keyboard.Feed({0xE0, 0xCD, 0xE0, 0x36});
    keyboard.Release(keys::kRightShift);
    // Pairs of a grey key and the letter typed during it. The letter is a capital with a real
    // Shift down (first and third pair) and small in the second, where the only shift code was a
    // fake one.
    EXPECT_EQ(keyboard.Stored(), (Words{0x48E0, 0x1E41, 0x4BE0, 0x1E61, 0x4DE0, 0x1E41}));
    EXPECT_EQ(keyboard.Flags1(), 0);
}

TEST(KeyboardHandler, CapsLockShiftsLettersOnly) {
    Keyboard keyboard;
    keyboard.Tap(keys::kCapsLock);
    keyboard.Tap(keys::kA);
    keyboard.Tap(keys::k1);
    keyboard.Tap(keys::kSemicolon);
    keyboard.Press(keys::kLeftShift);
    keyboard.Tap(keys::kA);
    keyboard.Tap(keys::k1);
    keyboard.Release(keys::kLeftShift);
    // CapsLock gives 'A' but leaves '1' and ';' alone. Shift on top of it turns the letter small
    // again (1E61) and still makes '!' of the 1 key.
    EXPECT_EQ(keyboard.Stored(), (Words{0x1E41, 0x0231, 0x273B, 0x1E61, 0x0221}));
}

// The digits build up a value modulo 256 that is stored when Alt is released, with scan code 0.
// For 2561 the value passes through 2, 25 and 0 (256) to 1. A final zero stores nothing, whether
// typed as 0 or reached through 256.
TEST(KeyboardHandler, AltKeypadCodeWrapsAndZeroStoresNothing) {
    const std::vector<std::pair<std::string_view, Words>> cases = {
        {"65", {0x0041}},
        {"300", {0x002C}},  // 300 mod 256
        {"999", {0x00E7}},  // 999 mod 256
        {"2561", {0x0001}},
        {"256", {}},
        {"0", {}},
        {"000", {}},
    };
    for (const auto& [digits, expected] : cases) {
        Keyboard keyboard;
        keyboard.Press(keys::kLeftAlt);
        for (char digit : digits) {
            // Indexed by the digit's value, since the keypad's scan codes do not run in digit
            // order.
            constexpr KeyPosition kPad[] = {keys::kKp0, keys::kKp1, keys::kKp2, keys::kKp3,
                                           keys::kKp4, keys::kKp5, keys::kKp6, keys::kKp7,
                                           keys::kKp8, keys::kKp9};
            EXPECT_EQ(keyboard.Tap(kPad[digit - '0']), KeyEvent::None) << digits;
        }
        EXPECT_TRUE(KeyBufferEmpty(keyboard.bda)) << digits;
        keyboard.Release(keys::kLeftAlt);
        EXPECT_EQ(keyboard.Stored(), expected) << digits;
        EXPECT_EQ(keyboard.bda.Byte(bda::kAltKeypadValue), 0) << digits;
    }
}

TEST(KeyboardHandler, AltKeypadCodeEndsAtAnotherKey) {
    Keyboard keyboard;
    keyboard.Press(keys::kLeftAlt);
    keyboard.Tap(keys::kKp1);
    keyboard.Tap(keys::kKp2);
    EXPECT_EQ(keyboard.bda.Byte(bda::kAltKeypadValue), 12);
    keyboard.Tap(keys::kUp);  // grey arrows are no digits
    EXPECT_EQ(keyboard.bda.Byte(bda::kAltKeypadValue), 0);
    keyboard.Tap(keys::kKp7);
    keyboard.Press(keys::kRightAlt);
    keyboard.Release(keys::kLeftAlt);  // the right Alt still holds
    keyboard.Tap(keys::kKp1);
    keyboard.Release(keys::kRightAlt);
    // Grey Up discards the 12 and stores its own word, 9800. The 7 and the 1 then join to 71
    // (47h), because the code ends only when the last Alt comes up, not when the left one does.
    EXPECT_EQ(keyboard.Stored(), (Words{0x9800, 0x0047}));
}

// Both sequences contain the codes of Ctrl (1D) and NumLock (45). The plain 'a' and the
// untranslated keypad 8 afterwards show that neither was left in force.
TEST(KeyboardHandler, PauseLeavesNoState) {
    Keyboard keyboard;
    keyboard.Type("Pause");
    keyboard.Feed({0x1D, 0x45, 0xC5, 0x9D});  // Ctrl+NumLock, the older Pause
    keyboard.Tap(keys::kA);
    keyboard.Tap(keys::kKp8);
    EXPECT_EQ(keyboard.Stored(), (Words{0x1E61, 0x4800}));
    EXPECT_EQ(keyboard.Flags1(), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kKeyboardFlags3), kbflags::kEnhancedKeyboard);
}

TEST(KeyboardHandler, InsertTogglesOncePerPress) {
    Keyboard keyboard;
    keyboard.Press(keys::kInsert);
    keyboard.Press(keys::kInsert);  // typematic repeat: stored again, no toggle
    keyboard.Release(keys::kInsert);
    EXPECT_EQ(keyboard.Flags1(), kbflags::kInsert);
    keyboard.Tap(keys::kKp0);
    EXPECT_EQ(keyboard.Flags1(), 0);
    // Both makes of the grey key store a word though only the first toggled; keypad 0 with NumLock
    // off is an Insert too and toggled the flag back.
    EXPECT_EQ(keyboard.Stored(), (Words{0x52E0, 0x52E0, 0x5200}));
}

TEST(KeyboardHandler, ResetClearsBufferAndShiftState) {
    Keyboard keyboard;
    keyboard.Type("z");
    keyboard.Tap(keys::kCapsLock);
    keyboard.Press(keys::kLeftShift);
    keyboard.Press(keys::kLeftAlt);
    keyboard.Tap(keys::kKp5);
    // A lone prefix, as if the reset came in the middle of a grey key's codes.
    keyboard.Feed({0xE0});
    keyboard.handler.Reset();
    EXPECT_EQ(keyboard.bda.Word(bda::kKeyBufferHead), bda::kKeyBufferStart);
    EXPECT_EQ(keyboard.bda.Word(bda::kKeyBufferTail), bda::kKeyBufferStart);
    EXPECT_EQ(keyboard.Flags1(), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kKeyboardFlags2), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kAltKeypadValue), 0);
    EXPECT_EQ(keyboard.bda.Byte(bda::kKeyboardFlags3), kbflags::kEnhancedKeyboard);
    keyboard.Tap(keys::kKp8);
    // 4800 and not 48E0: the E0 waiting from before the reset no longer turns the next key into a
    // grey one. The held Shift and Alt have no effect either.
    EXPECT_EQ(keyboard.Stored(), Words{0x4800});
}

}  // namespace
}  // namespace pc
