// pcrun's files as the shipped runner writes them: whole under their names
// or not there at all (a full disk, an interruption), the capture module
// loaded for --video only, and a word when a capture will have no tune.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media_probe.h"
#include "temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kPcrun = std::string(BUILD_DIR) + "/pcrun";
const std::string kTune = std::string(REPO_ROOT) + "/loader/assets/bannera/KV-1.MOD";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteWhole(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Child {
    int exitCode = -1;   // -1: ended by a signal
    std::string err;
};

struct Limits {
    // RLIMIT_FSIZE for the child (SIGXFSZ ignored, so a write past it fails
    // with EFBIG as on a full disk); -1: none.
    long fileSizeLimit = -1;
    std::vector<std::string> environment;   // added to this process's
};

// `program` with `args`, standard output to /dev/null, standard error kept.
// `whileRunning(pid)` runs in this process meanwhile.
Child RunChild(const std::string& program, const std::vector<std::string>& args, const fs::path& errPath,
          const Limits& limits = {}, const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    std::vector<std::string> env(limits.environment);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> rawEnv;
    for (std::string& e : env) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (limits.fileSizeLimit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(limits.fileSizeLimit), static_cast<rlim_t>(limits.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(raw[0], raw.data(), rawEnv.data());
        _exit(127);
    }
    Child child;
    if (pid < 0) return child;
    if (whileRunning) whileRunning(pid);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) child.exitCode = WEXITSTATUS(status);
    child.err = ReadWhole(errPath);
    return child;
}

struct OutputCase {
    std::string option;
    std::string file;
    std::vector<std::string> args;   // the run
};

// Runs that make each output well past 4 KB: a trace of the picture phase, a
// second of the tune, a video, the picture as PNG.
std::vector<OutputCase> OutputCases() {
    const std::vector<std::string> run = {"bannera", "--key", "1000:Enter", "--timeout", "1500"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = run;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    return {
        {"--trace", "run.jsonl", with({"--trace", "@"})},
        {"--audio", "run.wav", with({"--audio", "@"})},
        {"--video", "run.mkv", with({"--video", "@"})},
        {"--video", "run.mp4", with({"--video", "@"})},
        {"--snapshot", "shot.png", with({"--snapshot", "800:@"})},
    };
}

std::vector<std::string> Filled(std::vector<std::string> args, const fs::path& dir, const std::string& file) {
    for (std::string& arg : args) {
        const size_t at = arg.find('@');
        if (at != std::string::npos) arg.replace(at, 1, (dir / file).string());
    }
    args.insert(args.end(), {"--dir", dir.string()});
    return args;
}

// A full disk: the write that does not fit fails; the old file of that name
// stays byte for byte, no cut file and no temporary is left.
TEST(PcrunOutputs, AFullDiskLeavesTheOldFileAndNoCutOne) {
    for (const OutputCase& c : OutputCases()) {
        TempDir dir;
        fs::copy_file(kTune, dir.path() / "KV-1.MOD");
        const std::string old = "the file of that name before the run\n";
        WriteWhole(dir.path() / c.file, old);
        Child child = RunChild(kPcrun, Filled(c.args, dir.path(), c.file), dir.path() / "..err", {.fileSizeLimit = 4096, .environment = {}});
        fs::remove(dir.path() / "..err");
        EXPECT_EQ(child.exitCode, 125) << c.file << ": " << child.err;
        EXPECT_NE(child.err.find("cannot write " + (dir.path() / c.file).string()), std::string::npos)
            << c.file << ": " << child.err;
        EXPECT_EQ(child.err.find(".pcrun-"), std::string::npos) << "a temporary name shown: " << child.err;
        EXPECT_EQ(ReadWhole(dir.path() / c.file), old) << c.file;
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"KV-1.MOD", c.file})) << c.file;
    }
}

