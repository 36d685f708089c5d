// The telnet line: what a real client sends (negotiation, subnegotiations,
// commands, escaped FFh, its line ends) must come out as the keys typed and
// nothing else, the door must answer as a server does without ever
// answering an answer, and what the door sends must reach the caller as it is.
#include "telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"

namespace {

using testing_support::PrintTo;

constexpr char IAC = '\xff', DONT = '\xfe', DO = '\xfd', WONT = '\xfc', WILL = '\xfb', SB = '\xfa', SE = '\xf0';
constexpr char ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, LINEMODE = 34, NEW_ENVIRON = 39;

std::string Bytes(std::initializer_list<char> bytes) { return std::string(bytes); }

struct DecodeCase {
    const char* name;
    bool opened;                      // the door made its offers first
    std::vector<std::string> pieces;  // the caller's bytes, as separate reads
    std::string typed;
    std::string reply;
    int columns = 0, rows = 0;
};

class TelnetDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecode, GivesOnlyTheKeysAndAnswersAsAServer) {
    const DecodeCase& c = GetParam();
    pc::TelnetCodec codec;
    if (c.opened) codec.Opening();
    std::string typed, reply;
    pc::LineEvents events;
    for (const std::string& piece : c.pieces) typed += codec.Decode(piece, reply, events);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(events.columns, c.columns);
    EXPECT_EQ(events.rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Client, TelnetDecode,
    testing::Values(
        // A client's own offer before its keys: refused, never typed.
        DecodeCase{"WillEchoBeforeKeysIsRefused", false, {Bytes({IAC, WILL, ECHO}) + "AB"}, "AB", Bytes({IAC, DONT, ECHO})},
        // The answers to the door's offers are taken without a word back.
        DecodeCase{"AnswersToTheOffersGetNoAnswer",
                   true,
                   {Bytes({IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, NAWS})},
                   "",
                   ""},
        // A window of 80 columns carries 50h, the code of the menu's "down".
        DecodeCase{"NawsGivesTheSizeAndTypesNothing",
                   true,
                   {Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}) + "x"},
                   "x",
                   "",
                   80,
                   25},
        DecodeCase{"NawsSplitAcrossReadsWithAnEscapedFF",
                   true,
                   {Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0}), Bytes({IAC}), Bytes({IAC, 0, 40, IAC, SE})},
                   "",
                   "",
                   255,
                   40},
        DecodeCase{"NawsOfAnUnknownSizeTellsNone",
                   true,
                   {Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 0, 0, 0, IAC, SE})},
                   "",
                   ""},
        DecodeCase{"AnOfferedNawsIsAccepted", false, {Bytes({IAC, WILL, NAWS})}, "", Bytes({IAC, DO, NAWS})},
        DecodeCase{"DoSgaIsAcceptedWhenNotOffered", false, {Bytes({IAC, DO, SGA})}, "", Bytes({IAC, WILL, SGA})},
        DecodeCase{"WhatTheDoorDoesNotDoIsRefused",
                   true,
                   {Bytes({IAC, DO, LINEMODE, IAC, WILL, LINEMODE, IAC, WILL, NEW_ENVIRON})},
                   "",
                   Bytes({IAC, WONT, LINEMODE, IAC, DONT, LINEMODE, IAC, DONT, NEW_ENVIRON})},
        // A client that repeats itself is not answered again: no loop.
        DecodeCase{"RepeatedOffersAreAnsweredOnce",
                   false,
                   {Bytes({IAC, WILL, NAWS}), Bytes({IAC, WILL, NAWS}), Bytes({IAC, WILL, NAWS, IAC, DO, ECHO, IAC, DO, ECHO})},
                   "",
                   Bytes({IAC, DO, NAWS, IAC, WILL, ECHO})},
        DecodeCase{"IacIacIsTheByteFF", false, {Bytes({'a', IAC, IAC, 'b'})}, "a\xff" "b", ""},
        DecodeCase{"CommandsAreDropped", false, {Bytes({IAC, '\xf6', 'q', IAC, '\xf1', IAC, '\xf3'})}, "q", ""},
        DecodeCase{"SubnegotiationsOfOtherOptionsAreDropped",
                   false,
                   {Bytes({IAC, SB, NEW_ENVIRON, 0, 'U', 'S', 'E', 'R'}), Bytes({1, 'm', IAC, SE, 'z'})},
                   "z",
                   ""},
        // Line ends: CR NUL and CR LF are one CR, also split between reads.
        DecodeCase{"CrNulIsOneEnter", false, {Bytes({'\r', 0, 'a'})}, "\ra", ""},
        DecodeCase{"CrLfIsOneEnter", false, {"a\r\nb"}, "a\rb", ""},
        DecodeCase{"CrThenNulInTheNextRead", false, {"a\r", Bytes({0}), "\n"}, "a\r\n", ""},
        DecodeCase{"TwoEntersStayTwo", false, {Bytes({'\r', 0, '\r', 0}), "\r\r\n"}, "\r\r\r\r", ""}),
    testing_support::CaseName());

TEST(Telnet, OpeningOffersWhatAServerDoesAndNotTwice) {
    pc::TelnetCodec codec;
    EXPECT_EQ(codec.Opening(), Bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS, IAC, DO, TTYPE}));
    EXPECT_EQ(codec.Opening(), "") << "an offer still waiting for its answer is not made again";
}

TEST(Telnet, TheTerminalTypeIsAskedForOnceAndKept) {
    pc::TelnetCodec codec;
    codec.Opening();
    std::string reply;
    pc::LineEvents events;
    EXPECT_EQ(codec.Decode(Bytes({IAC, WILL, TTYPE}), reply, events), "");
    EXPECT_EQ(reply, Bytes({IAC, SB, TTYPE, 1, IAC, SE}));
    reply.clear();
    EXPECT_EQ(codec.Decode(Bytes({IAC, SB, TTYPE, 0, 'X', 'T', 'E', 'R', 'M', IAC, SE, IAC, WILL, TTYPE}), reply, events),
              "");
    EXPECT_EQ(reply, "");
    EXPECT_EQ(codec.terminalType(), "XTERM");
}

TEST(Telnet, EncodeDoublesFFAndKeepsEverythingElse) {
    pc::TelnetCodec codec;
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    std::string expected = all.substr(0, 255) + Bytes({IAC, IAC});
    EXPECT_EQ(codec.Encode(all), expected);
    EXPECT_EQ(codec.Encode(Bytes({IAC, IAC})), Bytes({IAC, IAC, IAC, IAC}));
    EXPECT_EQ(codec.Encode(""), "");
}

}  // namespace
