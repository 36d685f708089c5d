// The door's line and its run as a board starts it: the caller's socket
// passed by its handle (standard input and output left alone), a handle that
// is no socket, no time left, no DOS prompt and no picture questions for
// orderdesk; and on a terminal, the last screen held until a key, the
// console's copy on a line of its own and the files written named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ansi_screen.h"
#include "case_names.h"
#include "console.h"
#include "door_process.h"
#include "program.h"
#include "request_screens.h"
#include "temp_dir.h"
#include "terminal_host.h"
#include "terminal_main.h"

namespace {

using testing_support::FilesIn;
using testing_support::RowText;
using testing_support::ShowsMenu;

using testing_support::PrintTo;

constexpr char kDown[] = "\x1b[B";
constexpr char kQuestions[] = "\x1b[16t";

std::string Door32(const std::string& commType, const std::string& handle, const std::string& minutes = "42") {
    return commType + "\r\n" + handle + "\r\n38400\r\nBoard\r\n1\r\nMara Ode\r\nmara\r\n50\r\n" + minutes +
           "\r\n1\r\n3\r\n";
}

// A release program started with `fds` (the parent's descriptor, the child's
// number) as its only descriptors besides those closed on exec.
class Child {
public:
    Child(const std::string& dir, const std::vector<std::string>& args, const std::vector<std::pair<int, int>>& fds,
          const std::string& programName = "orderdesk") {
        const std::string program = std::string(BUILD_DIR) + "/release/" + programName;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            // Out of the way of the numbers asked for first.
            std::vector<int> high;
            for (const auto& [from, to] : fds) high.push_back(::fcntl(from, F_DUPFD_CLOEXEC, 100));
            for (size_t i = 0; i < fds.size(); ++i) ::dup2(high[i], fds[i].second);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The exit code; -1 when it did not end within `seconds`. `meanwhile` runs between checks.
    int Wait(double seconds, const std::function<void()>& meanwhile = [] {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// What arrives on `fd`, telnet's commands taken out, into a screen.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    // Reads until `done` holds or `seconds` pass.
    bool Until(const std::function<bool()>& done, double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            Some(50);
        }
        return true;
    }
    void Drain() {
        while (Some(0)) {}
    }
    testing_support::AnsiScreen screen{false};
    std::string text;   // the bytes without telnet's commands

private:
    bool Some(int timeoutMs) {
        pollfd wanted{fd_, POLLIN, 0};
        if (::poll(&wanted, 1, timeoutMs) <= 0 || (wanted.revents & POLLIN) == 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) return false;
        std::string plain;
        for (ssize_t i = 0; i < got; ++i) {
            const auto c = static_cast<unsigned char>(buffer[i]);
            if (skip_ > 0) {
                --skip_;
                continue;
            }
            if (inSub_) {
                if (afterIac_ && c == 0xF0) inSub_ = false;
                afterIac_ = !afterIac_ && c == 0xFF;
                continue;
            }
            if (afterIac_) {
                afterIac_ = false;
                if (c == 0xFF) plain += '\xff';
                else if (c == 0xFA) inSub_ = true;
                else if (c >= 0xFB) skip_ = 1;
                continue;
            }
            if (c == 0xFF) afterIac_ = true;
            else plain += static_cast<char>(c);
        }
        text += plain;
        screen.Feed(plain);
        return true;
    }
    int fd_;
    int skip_ = 0;
    bool afterIac_ = false, inSub_ = false;
};

// The keys of a whole request for "AB" and then quit, each step once the screen is there.
void WholeRequestAndQuit(Reader& reader, const std::function<void(const std::string&)>& send) {
    ASSERT_TRUE(reader.Until([&] { return ShowsMenu(reader.screen); })) << "the menu never came whole";
    send("\rDoor\rAB\r");
    ASSERT_TRUE(reader.Until([&] { return RowText(reader.screen, 8, 55, 13) == " Stats Page1 "; }));
    send("\x1b");
    ASSERT_TRUE(reader.Until([&] { return reader.screen.Char(52, 11) == 0xFA; }));
    send(std::string(15, '\r'));
    ASSERT_TRUE(reader.Until([&] { return ShowsMenu(reader.screen); }));
    send(std::string(kDown) + "\r");
}

std::string ReadAll(int fd) {
    std::string all;
    char buffer[4096];
    for (;;) {
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, 0) <= 0) break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        all.append(buffer, static_cast<size_t>(got));
    }
    return all;
}

struct Pipe {
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
    }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void CloseWriteEnd() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2];
};