// Room enough: the new file replaces the old one whole, with a new file's
// mode, and nothing else is left beside it.
TEST(PcrunOutputs, AWholeFileReplacesTheOldOneAndNoTemporaryStays) {
    const mode_t mask = umask(022);
    for (const OutputCase& c : OutputCases()) {
        TempDir dir;
        fs::copy_file(kTune, dir.path() / "KV-1.MOD");
        WriteWhole(dir.path() / c.file, "old");
        chmod((dir.path() / c.file).c_str(), 0640);
        Child child = RunChild(kPcrun, Filled(c.args, dir.path(), c.file), dir.path() / "..err");
        fs::remove(dir.path() / "..err");
        EXPECT_EQ(child.exitCode, 124) << c.file << ": " << child.err;
        EXPECT_GT(fs::file_size(dir.path() / c.file), 4096u) << c.file;
        struct stat info {};
        stat((dir.path() / c.file).c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << c.file << ": the old file's mode is kept";
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"KV-1.MOD", c.file})) << c.file;
    }
    // A new name gets a new file's mode, not a temporary's private one.
    TempDir dir;
    Child child = RunChild(kPcrun, {"bannerc", "--timeout", "100", "--trace", (dir.path() / "t.jsonl").string()},
                      dir.path() / "..err");
    EXPECT_EQ(child.exitCode, 124) << child.err;
    struct stat info {};
    ASSERT_EQ(stat((dir.path() / "t.jsonl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    umask(mask);
}

// A pipe (as a device) is written directly: nothing is renamed onto it, and
// what reads it gets the trace as it is made.
TEST(PcrunOutputs, APipeIsWrittenInPlace) {
    TempDir dir;
    const fs::path fifo = dir.path() / "trace.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This side holds a writer of its own until pcrun has ended, so that the
    // reader never waits for a pcrun that did not open the pipe.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    ASSERT_GE(keep, 0);
    std::string read;
    std::atomic<bool> ended = false;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            pollfd ready{in, POLLIN, 0};
            poll(&ready, 1, 50);
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0) read.append(buffer, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && ended)) break;
        }
    });
    Child child = RunChild(kPcrun, {"bannerc", "--timeout", "100", "--trace", fifo.string()}, dir.path() / "err");
    ::close(keep);
    ended = true;
    reader.join();
    ::close(in);
    EXPECT_EQ(child.exitCode, 124) << child.err;
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_TRUE(read.starts_with("{")) << read.substr(0, 100);
    EXPECT_NE(read.find("\"ev\":\"exit\""), std::string::npos);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"err", "trace.fifo"}));
}

// SIGINT or SIGTERM during a capture: one line, exit 125, and a video that
// decodes whole up to the moment, under its name.
TEST(PcrunOutputs, AnInterruptedCaptureEndsItsFilesAndSaysSo) {
    struct SignalCase {
        int signal;
        const char* name;
        std::string file;
    };
    for (const SignalCase& c : {SignalCase{SIGINT, "SIGINT", "run.mkv"}, SignalCase{SIGTERM, "SIGTERM", "run.mp4"}}) {
        TempDir dir;
        fs::copy_file(kTune, dir.path() / "KV-1.MOD");
        const fs::path video = dir.path() / c.file, trace = dir.path() / "run.jsonl";
        Child child = RunChild(kPcrun,
                          {"bannera", "--dir", dir.str(), "--clock", "real", "--timeout", "20000", "--video", video.string(),
                           "--trace", trace.string()},
                          dir.path() / "..err", {}, [&](pid_t pid) {
                              std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                              kill(pid, c.signal);
                          });
        fs::remove(dir.path() / "..err");
        EXPECT_EQ(child.exitCode, 125) << c.name << ": " << child.err;
        EXPECT_EQ(std::count(child.err.begin(), child.err.end(), '\n'), 1) << child.err;
        EXPECT_NE(child.err.find("pcrun: bannera interrupted by " + std::string(c.name) + " at "), std::string::npos)
            << child.err;
        EXPECT_NE(child.err.find("the outputs hold the run up to then"), std::string::npos) << child.err;
        ASSERT_TRUE(fs::exists(video)) << c.name;
        const int frames = std::stoi(testing_support::StreamValue(video.string(), "v:0", "nb_read_frames"));
        EXPECT_GT(frames, 30) << c.name;
        EXPECT_LT(frames, 5 * 70) << c.name << ": the run went on after the signal";
        EXPECT_FALSE(testing_support::DecodedSound(video.string()).empty()) << c.name;
        const std::string lines = ReadWhole(trace);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), '\n') << "the trace ends in a cut line";
        std::vector<std::string> expected{"KV-1.MOD", c.file, "run.jsonl"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir.path()), expected) << c.name;
    }
}

