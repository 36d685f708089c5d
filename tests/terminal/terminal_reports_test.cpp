// The terminal's answers to the start-up questions, as they come among the
// keys: the device attributes (sixel or not) and the cell size are taken as
// reports, in one read or split over several, early or late, and never reach
// the program as keys; what only looks like an answer is no report.
#include <gtest/gtest.h>

#include "case_names.h"
#include "key_decoder.h"

namespace {

using testing_support::PrintTo;

constexpr int64_t kTimeout = 100'000'000;

struct ReplyCase {
    const char* name;
    std::vector<std::string> reads;   // one millisecond apart
    std::vector<std::string> keys;
    bool answered;
    bool sixel;
    int cellWidth = 0, cellHeight = 0;
    int areaWidth = 0, areaHeight = 0;
    int maxWidth = 0, maxHeight = 0;
};

class Replies : public testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, AreReportsAndNoKeys) {
    const ReplyCase& c = GetParam();
    pc::KeyDecoder decoder(true, kTimeout);
    std::vector<std::string> keys;
    int64_t now = 0;
    for (const std::string& bytes : c.reads) {
        decoder.Feed(bytes, now);
        for (std::string& key : decoder.Take(now)) keys.push_back(std::move(key));
        now += 1'000'000;
    }
    for (std::string& key : decoder.Take(now + kTimeout)) keys.push_back(std::move(key));
    EXPECT_EQ(keys, c.keys);
    const pc::TerminalReports& reports = decoder.reports();
    EXPECT_EQ(reports.attributesAnswered, c.answered);
    EXPECT_EQ(reports.sixel, c.sixel);
    EXPECT_EQ(reports.cellWidth, c.cellWidth);
    EXPECT_EQ(reports.cellHeight, c.cellHeight);
    EXPECT_EQ(reports.areaWidth, c.areaWidth);
    EXPECT_EQ(reports.areaHeight, c.areaHeight);
    EXPECT_EQ(reports.maxImageWidth, c.maxWidth);
    EXPECT_EQ(reports.maxImageHeight, c.maxHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Replies,
    testing::Values(
        ReplyCase{"Vt340WithSixel", {"\x1b[?63;1;2;3;4;6;8;9;15;16;17;18;19;21;22;28;29c"}, {}, true, true},
        ReplyCase{"XtermWithSixel", {"\x1b[?62;4;9;22c"}, {}, true, true},
        ReplyCase{"SixelLast", {"\x1b[?65;1;9;4c"}, {}, true, true},
        ReplyCase{"Vt100NoSixel", {"\x1b[?1;2c"}, {}, true, false},
        ReplyCase{"FourteenIsNotFour", {"\x1b[?64;1;2;14;24c"}, {}, true, false},
        ReplyCase{"ClassFourIsNoAttribute", {"\x1b[?4;6c"}, {}, true, false},
        ReplyCase{"BbsTerminalAnswersWithEquals", {"\x1b[=67;84;101;114;109;1;316c"}, {}, true, false},
        ReplyCase{"SplitAcrossReads", {"\x1b[?6", "2;", "4c"}, {}, true, true},
        ReplyCase{"SplitAfterEscape", {"\x1b", "[?62;4c"}, {}, true, true},
        ReplyCase{"CellSizeThenAttributes", {"\x1b[6;16;8t\x1b[4;400;640t\x1b[?62;4c"}, {}, true, true, 8, 16, 640, 400},
        ReplyCase{"LargestImage", {"\x1b[?2;0;1000;1000S\x1b[?62;4c"}, {}, true, true, 0, 0, 0, 0, 1000, 1000},
        ReplyCase{"LargestImageRefusedIsNoSize", {"\x1b[?2;3;0;0S"}, {}, false, false},
        ReplyCase{"ColourRegistersAreNoSize", {"\x1b[?1;0;1024S"}, {}, false, false},
        ReplyCase{"LateAmongKeys", {"ab", "\x1b[?62;4c", "c"}, {"a", "b", "c"}, true, true},
        ReplyCase{"KeysRightBehind", {"\x1b[?62;4c\x1b[Ax"}, {"Up", "x"}, true, true},
        ReplyCase{"GarbageInAttributesIsNoSixel", {"\x1b[?62;4$;9c"}, {}, true, false},
        ReplyCase{"AnUnknownSequenceIsNeither", {"\x1b[?62;4x"}, {}, false, false},
        ReplyCase{"OverflowIsNoSixel", {"\x1b[?62;99999999999999999999c"}, {}, true, false},
        ReplyCase{"NoQuestionMarkIsNoAnswer", {"\x1b[62;4c"}, {}, false, false},
        ReplyCase{"WindowOpsOtherThanSizeAreNoReport", {"\x1b[8;25;80t"}, {}, false, false},
        ReplyCase{"SizeWithZeroIsNoReport", {"\x1b[6;0;8t"}, {}, false, false},
        ReplyCase{"NoAnswerAtAll", {"q"}, {"q"}, false, false}),
    testing_support::CaseName());

TEST(Replies, ASequenceCutByTheEscapeTimeoutIsTypedAndNoReport) {
    // A terminal that takes longer than the escape delay within its answer
    // cannot be told from typed keys: the bytes are keys, as for any sequence.
    pc::KeyDecoder decoder(true, kTimeout);
    decoder.Feed("\x1b[?6", 0);
    EXPECT_EQ(decoder.Take(kTimeout), (std::vector<std::string>{"Esc", "[", "?", "6"}));
    EXPECT_FALSE(decoder.reports().attributesAnswered);
}

}  // namespace