TEST(DoorLine, TheSocketByItsHandleCarriesTheCallAndStandardInputAndOutputAreLeftAlone) {
    testing_support::TempDir dir;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("2", "5");
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe out, err;
    // Standard input at its end: a door that read it would hang up at once.
    Child door(dir.str(), {"--door", "DOOR32.SYS"}, {{null, 0}, {out.fds[1], 1}, {err.fds[1], 2}, {pair[1], 5}});
    ::close(pair[1]);
    ::close(null);
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    Reader reader(pair[0]);
    WholeRequestAndQuit(reader, [&](const std::string& keys) {
        [[maybe_unused]] ssize_t put = ::write(pair[0], keys.data(), keys.size());
    });
    EXPECT_EQ(door.Wait(20, [&] { reader.Drain(); }), 0);
    ::close(pair[0]);
    EXPECT_EQ(ReadAll(out.fds[0]), "") << "nothing goes to standard output";
    const std::string log = ReadAll(err.fds[0]);
    EXPECT_NE(log.find("door for Mara Ode (ANSI, telnet, 42 minutes left)"), std::string::npos) << log;
    EXPECT_NE(log.find("wrote " + std::filesystem::canonical(dir.path()).string() + "/ABt.app"), std::string::npos)
        << log;
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"ABt.app", "DOOR32.SYS"}));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "ABt.app"), 666u + 6u);
    // The caller never saw DOS, and orderdesk has no picture to ask about.
    EXPECT_EQ(reader.text.find("C:\\>"), std::string::npos);
    EXPECT_EQ(reader.text.find(kQuestions), std::string::npos);
}

// A board's TCP connection whose caller stops reading: once the little the
// kernels hold on both sides is full, the door's output waits, and after the
// idle limit the caller is hung up (255); with no limit the door stays, and an
// end signal still ends it at once.
TEST(DoorLine, ACallerWhoStopsReadingATcpLineIsHungUpAfterTheIdleLimit) {
    struct Connection {
        int caller = -1, door = -1;
        Connection() {
            const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
            EXPECT_EQ(::listen(listener, 1), 0);
            EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
            caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A caller's window that fills with one screen.
            const int small = 1024;
            ::setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            EXPECT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), length), 0);
            door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            ::setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            ::close(listener);
        }
        ~Connection() {
            for (int fd : {caller, door})
                if (fd >= 0) ::close(fd);
        }
    };
    for (const char* limit : {"1", "0"}) {
        SCOPED_TRACE(std::string("--idle-limit ") + limit);
        testing_support::TempDir dir;
        std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("2", "5");
        Connection line;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const auto start = std::chrono::steady_clock::now();
        Child door(dir.str(), {"--door", "DOOR32.SYS", "--idle-limit", limit},
                   {{null, 0}, {null, 1}, {null, 2}, {line.door, 5}});
        ::close(line.door);
        line.door = -1;
        ::close(null);
        if (std::string(limit) == "1") {
            EXPECT_EQ(door.Wait(10), pc::TerminalHost::kHangUpExitCode);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_GE(took, 1.0) << "hung up before the limit";
        } else {
            EXPECT_EQ(door.Wait(4), -1) << "no limit: the door waits for its caller";
            door.Signal(SIGTERM);
            EXPECT_EQ(door.Wait(1), pc::TerminalHost::kHangUpExitCode);
        }
        EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"DOOR32.SYS"}));
    }
}

struct HandleCase {
    const char* name;
    std::string handle;
    // What the door's descriptor of that number is: -1 none, else a kind opened by the test.
    enum { None, Pipe, File } kind;
};