// The encoders' libraries come in with --video only: a plain run maps no
// FFmpeg library, a capture maps the module and FFmpeg.
TEST(PcrunOutputs, TheCaptureModuleIsLoadedForAVideoOnly) {
    TempDir dir;
    const Limits debug{.fileSizeLimit = -1, .environment = {"LD_DEBUG=files"}};
    Child plain = RunChild(kPcrun, {"--version"}, dir.path() / "err", debug);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_NE(plain.err.find("libpng"), std::string::npos) << "LD_DEBUG showed nothing: " << plain.err.substr(0, 200);
    EXPECT_EQ(plain.err.find("libavcodec"), std::string::npos);
    EXPECT_EQ(plain.err.find("pcrun-video.so"), std::string::npos);

    Child run = RunChild(kPcrun, {"bannerc", "--timeout", "100", "--snapshot", "exit:" + (dir.path() / "s.png").string()},
                    dir.path() / "err", debug);
    EXPECT_EQ(run.exitCode, 124);
    EXPECT_EQ(run.err.find("libavcodec"), std::string::npos);

    Child video = RunChild(kPcrun, {"bannerc", "--timeout", "100", "--video", (dir.path() / "v.gif").string()},
                      dir.path() / "err", debug);
    EXPECT_EQ(video.exitCode, 124);
    EXPECT_NE(video.err.find("pcrun-video.so"), std::string::npos);
    EXPECT_NE(video.err.find("libavcodec"), std::string::npos);
}

// A pcrun without its module beside it or in its library directory: the
// video is refused in one line, and the rest runs as ever.
TEST(PcrunOutputs, AMissingCaptureModuleIsOneLineAnd125) {
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    fs::copy_file(kPcrun, dir.path() / "bin" / "pcrun");
    const std::string alone = (dir.path() / "bin" / "pcrun").string();
    Child child = RunChild(alone, {"bannerc", "--video", (dir.path() / "v.mkv").string()}, dir.path() / "err");
    EXPECT_EQ(child.exitCode, 125);
    EXPECT_EQ(std::count(child.err.begin(), child.err.end(), '\n'), 1) << child.err;
    EXPECT_TRUE(child.err.starts_with("pcrun: --video: no video capture installed (no pcrun-video.so in ")) << child.err;
    EXPECT_NE(child.err.find("thornvex-release-tools"), std::string::npos) << child.err;
    EXPECT_FALSE(fs::exists(dir.path() / "v.mkv"));
    EXPECT_EQ(RunChild(alone, {"bannerc", "--timeout", "100"}, dir.path() / "err").exitCode, 124);
}

// A capture of a loader whose tune is not in its directory is silent, as
// the program is on the PC; pcrun says so. Not for a program without a
// tune, nor when the tune is there (in any case of its name).
TEST(PcrunOutputs, ACaptureWithoutTheTuneSaysWhereItLooked) {
    struct TuneCase {
        std::string program;
        std::string tuneInDir;   // "": none
        std::string option;
        bool warned;
    };
    const std::vector<TuneCase> cases = {
        {"bannera", "", "--video", true},     {"bannera", "", "--audio", true},
        {"bannerb", "", "--video", true},     {"bannera", "KV-1.MOD", "--video", false},
        {"bannera", "kv-1.mod", "--audio", false}, {"bannerc", "", "--video", false},
        {"bannera", "", "--trace", false},
    };
    for (const TuneCase& c : cases) {
        TempDir dir, elsewhere;
        if (!c.tuneInDir.empty()) fs::copy_file(kTune, dir.path() / c.tuneInDir);
        const std::string out = (elsewhere.path() / (c.option == "--video" ? "v.gif" : "out")).string();
        Child child = RunChild(kPcrun, {c.program, "--dir", dir.str(), "--timeout", "300", c.option, out},
                          elsewhere.path() / "err");
        EXPECT_EQ(child.exitCode, 124) << c.program << " " << c.option << ": " << child.err;
        const bool warned = child.err.find("no tune") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.program << " " << c.tuneInDir << " " << c.option << ": " << child.err;
        if (c.warned) {
            EXPECT_NE(child.err.find("pcrun: " + c.program + ": no tune KV-"), std::string::npos) << child.err;
            EXPECT_NE(child.err.find(" in " + dir.str() + ", so the capture is silent"), std::string::npos);
        }
    }
}

}  // namespace
