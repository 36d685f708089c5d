// pcrun's command line: the forms it takes, and every bad value refused
// before the run with one line on stderr and exit code 125.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pcrun.h"
#include "temp_dir.h"
#include "video_encoder_ffmpeg.h"

namespace {

// A program that only says it ran; it may take a directory away to make an
// output fail after the checks.
int probeRuns = 0;
// Empty means nothing is removed. It outlives a test, so whoever sets it has to clear it before
// another run.
std::filesystem::path removeWhileRunning;

// Returns 7, which differs from both success and pcrun's own 125, so a test can tell whose exit
// code came back.
int ProbeMain() {
    ++probeRuns;
    if (!removeWhileRunning.empty()) std::filesystem::remove_all(removeWhileRunning);
    return 7;
}

const pc::Program kPrograms[] = {{"probe", ProbeMain}};

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// The encoder linked in, as the capture module has it.
std::unique_ptr<pc::VideoEncoder> LinkedEncoder(std::string&) { return pc::NewFfmpegVideoEncoder(); }

Outcome RunPcrun(const std::vector<std::string>& args, const pc::VideoEncoderSource& encoders = LinkedEncoder) {
    Outcome outcome;
    std::vector<std::string> trace;
    outcome.code = pc::Pcrun(args, kPrograms, {&outcome.out, &trace, &outcome.err}, encoders);
    return outcome;
}

struct RefusedCase {
    std::vector<std::string> args;
    std::string message;   // a part of the one stderr line
};

TEST(PcrunOptions, BadValuesAreRefusedBeforeTheRun) {
    testing_support::TempDir dir;
    // Never created, so paths that lead through it have no directory to be written in.
    const std::string missingDir = (dir.path() / "missing").string();
    // Several values sit just past a limit: 655361 for memory, 1000000000001 for a time, and
    // 9223372036854775808, one more than a signed 64-bit number holds. 4294967296 would become 0
    // if cut to 32 bits. For --type the start time 999999999999 is itself allowed, but the later
    // characters of "abc" pass the limit.
    const std::vector<RefusedCase> cases = {
        {{}, "no program named"},
        {{"nosuch"}, "no program called 'nosuch' (the programs: probe)"},
        {{"probe", "other"}, "one program only, got 'other' too"},
        {{"probe", "--bogus"}, "unknown option --bogus"},
        {{"probe", "-x"}, "unknown option -x"},
        {{"probe", "--key"}, "--key needs a value"},
        {{"probe", "--key", "100"}, "--key needs MS:VALUE, got '100'"},
        {{"probe", "--key", "0:raw:zz"}, "4 hex digits (as raw:1C0D), got 'zz'"},
        {{"probe", "--key", "0:raw:"}, "4 hex digits (as raw:1C0D), got ''"},
        {{"probe", "--key", "0:raw:-1"}, "4 hex digits (as raw:1C0D), got '-1'"},
        {{"probe", "--key", "0:raw:0x41"}, "4 hex digits (as raw:1C0D), got '0x41'"},
        {{"probe", "--key", "0:raw:41 "}, "4 hex digits (as raw:1C0D), got '41 '"},
        {{"probe", "--key", "0:raw:1C0D0"}, "4 hex digits (as raw:1C0D), got '1C0D0'"},
        {{"probe", "--key", "0:NoSuchKey"}, "unknown key 'NoSuchKey'"},
        {{"probe", "--key", "0:"}, "--key needs a key after MS:"},
        {{"probe", "--key", "soon:a"}, "--key time must be a whole number, got 'soon'"},
        {{"probe", "--key", "-5:a"}, "--key time must be a whole number, got '-5'"},
        {{"probe", "--key", " 5:a"}, "--key time must be a whole number, got ' 5'"},
        {{"probe", "--key", "99999999999999999999:a"}, "--key time 99999999999999999999 is out of range"},
        {{"probe", "--key", "1000000000001:a"}, "is out of range (at most 1000000000000)"},
        {{"probe", "--type", "0:caf\xe9"}, "cannot type the byte E9h"},
        {{"probe", "--type", "999999999999:abc"}, "the text's last character falls after"},
        {{"probe", "--timeout", "9223372036854775807"}, "--timeout 9223372036854775807 is out of range"},
        {{"probe", "--timeout", "10s"}, "--timeout must be a whole number, got '10s'"},
        {{"probe", "--free-memory", "4294967296"}, "--free-memory 4294967296 is out of range (at most 655360)"},
        {{"probe", "--free-memory", "655361"}, "out of range (at most 655360)"},
        {{"probe", "--disk-free", "-1"}, "--disk-free must be a whole number, got '-1'"},
        {{"probe", "--disk-free", "9223372036854775808"}, "--disk-free 9223372036854775808 is out of range"},
        {{"probe", "--clock", "fast"}, "--clock is real or virtual, got 'fast'"},
        {{"probe", "--dir", missingDir}, "--dir: no directory " + missingDir},
        {{"probe", "--snapshot", "later:x.png"}, "--snapshot time must be a whole number, got 'later'"},
        {{"probe", "--snapshot", "100:" + missingDir + "/x.png"}, "--snapshot: no directory " + missingDir},
        {{"probe", "--snapshot", "exit:" + dir.str()}, "--snapshot: " + dir.str() + " is a directory"},
        {{"probe", "--snapshot", "exit:"}, "--snapshot needs a file name"},
        {{"probe", "--trace", missingDir + "/t.jsonl"}, "--trace: no directory " + missingDir},
        {{"probe", "--audio", missingDir + "/a.wav"}, "--audio: no directory " + missingDir},
        {{"probe", "--video", missingDir + "/v.mkv"}, "--video: no directory " + missingDir},
        {{"probe", "--video", dir.str()}, "--video: " + dir.str() + " is a directory"},
        {{"probe", "--video", "run.avi"}, "--video: run.avi is none of the formats (by extension: .mkv .mp4 .gif .apng)"},
        {{"probe", "--video", "mkv"}, "--video: mkv is none of the formats"},
        {{"probe", "--video="}, "--video needs a file name"},
    };
    for (const RefusedCase& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += " [" + arg + "]";
        // The counter is shared by all the tests in the file, so it is set back before each run.
        probeRuns = 0;
        Outcome outcome = RunPcrun(c.args);
        EXPECT_EQ(outcome.code, pc::kPcrunError) << shown;
        EXPECT_EQ(probeRuns, 0) << shown;
        EXPECT_TRUE(outcome.err.starts_with("pcrun: ")) << shown << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << shown << ": " << outcome.err;
        // One newline in all, together with the check that the text ends in it, means the message
        // is a single complete line.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << shown << ": " << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with("\n")) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
    }
    // The cases share one directory, so a single look at the end covers them all; it must come
    // after the loop.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a refused run made a file";
}

// Options may stand before or after the program name, and both value forms may be mixed in one
// command. The last form also takes the limits themselves: 655360 bytes of memory and 0 bytes of
// free disk.
TEST(PcrunOptions, ValuesComeAfterAnEqualsSignOrAsTheNextArgument) {
    const std::vector<std::vector<std::string>> forms = {
        {"probe"},
        {"probe", "--timeout=5", "--key=0:raw:1C0D", "--key", "0:Enter"},
        {"--timeout", "5", "--clock=virtual", "probe"},
        {"--type=3:Hi!", "probe", "--free-memory", "655360", "--disk-free=0"},
    };
    for (const auto& args : forms) {
        probeRuns = 0;
        Outcome outcome = RunPcrun(args);
        // 7 is the probe's own return value, passed through unchanged.
        EXPECT_EQ(outcome.code, 7) << args.size();
        EXPECT_EQ(probeRuns, 1) << args.size();
        EXPECT_EQ(outcome.err, "") << args.size();
    }
}

TEST(PcrunOptions, HelpAndVersionNeedNoProgram) {
    probeRuns = 0;
    Outcome help = RunPcrun({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: pcrun PROGRAM [OPTION]...\n")) << help.out;
    EXPECT_NE(help.out.find("Programs: probe\n"), std::string::npos) << help.out;
    for (const char* option : {"--dir", "--key", "--type", "--trace", "--snapshot", "--free-memory", "--disk-free",
                               "--audio", "--video", "--clock", "--timeout", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("125 when pcrun itself fails"), std::string::npos);
    // Help wins even when a program is named, and gives the same text.
    EXPECT_EQ(RunPcrun({"-h", "probe"}).out, help.out);

    Outcome version = RunPcrun({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("pcrun ")) << version.out;
    // Asks for some digit only, so the test need not change with the version.
    EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
    // Counts over all the calls above, including the one that named the probe.
    EXPECT_EQ(probeRuns, 0);
}

TEST(PcrunOptions, AVideoThatCannotBeWrittenEndsWith125) {
    testing_support::TempDir dir;
    const std::string full = (dir.path() / "full.mkv").string();
    // The link's name ends in .mkv, so the check of the format passes. Writes then reach
    // /dev/full, which opens normally but fails them for lack of space.
    std::filesystem::create_symlink("/dev/full", full);
    Outcome outcome = RunPcrun({"probe", "--video", full});
    EXPECT_EQ(outcome.code, pc::kPcrunError);
    EXPECT_TRUE(outcome.err.starts_with("pcrun: --video: cannot write " + full)) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

// Without the capture a video is refused before the run, in one line that
// says why, and the other outputs need no encoder at all.
TEST(PcrunOptions, WithoutTheCaptureAVideoIsRefusedInOneLine) {
    testing_support::TempDir dir;
    auto none = [](std::string& why) -> std::unique_ptr<pc::VideoEncoder> {
        why = "no video capture installed (test)";
        return nullptr;
    };
    probeRuns = 0;
    Outcome outcome = RunPcrun({"probe", "--video", (dir.path() / "v.mkv").string()}, none);
    EXPECT_EQ(outcome.code, pc::kPcrunError);
    EXPECT_EQ(outcome.err, "pcrun: --video: no video capture installed (test)\n");
    EXPECT_EQ(probeRuns, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    bool asked = false;
    auto watched = [&](std::string& why) { asked = true; return none(why); };
    outcome = RunPcrun({"probe", "--trace", (dir.path() / "t.jsonl").string()}, watched);
    EXPECT_EQ(outcome.code, 7);
    EXPECT_FALSE(asked) << "a run without --video looked for the capture";
}

TEST(PcrunOptions, AnOutputThatFailsAfterTheRunEndsWith125) {
    testing_support::TempDir dir;
    // The directory exists while the options are checked, so the snapshot path is accepted. The
    // probe then deletes it, and the picture taken at exit has nowhere to go.
    removeWhileRunning = dir.path() / "gone";
    std::filesystem::create_directory(removeWhileRunning);
    Outcome outcome = RunPcrun({"probe", "--snapshot", "exit:" + (removeWhileRunning / "shot.png").string()});
    // Cleared before the checks, so that later runs of the probe delete nothing; the expected path
    // below is therefore put together again from `dir`.
    removeWhileRunning.clear();
    EXPECT_EQ(outcome.code, pc::kPcrunError);
    EXPECT_NE(outcome.err.find("cannot write " + (dir.path() / "gone" / "shot.png").string()), std::string::npos)
        << outcome.err;
    // The exit code is now 125, so the message is where the program's own result, 7, can still be
    // seen.
    EXPECT_NE(outcome.err.find("probe ended with exit code 7, but not every output was written"), std::string::npos)
        << outcome.err;
}

}  // namespace