class NotASocket : public testing::TestWithParam<HandleCase> {};

TEST_P(NotASocket, IsOneLineOnStderrAndExit125) {
    const HandleCase& c = GetParam();
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("2", c.handle);
    Pipe in, out, err;
    std::vector<std::pair<int, int>> fds{{in.fds[0], 0}, {out.fds[1], 1}, {err.fds[1], 2}};
    const int file = ::open((dir.path() / "DOOR32.SYS").c_str(), O_RDONLY | O_CLOEXEC);
    if (c.kind == HandleCase::File) fds.push_back({file, std::stoi(c.handle)});
    Child door(dir.str(), {"--door", "DOOR32.SYS"}, fds);
    ::close(file);
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    EXPECT_EQ(door.Wait(10), 125);
    const std::string log = ReadAll(err.fds[0]);
    EXPECT_EQ(log, "orderdesk: DOOR32.SYS: line 2 names descriptor " + c.handle + ", which is not an open socket\n");
    EXPECT_EQ(ReadAll(out.fds[0]), "");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"DOOR32.SYS"});
}

INSTANTIATE_TEST_SUITE_P(Handles, NotASocket,
                         testing::Values(HandleCase{"Closed", "9", HandleCase::None},
                                         HandleCase{"StandardInputAPipe", "0", HandleCase::Pipe},
                                         HandleCase{"ARegularFile", "6", HandleCase::File}),
                         testing_support::CaseName());

TEST(DoorLine, TheLogSaysWhetherTheLineIsTelnet) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("0", "0", "0");
    for (const auto& [telnet, said] : {std::pair{false, "plain line"}, std::pair{true, "telnet"}}) {
        Pipe in, out, err;
        std::vector<std::string> args{"--door", "DOOR32.SYS"};
        if (telnet) args.push_back("--telnet");
        Child door(dir.str(), args, {{in.fds[0], 0}, {out.fds[1], 1}, {err.fds[1], 2}});
        out.CloseWriteEnd();
        err.CloseWriteEnd();
        EXPECT_EQ(door.Wait(10), 1);
        EXPECT_EQ(ReadAll(err.fds[0]), std::string("orderdesk: door for Mara Ode (ANSI, ") + said + ", 0 minutes left)\n");
    }
}

struct TimeCase {
    const char* name;
    std::string minutes;
    int code;
    const char* told;   // what the caller reads, or the log says
};

class TimeLeft : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeLeft, NoneOrUnreadableEndsTheDoorBeforeItRuns) {
    const TimeCase& c = GetParam();
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("0", "0", c.minutes);
    testing_support::DoorProcess door(testing_support::DoorProcess::Link::Pipes, dir.str(), {"--door", "DOOR32.SYS"});
    EXPECT_EQ(door.Wait(10), c.code);
    if (c.code == 1) {
        EXPECT_EQ(door.sent, std::string("\r\n") + c.told + "\r\n");
    } else {
        EXPECT_EQ(door.sent, "") << "a bad drop file is the board's matter, not the caller's";
    }
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"DOOR32.SYS"});
}

INSTANTIATE_TEST_SUITE_P(Minutes, TimeLeft,
                         testing::Values(TimeCase{"Zero", "0", 1, "You have no time left for this door."},
                                         TimeCase{"Negative", "-3", 1, "You have no time left for this door."},
                                         TimeCase{"NoNumber", "soon", 125, ""}),
                         testing_support::CaseName());

struct FirstScreenCase {
    const char* name;
    std::vector<std::string> args;
    std::string program;
    bool prompt;
    bool questions;
};

class FirstScreen : public testing::TestWithParam<FirstScreenCase> {};

