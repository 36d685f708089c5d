// The host's output towards a caller who reads slowly or not at all: the
// program never waits for it, a caller who takes nothing for the idle limit
// is hung up, the time limit and an end signal end the run whatever the
// output does, and what the line says (a codec) reaches the screen.
#include "terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "console.h"
#include "cpu.h"
#include "host_child.h"
#include "vga_io.h"

namespace {

using testing_support::HostChild;
using Clock = std::chrono::steady_clock;
constexpr int64_t kMs = 1'000'000;

// Every cell anew every frame, each in its own colours: as much output as a
// text screen can make.
int PaintForever() {
    for (unsigned turn = 0;; ++turn) {
        uint8_t* text = pc::VideoMemory(pc::kTextSegment);
        for (int cell = 0; cell < 2000; ++cell) {
            text[cell * 2] = static_cast<uint8_t>('A' + (turn + cell) % 26);
            text[cell * 2 + 1] = static_cast<uint8_t>(1 + (turn + cell) % 15);
        }
        pc::ConsoleDelay(15);
    }
}

struct Pipes {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    Pipes() {
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ::fcntl(out[0], F_SETPIPE_SZ, 4096);   // a slow line: the least a pipe holds
    }
    ~Pipes() {
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) ::close(fd);
    }
    // The child's ends are closed here once it has them.
    void Started() {
        ::close(in[0]);
        ::close(out[1]);
        in[0] = out[1] = -1;
    }
    std::string ReadAll() {
        std::string got;
        char buffer[65536];
        for (;;) {
            pollfd wanted{out[0], POLLIN, 0};
            if (::poll(&wanted, 1, 0) <= 0) break;
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(TerminalHost, ACallerWhoTakesNothingIsHungUpAfterTheIdleLimit) {
    Pipes line;
    pc::TerminalHost::Options options;
    options.idleLimitNs = 300 * kMs;
    const auto start = Clock::now();
    HostChild child(line.in[0], line.out[1], options, PaintForever);
    line.Started();
    EXPECT_EQ(child.Wait(5), pc::TerminalHost::kHangUpExitCode);
    EXPECT_GE(SecondsSince(start), 0.3);
    EXPECT_LT(SecondsSince(start), 2.0);
}

// The connection's description is the shell's or the board's too: writing
// without waiting must not leave it non-blocking for them.
TEST(TerminalHost, LeavesTheSharedConnectionBlocking) {
    Pipes line;
    pc::TerminalHost::Options options;
    options.idleLimitNs = 400 * kMs;
    HostChild child(line.in[0], line.out[1], options, PaintForever);
    ::usleep(150'000);   // writing, and refused by the full line
    EXPECT_EQ(::fcntl(line.out[1], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(child.Wait(5), pc::TerminalHost::kHangUpExitCode);
    EXPECT_EQ(::fcntl(line.out[1], F_GETFL) & O_NONBLOCK, 0);
}

// One cell a frame: a paint goes out whole at once, and what waits is the
// pipe's backlog, going down as the caller reads.
int PaintOneCellAFrame() {
    for (unsigned turn = 0;; ++turn) {
        pc::VideoMemory(pc::kTextSegment)[0] = static_cast<uint8_t>('A' + turn % 26);
        pc::ConsoleDelay(15);
    }
}

struct SlowCase {
    const char* name;
    int (*program)();
    size_t bytesPerRead;
    int everyMs;
};

class SlowCaller : public testing::TestWithParam<SlowCase> {};

// A caller who reads, however slowly, is not hung up: the run goes on to its time limit.
TEST_P(SlowCaller, IsNotHungUp) {
    const SlowCase& c = GetParam();
    Pipes line;
    pc::TerminalHost::Options options;
    options.idleLimitNs = 300 * kMs;
    options.endAtNs = 1500 * kMs;
    const auto start = Clock::now();
    HostChild child(line.in[0], line.out[1], options, c.program);
    line.Started();
    size_t got = 0;
    auto last = Clock::now();
    const int code = child.Wait(5, [&] {
        if (Clock::now() - last < std::chrono::milliseconds(c.everyMs)) return;
        last = Clock::now();
        char buffer[4096];
        const ssize_t n = ::read(line.out[0], buffer, std::min(sizeof buffer, c.bytesPerRead));
        if (n > 0) got += static_cast<size_t>(n);
    });
    EXPECT_EQ(code, pc::TerminalHost::kHangUpExitCode);
    EXPECT_GE(SecondsSince(start), 1.4) << "hung up by the idle limit";
    EXPECT_GT(got, c.bytesPerRead * 1000 / c.everyMs);
}

INSTANTIATE_TEST_SUITE_P(
    Line, SlowCaller,
    testing::Values(SlowCase{"WholeScreensThroughAFullQueue", PaintForever, 4096, 100},
                    SlowCase{"OneCellThroughTheKernelsBacklog", PaintOneCellAFrame, 64, 50}),
    [](const testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

struct TimeUpCase {
    const char* name;
    bool callerReads;
};

class TimeUp : public testing::TestWithParam<TimeUpCase> {};

// The limit ends the run on time whether the caller reads or not; the line
// that says so is written only where it fits.
TEST_P(TimeUp, EndsTheRunOnTimeAndTellsTheCallerWhereItFits) {
    Pipes line;
    if (!GetParam().callerReads) {
        // The line full to its last byte before the run starts.
        ::fcntl(line.out[1], F_SETFL, O_NONBLOCK);
        while (::write(line.out[1], "#", 1) == 1) {}
    }
    pc::TerminalHost::Options options;
    options.endAtNs = 400 * kMs;
    const auto start = Clock::now();
    HostChild child(line.in[0], line.out[1], options, PaintForever);
    line.Started();
    std::string got;
    // A reader that takes 4 KB every 20 ms keeps the line full nearly all
    // the time: the last line fits only if the host makes room for it.
    auto last = Clock::now();
    const int code = child.Wait(5, [&] {
        if (!GetParam().callerReads || Clock::now() - last < std::chrono::milliseconds(20)) return;
        last = Clock::now();
        char buffer[4096];
        const ssize_t n = ::read(line.out[0], buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
    });
    EXPECT_EQ(code, pc::TerminalHost::kHangUpExitCode);
    EXPECT_LT(SecondsSince(start), 1.5);
    got += line.ReadAll();
    if (!GetParam().callerReads) {
        EXPECT_EQ(got.find_first_not_of('#'), std::string::npos);
    }
    const bool told = got.ends_with("Your time is up.\r\n");
    EXPECT_EQ(told, GetParam().callerReads) << got.substr(got.size() > 80 ? got.size() - 80 : 0);
}

INSTANTIATE_TEST_SUITE_P(Caller, TimeUp,
                         testing::Values(TimeUpCase{"Reads", true}, TimeUpCase{"ReadsNothing", false}),
                         [](const testing::TestParamInfo<TimeUpCase>& info) { return info.param.name; });

TEST(TerminalHost, AnEndSignalEndsARunWhoseOutputIsBlockedWithinASecond) {
    for (int signal : {SIGTERM, SIGHUP}) {
        Pipes line;
        pc::TerminalHost::Options options;
        HostChild child(line.in[0], line.out[1], options, PaintForever);
        line.Started();
        ::usleep(500'000);   // the pipe is full by now
        const auto start = Clock::now();
        ::kill(child.pid(), signal);
        EXPECT_EQ(child.Wait(3), pc::TerminalHost::kHangUpExitCode) << strsignal(signal);
        EXPECT_LT(SecondsSince(start), 1.0) << strsignal(signal);
    }
}

// A line with a codec of its own: its opening first, its replies sent, every
// byte out through it, and the size it tells repaints the screen.
class MarkingCodec : public pc::LineCodec {
public:
    std::string Opening() override { return "<open>"; }
    std::string Decode(std::string_view raw, std::string& reply, pc::LineEvents& events) override {
        std::string keys;
        for (char c : raw) {
            if (c == '!') reply += "<ack>";
            else if (c == 'S') events.columns = 60, events.rows = 20;
            else if (c == 'L') events.columns = 100, events.rows = 30;
            else keys += c;
        }
        return keys;
    }
    std::string Encode(std::string_view bytes) override {
        std::string out;
        for (char c : bytes) out += c == '\x1b' ? std::string("^[") : std::string(1, c);
        return out;
    }
};

int ShowAndEchoKeys() {
    pc::ConsoleStart();
    pc::ConsoleWrite("ready");
    for (;;) {
        const uint8_t key = pc::ConsoleReadKey();
        if (key == 'q') return 7;
        pc::ConsoleWriteChar(key);
    }
}

TEST(TerminalHost, TheLinesCodecFramesEverythingAndItsSizeRepaints) {
    Pipes line;
    ::fcntl(line.out[0], F_SETPIPE_SZ, 65536);
    static MarkingCodec codec;
    pc::TerminalHost::Options options;
    options.codec = &codec;
    HostChild child(line.in[0], line.out[1], options, ShowAndEchoKeys);
    line.Started();
    std::string got;
    auto readUntil = [&](const std::string& wanted) {
        for (int turn = 0; turn < 300 && got.find(wanted) == std::string::npos; ++turn) {
            ::usleep(10'000);
            got += line.ReadAll();
        }
        return got.find(wanted) != std::string::npos;
    };
    ASSERT_TRUE(readUntil("ready"));
    EXPECT_TRUE(got.starts_with("<open>")) << got.substr(0, 40);
    EXPECT_EQ(got.find('\x1b'), std::string::npos) << "a byte went past the codec";
    auto send = [&](const std::string& bytes) { ASSERT_EQ(::write(line.in[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); };
    send("!x");
    ASSERT_TRUE(readUntil("<ack>"));
    ASSERT_TRUE(readUntil("x"));
    got.clear();
    send("S");   // too small: told so, nothing painted
    ASSERT_TRUE(readUntil("make it larger"));
    EXPECT_NE(got.find("60x20"), std::string::npos);
    got.clear();
    send("L");   // large enough again: the whole screen, "ready" and the typed x among it
    ASSERT_TRUE(readUntil("x"));
    EXPECT_NE(got.find("^[[2J"), std::string::npos);
    EXPECT_NE(got.find("ready"), std::string::npos);
    send("q");
    EXPECT_EQ(child.Wait(5, [&] { got += line.ReadAll(); }), 7);
}

}  // namespace
