// The host's copy of standard output as the shipped runner writes it to a
// real file descriptor: line ends, a full device, a pipe that has to wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

extern char** environ;

namespace {

using testing_support::TempDir;

// Reads the raw bytes, so a CR in the output stays visible to the checks. A file that cannot be
// opened reads as an empty string.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ChildRun {
    // Stays -1 when the spawn fails or the child dies from a signal; a real exit status is 0 to
    // 255, so the two cannot be mixed up.
    int exitCode = -1;
    std::string err;
};

// pcrun with `args`, its standard output on `stdoutFd`, its standard error
// kept in a file. `whileRunning` runs in this process meanwhile.
ChildRun RunPcrun(const std::vector<std::string>& args, int stdoutFd, const TempDir& dir,
                  const std::function<void()>& whileRunning = {}) {
    // Runs that share a directory share this file too. O_TRUNC below makes each run start it
    // afresh, so `err` holds the latest run's text alone.
    const std::string errPath = (dir.path() / "stderr.txt").string();
    std::vector<std::string> argv{std::string(BUILD_DIR) + "/pcrun"};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn wants a null-terminated array of char*. The pointers lead into the strings of
    // `argv`, which therefore must not grow or change until the spawn is done.
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy. The callers' descriptors are opened with O_CLOEXEC,
    // so the child holds them as its standard output and under no other number.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    if (spawned != 0) return run;
    // Must come before waitpid: a child stuck on a full pipe ends only after the callback has
    // drained or closed the reading end, so waiting first would hang.
    if (whileRunning) whileRunning();
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.err = ReadWhole(errPath);
    return run;
}

// The credits `program` writes after its picture, run once to a plain file.
std::string PlainStdout(const std::vector<std::string>& args, const TempDir& dir) {
    const auto path = dir.path() / "plain.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    // An ordinary file takes all the bytes without waiting, which makes this run the reference for
    // the pipe test.
    ChildRun run = RunPcrun(args, fd, dir);
    ::close(fd);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadWhole(path);
}

// A pipe whose writing end is non-blocking and already full.
struct FullPipe {
    // These names hide the system calls inside the struct, hence the :: before each call. -1 means
    // not open, and it is what a test sees if pipe2 failed.
    int read = -1, write = -1;
    std::string filler;

    FullPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        read = fds[0];
        write = fds[1];
        ::fcntl(write, F_SETFL, ::fcntl(write, F_GETFL) | O_NONBLOCK);
        // POSIX makes pipe writes of up to 512 bytes atomic, so each one goes in whole or fails
        // with EAGAIN. `filler` thus matches the pipe's content byte for byte.
        const std::string chunk(512, 'x');
        while (::write(write, chunk.data(), chunk.size()) > 0) filler += chunk;
    }
    ~FullPipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    // While this process keeps a writing end open, the reader never sees the end of the data. The
    // child's own copy has to exist before this is called.
    void CloseWrite() {
        ::close(write);
        write = -1;
    }
    void CloseRead() {
        ::close(read);
        // Keeps the destructor from closing the same number a second time.
        read = -1;
    }
    // Everything until the end, a little at a time after a pause.
    std::string DrainSlowly() {
        // Gives the child time to run into the full pipe before the first read makes room.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string got;
        char buffer[512];
        for (;;) {
            ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // Zero is the end of the data, reached once the child has closed its copy; an error
            // other than EINTR ends the loop as well.
            if (n <= 0) return got;
            got.append(buffer, static_cast<size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

const std::vector<std::string> kBannercCredits = {"bannerc", "--key", "2000:Enter"};

// Takes the credits from a run to a plain file, then runs the same arguments against the full pipe
// and expects the same bytes behind the filler.
TEST(HostStdout, AFullNonBlockingPipeIsWaitedForAndEveryCreditArrives) {
    TempDir dir;
    std::vector<std::string> args = kBannercCredits;
    args.insert(args.end(), {"--dir", dir.str()});
    const std::string credits = PlainStdout(args, dir);
    ASSERT_NE(credits.find('\n'), std::string::npos);

    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    ASSERT_FALSE(pipe.filler.empty());
    std::string got;
    ChildRun run = RunPcrun(args, pipe.write, dir, [&] {
        pipe.CloseWrite();
        got = pipe.DrainSlowly();
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The filler first, untouched, then every credit byte.
    ASSERT_EQ(got.size(), pipe.filler.size() + credits.size());
    EXPECT_TRUE(got.compare(0, pipe.filler.size(), pipe.filler) == 0);
    EXPECT_EQ(got.substr(pipe.filler.size()), credits);
}

// Nothing is read from the pipe, so the child is still waiting when the reader goes. Exit code 101
// also shows that SIGPIPE did not kill it, since RunPcrun would then leave -1.
TEST(HostStdout, APipeWhoseReaderLeavesWhileFullIsStillAnIoError) {
    TempDir dir;
    std::vector<std::string> args = kBannercCredits;
    args.insert(args.end(), {"--dir", dir.str()});
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    ChildRun run = RunPcrun(args, pipe.write, dir, [&] {
        pipe.CloseWrite();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pipe.CloseRead();
    });
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_TRUE(std::regex_match(run.err, std::regex("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"))) << run.err;
}

// The run-time error line in the host's copy ends with LF alone, whichever
// stream carries it.
struct ErrorLineCase {
    const char* name;
    std::vector<std::string> args;
    const char* stdoutPath;   // nullptr: a file in the run's directory
    bool onStderr;            // the line goes to stderr (stdout failed)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorLineCase.
void PrintTo(const ErrorLineCase& c, std::ostream* os) { *os << c.name; }

class RunTimeErrorLine : public testing::TestWithParam<ErrorLineCase> {};

TEST_P(RunTimeErrorLine, EndsWithLfAloneInTheHostCopy) {
    const ErrorLineCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--dir", dir.str()});
    const auto outPath = c.stdoutPath ? std::filesystem::path(c.stdoutPath) : dir.path() / "stdout.txt";
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ChildRun run = RunPcrun(args, fd, dir);
    ::close(fd);
    EXPECT_EQ(run.exitCode, 101);
    const std::string out = c.stdoutPath ? "" : ReadWhole(outPath);
    const std::string& carrier = c.onStderr ? run.err : out;
    // The search lets other output stand before the error line, but the line must be the last
    // thing in the stream.
    const std::regex line("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n$");
    EXPECT_TRUE(std::regex_search(carrier, line)) << carrier;
    // Looks at the whole stream, so a CR before the error line fails the test too.
    EXPECT_EQ(carrier.find('\r'), std::string::npos) << carrier;
    if (!c.onStderr) {
        EXPECT_EQ(run.err, "");
    }
}

// Builds a key script with 20 ms between entries: Enter at 6000, "New" at 6020, Enter at 6040,
// "AB" at 6060, seventeen Enters from 6080 to 6400, Down at 6420 and the last Enter at 6440.
std::vector<std::string> RequestThatDoesNotFit() {
    std::vector<std::string> args{"orderdesk", "--disk-free", "100"};
    int64_t ms = 6000;
    auto key = [&](const std::string& name) {
        args.insert(args.end(), {"--key", std::to_string(ms) + ":" + name});
        ms += 20;
    };
    auto type = [&](const std::string& text) {
        args.insert(args.end(), {"--type", std::to_string(ms) + ":" + text});
        ms += 20;
    };
    key("Enter");
    type("New");
    key("Enter");
    type("AB");
    for (int i = 0; i < 17; ++i) key("Enter");
    key("Down");
    key("Enter");
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RunTimeErrorLine,
    testing::Values(ErrorLineCase{"CreditsToAFullDeviceOnStderr", kBannercCredits, "/dev/full", true},
                    ErrorLineCase{"FullDiskOnStdout", RequestThatDoesNotFit(), nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