// What the terminal is sent before the program's first screen is whole.
TEST_P(FirstScreen, HasThePromptOnlyOnATerminalAndQuestionsOnlyForAPicture) {
    const FirstScreenCase& c = GetParam();
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "DOOR32.SYS", std::ios::binary) << Door32("0", "0");
    testing_support::DoorProcess run(testing_support::DoorProcess::Link::Pipes, dir.str(), c.args, c.program);
    ASSERT_TRUE(run.ReadUntilQuiet(0.5, [&] { return run.sent.size() > 200; }));
    EXPECT_EQ(run.sent.find("C:\\>" + c.program) != std::string::npos, c.prompt);
    EXPECT_EQ(run.sent.find(kQuestions) != std::string::npos, c.questions);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FirstScreen,
    testing::Values(FirstScreenCase{"Door", {"--door", "DOOR32.SYS"}, "orderdesk", false, false},
                    FirstScreenCase{"Terminal", {"--terminal"}, "orderdesk", true, false},
                    FirstScreenCase{"TerminalAskedForSixel", {"--terminal", "--sixel", "auto"}, "orderdesk", true, true},
                    FirstScreenCase{"LoaderDoor", {"--door", "DOOR32.SYS"}, "bannerc", false, true}),
    testing_support::CaseName());

TEST(DoorLine, OnATtyTheTerminalKeepsTheLastScreenUntilAKey) {
    testing_support::TempDir dir;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    Child run(dir.str(), {"--terminal", "--charset", "cp437", "--sixel", "off"}, {{slave, 0}, {slave, 1}, {slave, 2}},
              "bannerc");
    Reader reader(master);
    auto send = [&](const std::string& keys) { [[maybe_unused]] ssize_t put = ::write(master, keys.data(), keys.size()); };
    ASSERT_TRUE(reader.Until([&] { return reader.text.size() > 100; }));
    send("x");   // past the picture
    // The credits are the loader's last output: the screen that stays.
    ASSERT_TRUE(reader.Until([&] { return reader.text.find("Umbra") != std::string::npos; }));
    EXPECT_EQ(run.Wait(1.5, [&] { reader.Drain(); }), -1) << "it ended without a key";
    EXPECT_EQ(reader.text.find("\x1b[?1049l"), std::string::npos) << "the terminal's own screen came back";
    send("x");
    EXPECT_EQ(run.Wait(5, [&] { reader.Drain(); }), 0);
    reader.Drain();
    EXPECT_NE(reader.text.find("\x1b[?1049l"), std::string::npos);
    ::close(slave);
    ::close(master);
}

// A program whose last console text ends no line.
int WritesWithoutALineEnd() {
    pc::ConsoleStart();
    pc::ConsoleWriteLine("first");
    pc::ConsoleWrite("no line end");
    return 3;
}

TEST(DoorLine, TheConsoleCopyAfterATerminalRunEndsALine) {
    Pipe in, out;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in.fds[0], 0);
        ::dup2(out.fds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        const pc::Program probe{"probe", &WritesWithoutALineEnd, false};
        char name[] = "probe", terminal[] = "--terminal";
        char* argv[] = {name, terminal, nullptr};
        ::_exit(pc::RunInTerminal(probe, 2, argv, ""));
    }
    out.CloseWriteEnd();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    const std::string sent = ReadAll(out.fds[0]);
    const size_t back = sent.rfind("\x1b[?1049l");
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(sent.substr(back + 8), "first\nno line end\n");
}

TEST(DoorLine, TheNewOptionsAreInTheHelpAndCheckedAsTheOthers) {
    testing_support::TempDir dir;
    {
        testing_support::DoorProcess help(testing_support::DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--help"});
        EXPECT_EQ(help.Wait(), 0);
        for (const char* option : {"--telnet", "--idle-limit SECONDS"})
            EXPECT_NE(help.sent.find(option), std::string::npos) << option;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--door", "X.SYS", "--idle-limit", "soon"},
          std::vector<std::string>{"--door", "X.SYS", "--idle-limit=-1"}, std::vector<std::string>{"--terminal", "--idle-limit"},
          std::vector<std::string>{"--terminal", "--idle-limit", "86401"}}) {
        testing_support::DoorProcess bad(testing_support::DoorProcess::Link::Pipes, dir.str(), args);
        EXPECT_EQ(bad.Wait(), 125) << args.back();
        EXPECT_EQ(bad.sent, "");
    }
}

}  // namespace
