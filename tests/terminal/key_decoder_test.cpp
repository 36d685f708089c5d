// A terminal's key bytes through the decoder and the model keyboard: the key
// words a program reads must be those of the same keys on the PC.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include "case_names.h"
#include "host.h"
#include "keyboard_keys.h"
#include "test_pc.h"

namespace {

using testing_support::PrintTo;

constexpr int64_t kTimeout = 100'000'000;

struct KeyCase {
    const char* name;
    std::string bytes;
    bool utf8;
    std::vector<uint16_t> words;
};

std::vector<uint16_t> WordsFor(const std::vector<std::string>& names, testing_support::TestPc& pc) {
    for (const std::string& name : names) pc.Press(name);
    std::vector<uint16_t> words;
    while (std::optional<uint16_t> word = pc::PopForReadKey(pc.machine.bda)) words.push_back(*word);
    return words;
}

class KeyBytes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyBytes, GiveThePcKeyWords) {
    const KeyCase& c = GetParam();
    pc::KeyDecoder decoder(c.utf8, kTimeout);
    decoder.Feed(c.bytes, 0);
    std::vector<std::string> names = decoder.Take(0);
    for (std::string& late : decoder.Take(kTimeout)) names.push_back(std::move(late));
    EXPECT_EQ(decoder.DeadlineNs(), pc::kForever);
    testing_support::TestPc pc;
    std::vector<uint16_t> words = WordsFor(names, pc);
    EXPECT_EQ(words, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBytes,
    testing::Values(
        KeyCase{"Letter", "a", true, {0x1E61}}, KeyCase{"Capital", "A", true, {0x1E41}},
        KeyCase{"Digit", "8", true, {0x0938}}, KeyCase{"Space", " ", true, {0x3920}},
        KeyCase{"Enter", "\r", true, {0x1C0D}}, KeyCase{"TelnetCrLf", "\r\n", true, {0x1C0D}},
        KeyCase{"TelnetCrNul", std::string("\r\0", 2), true, {0x1C0D}},
        KeyCase{"LineFeedIsCtrlEnter", "\n", true, {0x1C0A}},
        KeyCase{"Delete127IsBackspace", "\x7f", true, {0x0E08}}, KeyCase{"Backspace8", "\x08", true, {0x0E08}},
        KeyCase{"Tab", "\t", true, {0x0F09}}, KeyCase{"CtrlC", "\x03", true, {0x2E03}},
        KeyCase{"CtrlA", "\x01", true, {0x1E01}},
        KeyCase{"CsiUp", "\x1b[A", true, {0x4800}}, KeyCase{"Ss3Up", "\x1bOA", true, {0x4800}},
        KeyCase{"Down", "\x1b[B", true, {0x5000}}, KeyCase{"Right", "\x1b[C", true, {0x4D00}},
        KeyCase{"Left", "\x1b[D", true, {0x4B00}},
        KeyCase{"HomeXterm", "\x1b[H", true, {0x4700}}, KeyCase{"HomeVt220", "\x1b[1~", true, {0x4700}},
        KeyCase{"EndXterm", "\x1b[F", true, {0x4F00}}, KeyCase{"EndVt220", "\x1b[4~", true, {0x4F00}},
        KeyCase{"EndAnsiBbs", "\x1b[K", true, {0x4F00}},
        KeyCase{"InsertVt220", "\x1b[2~", true, {0x5200}}, KeyCase{"InsertAnsiBbs", "\x1b[@", true, {0x5200}},
        KeyCase{"Delete", "\x1b[3~", true, {0x5300}},
        KeyCase{"PgUpVt220", "\x1b[5~", true, {0x4900}}, KeyCase{"PgUpAnsiBbs", "\x1b[V", true, {0x4900}},
        KeyCase{"PgDnVt220", "\x1b[6~", true, {0x5100}}, KeyCase{"PgDnAnsiBbs", "\x1b[U", true, {0x5100}},
        KeyCase{"F1Ss3", "\x1bOP", true, {0x3B00}}, KeyCase{"F1Vt220", "\x1b[11~", true, {0x3B00}},
        KeyCase{"F1LinuxConsole", "\x1b[[A", true, {0x3B00}}, KeyCase{"F10", "\x1b[21~", true, {0x4400}},
        KeyCase{"CtrlLeftXterm", "\x1b[1;5D", true, {0x7300}},
        KeyCase{"MetaIsAlt", "\x1bx", true, {0x2D00}},
        // An Escape before a key is the terminal's Alt: the PC's Alt words,
        // which AH=00h passes over where the BIOS does (Alt+arrows).
        KeyCase{"AltBackspaceAsDelete", "\x1b\x7f", true, {}}, KeyCase{"AltBackspaceAsBs", "\x1b\x08", true, {}},
        KeyCase{"AltUpCsi", "\x1b\x1b[A", true, {}}, KeyCase{"AltUpSs3", "\x1b\x1bOA", true, {}},
        KeyCase{"AltPgDn", "\x1b\x1b[6~", true, {}}, KeyCase{"AltF1", "\x1b\x1bOP", true, {0x6800}},
        KeyCase{"AltF2Vt220", "\x1b\x1b[12~", true, {0x6900}},
        KeyCase{"AltEnter", "\x1b\r", true, {}}, KeyCase{"AltEnterTelnet", "\x1b\r\n", true, {}},
        KeyCase{"AltSpace", "\x1b ", true, {0x3920}}, KeyCase{"CtrlAltA", "\x1b\x01", true, {0x1E00}},
        KeyCase{"AltThenLetter", "\x1b\x1bx", true, {0x011B, 0x2D00}},
        KeyCase{"EscapeThenUnfinishedAlt", "\x1b\x1b[", true, {0x011B, 0x011B, 0x1A5B}},
        KeyCase{"LoneEscape", "\x1b", true, {0x011B}}, KeyCase{"TwoEscapes", "\x1b\x1b", true, {0x011B, 0x011B}},
        KeyCase{"UnfinishedCsiIsEscapeAndBracket", "\x1b[", true, {0x011B, 0x1A5B}},
        KeyCase{"TerminalReportIsNoKey", "\x1b[?1;2ca", true, {0x1E61}},
        KeyCase{"Utf8BeyondAscii", "\xc3\xa9", true, {0x0082}}, KeyCase{"Utf8Shade", "\xe2\x96\x91", true, {0x00B0}},
        KeyCase{"Utf8OutsideCp437IsNoKey", "\xe2\x82\xacz", true, {0x2C7A}},
        KeyCase{"Cp437Byte", "\x82", false, {0x0082}},
        KeyCase{"Typed", "Hi!\r", true, {0x2348, 0x1769, 0x0221, 0x1C0D}}),
    testing_support::CaseName());

TEST(KeyDecoder, EscapeWaitsForTheRestOfASequenceUntilItsTimeout) {
    pc::KeyDecoder decoder(true, kTimeout);
    decoder.Feed("\x1b", 0);
    EXPECT_TRUE(decoder.Take(kTimeout / 2).empty());
    EXPECT_EQ(decoder.DeadlineNs(), kTimeout);
    decoder.Feed("[A", kTimeout / 2);   // the rest comes late, but within the timeout of the last byte
    EXPECT_EQ(decoder.Take(kTimeout / 2), std::vector<std::string>{"Up"});

    decoder.Feed("\x1b", 10 * kTimeout);
    EXPECT_TRUE(decoder.Take(11 * kTimeout - 1).empty());
    EXPECT_EQ(decoder.Take(11 * kTimeout), std::vector<std::string>{"Esc"});
}

// The words above cannot tell a key that AH=00h passes over from no key at
// all: the names show that each is one key with Alt held, not Escape and a key.
TEST(KeyDecoder, AnEscapeBeforeAKeyIsThatKeyWithAlt) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"\x1b\x7f", "Alt+Backspace"}, {"\x1b\x08", "Alt+Backspace"}, {"\x1b\x1b[A", "Alt+Up"},
        {"\x1b\x1bOB", "Alt+Down"},    {"\x1b\x1b[3~", "Alt+Del"},   {"\x1b\x1b[1;5C", "Alt+Ctrl+Right"},
        {"\x1b\x1b[1;3D", "Alt+Left"}, {"\x1b\r", "Alt+Enter"},      {"\x1b\t", "Alt+Tab"},
        {"\x1b\x02", "Ctrl+Alt+B"}};
    for (const auto& [bytes, name] : cases) {
        pc::KeyDecoder decoder(true, kTimeout);
        decoder.Feed(bytes, 0);
        EXPECT_EQ(decoder.Take(0), std::vector<std::string>{name}) << name;
        EXPECT_TRUE(pc::ScanCodesForKeyName(name).has_value()) << name;
    }
}

// The decoder holds a bounded amount: a flood is cut, and a sequence that
// never ends is taken as typed once it is longer than any key's.
TEST(KeyDecoder, HoldsABoundedAmount) {
    pc::KeyDecoder decoder(true, kTimeout);
    decoder.Feed(std::string(3 * pc::KeyDecoder::kMaxPending, 'x'), 0);
    EXPECT_EQ(decoder.Take(0).size(), pc::KeyDecoder::kMaxPending);
    std::string endless = "\x1b[";
    endless += std::string(200, '1');
    decoder.Feed(endless, 0);
    const std::vector<std::string> keys = decoder.Take(0);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "Esc");
    EXPECT_EQ(keys.back(), "1");
}

TEST(KeyDecoder, CtrlBackslashIsCtrlBreak) {
    pc::KeyDecoder decoder(true, kTimeout);
    decoder.Feed("\x1c", 0);
    testing_support::TestPc pc;
    std::vector<uint16_t> words = WordsFor(decoder.Take(0), pc);
    EXPECT_TRUE(pc.machine.breakRaised);
    EXPECT_EQ(words, std::vector<uint16_t>{0x0000});
}

}  // namespace
