// orderdesk in a terminal and as a door, as the host serves it from outside:
// signals of every kind give the terminal back, a stop and a continue give it
// back and take it again, a resize draws the whole screen anew (or says the
// window is too small), a caller who reads nothing cannot hold the node past
// an end signal, a flood of keys costs no memory, and the terminal's Alt keys
// are the PC's.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "door_process.h"
#include "screens.h"
#include "shows_screen.h"
#include "temp_dir.h"

namespace {

using testing_support::DoorProcess;
using testing_support::RowText;
using testing_support::Shows;
using Clock = std::chrono::steady_clock;

const std::string kDoor32 = std::string(REPO_ROOT) + "/tests/terminal/fixtures/DOOR32.SYS";
constexpr int kHangUpExitCode = 255;

bool Raw(const DoorProcess& program) { return (program.SlaveSettings().c_lflag & (ICANON | ECHO)) == 0; }

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The terminal as the program found it: the alternate screen left after it
// was last entered, the cursor shown, autowrap on.
void ExpectGivenBack(const DoorProcess& program, const std::string& label) {
    EXPECT_TRUE(SameSettings(program.SlaveSettings(), program.settingsBefore())) << label;
    const size_t entered = program.sent.rfind("\x1b[?1049h");
    const size_t left = program.sent.rfind("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos) << label;
    EXPECT_TRUE(entered == std::string::npos || left > entered) << label;
    EXPECT_TRUE(program.screen.cursorVisible()) << label;
    EXPECT_TRUE(program.screen.autowrap()) << label;
}

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;   // 128 + the signal: the process ends by it, as it would have
};

class Signals : public testing::TestWithParam<SignalCase> {};

TEST_P(Signals, GiveTheTerminalBack) {
    const SignalCase& c = GetParam();
    testing_support::TempDir dir;
    DoorProcess program(DoorProcess::Link::Pty, dir.str(), {"--terminal", "--charset", "cp437", "--dir", dir.str()});
    ASSERT_TRUE(program.ReadUntil([&] { return Raw(program) && program.sent.find("\x1b[?1049h") != std::string::npos; }));
    program.Signal(c.signal);
    const int code = program.Wait(5);
    if (c.exitCode == kHangUpExitCode) {
        EXPECT_EQ(code, kHangUpExitCode);
    } else {
        // Under a sanitizer its own handler reports the fault and exits.
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1);
    }
    ExpectGivenBack(program, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Default, Signals,
    testing::Values(SignalCase{"Hup", SIGHUP, 255}, SignalCase{"Term", SIGTERM, 255}, SignalCase{"Int", SIGINT, 255},
                    SignalCase{"Quit", SIGQUIT, 255}, SignalCase{"Usr1", SIGUSR1, 255},
                    SignalCase{"Usr2", SIGUSR2, 255}, SignalCase{"Alrm", SIGALRM, 255},
                    SignalCase{"Vtalrm", SIGVTALRM, 255}, SignalCase{"Prof", SIGPROF, 255},
                    SignalCase{"Xcpu", SIGXCPU, 255}, SignalCase{"Xfsz", SIGXFSZ, 255}, SignalCase{"Io", SIGIO, 255},
                    SignalCase{"Pwr", SIGPWR, 255}, SignalCase{"Stkflt", SIGSTKFLT, 255},
                    SignalCase{"RtMin", SIGRTMIN, 255}, SignalCase{"RtMax", SIGRTMAX, 255},
                    SignalCase{"Segv", SIGSEGV, 128 + SIGSEGV}, SignalCase{"Abrt", SIGABRT, 128 + SIGABRT},
                    SignalCase{"Bus", SIGBUS, 128 + SIGBUS}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(TerminalHost, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
    testing_support::TempDir dir;
    DoorProcess program(DoorProcess::Link::Pty, dir.str(), {"--terminal", "--charset", "cp437", "--dir", dir.str()}, "orderdesk", nullptr,
                        false);
    ASSERT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuRequestScreen); }));
    program.Signal(SIGTSTP);
    ASSERT_TRUE(program.WaitStopped());
    ExpectGivenBack(program, "stopped");
    // As the shell shows it meanwhile.
    program.screen.Forget();
    program.sent.clear();
    program.Signal(SIGCONT);
    ASSERT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuRequestScreen) && Raw(program); }))
        << "not the whole screen again after the continue";
    EXPECT_NE(program.sent.find("\x1b[?1049h"), std::string::npos);
    EXPECT_FALSE(program.screen.autowrap());
    program.Send("\x1b[B");   // and it still takes keys
    EXPECT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuQuitScreen); }));
    program.HangUp();
    EXPECT_EQ(program.Wait(), kHangUpExitCode);
    ExpectGivenBack(program, "ended");
}

TEST(TerminalHost, AResizeRepaintsAndATooSmallWindowIsToldSo) {
    testing_support::TempDir dir;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    DoorProcess program(DoorProcess::Link::Pty, dir.str(), {"--terminal", "--charset", "cp437", "--dir", dir.str()}, "orderdesk", &size);
    ASSERT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuRequestScreen); }));
    program.Resize(70, 20);
    ASSERT_TRUE(program.ReadUntil([&] { return RowText(program.screen, 0, 0, 25) == "The screen needs 80x25, t"; }));
    EXPECT_NE(program.sent.find("this one is 70x20: make it larger."), std::string::npos);
    // Nothing is drawn meanwhile: a key's change waits for the larger window.
    program.sent.clear();
    program.screen.TakePrinted();
    program.Send("\x1b[B");
    program.ReadUntilQuiet(0.3, [] { return true; }, 2);
    EXPECT_EQ(program.screen.TakePrinted(), 0);
    // Larger again: the whole screen, on a terminal that lost it.
    program.screen.Forget();
    program.Resize(100, 30);
    EXPECT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuQuitScreen); }));
    program.screen.Forget();
    program.Resize(80, 25);
    EXPECT_TRUE(program.ReadUntil([&] { return Shows(program.screen, orderdesk::kMenuQuitScreen); }));
    program.HangUp();
    EXPECT_EQ(program.Wait(), kHangUpExitCode);
}

TEST(Door, AnEndSignalEndsItWithinASecondWhenTheCallerReadsNothing) {
    testing_support::TempDir dir;
    // The fades' palettes as OSC 4: the line is full within the first.
    DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", kDoor32, "--palette", "osc4"});
    door.ShrinkOutputPipe();
    ::usleep(1'000'000);
    const auto start = Clock::now();
    door.Signal(SIGTERM);
    EXPECT_EQ(door.Wait(3, false), kHangUpExitCode);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
}

// The peak of what the process holds, in kB (VmHWM).
long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

TEST(Door, AFloodOfKeysKeepsItsMemoryBounded) {
    testing_support::TempDir dir;
    DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", kDoor32});
    // The menu, its fade in over.
    ASSERT_TRUE(door.ReadUntilQuiet(0.5, [&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }));
    const long before = PeakKb(door.pid());
    ASSERT_GT(before, 0);
    // Keys the menu passes over, as fast as the pipe takes them, for a second.
    const std::string flood(65536, 'x');
    size_t sent = 0;
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) {
        sent += door.SendWithoutWaiting(flood);
        door.ReadUntil([] { return true; }, 0);
    }
    const long after = PeakKb(door.pid());
    std::printf("flood: %zu MB sent, peak %ld kB before, %ld kB after\n", sent >> 20, before, after);
#if defined(__SANITIZE_ADDRESS__)
    std::printf("not measured: the sanitizer's allocator keeps what was freed in quarantine\n");
#else
    EXPECT_GT(sent, 1u << 20);
    EXPECT_LT(after - before, 16 * 1024) << "kB more under the flood";
#endif
    // Still the menu, and still answering once it took what was sent.
    door.ReadUntil([&] { return door.Unread() == 0; }, 20);
    door.Send("\x1b[B");
    EXPECT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuQuitScreen); }, 10))
        << RowText(door.screen, 10, 52, 20) << "|" << RowText(door.screen, 11, 52, 20);
    door.HangUp();
    EXPECT_EQ(door.Wait(), kHangUpExitCode);
}

// Alt+Backspace and Alt+Up are keys the PC's editor passes over: the field
// goes on, where Escape would have ended it.
TEST(Door, AltKeysInAFieldLeaveItAsItIs) {
    testing_support::TempDir dir;
    DoorProcess door(DoorProcess::Link::Pipes, dir.str(), {"--door", kDoor32});
    ASSERT_TRUE(door.ReadUntil([&] { return Shows(door.screen, orderdesk::kMenuRequestScreen); }));
    door.Send("\r");
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 8, 55, 14) == "Enter BBS Name"; }));
    door.Send("Half");
    ASSERT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 10, 52, 5) == "Half\xfa"; }));
    door.Send("\x1b\x7f");
    door.Send("\x1b\x1b[A");
    door.Send("X");
    EXPECT_TRUE(door.ReadUntil([&] { return RowText(door.screen, 10, 52, 6) == "HalfX\xfa"; }, 5))
        << RowText(door.screen, 10, 52, 10) << " / " << RowText(door.screen, 8, 55, 14);
    door.HangUp();
    EXPECT_EQ(door.Wait(), kHangUpExitCode);
}

}  // namespace
