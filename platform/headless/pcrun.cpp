#include "pcrun.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "headless_audio.h"
#include "headless_host.h"
#include "machine.h"
#include "pending_file.h"
#include "screen_png.h"
#include "screen_render.h"
#include "typed_keys.h"
#include "vga_timing.h"
#include "video_capture.h"
#include "video_format.h"
#include "wav_file.h"

#ifndef RELEASE_VERSION
#define RELEASE_VERSION "unknown"
#endif

namespace pc {

namespace {

constexpr int64_t kMs = 1'000'000;
// The latest script time: about 31 years, so that every time in nanoseconds
// (and a typed text's last character) stays far inside 64 bits.
constexpr int64_t kMaxMs = 1'000'000'000'000;
// Conventional memory is 640 KB; the module player can never have more.
constexpr int64_t kMaxFreeMemory = 640 * 1024;
// The rate written into an audio capture that the program never opened.
constexpr int kDefaultAudioRate = 10000;

class NoSamplesKept final : public SampleSink {
public:
    void Take(const uint8_t*, size_t) override {}
};

// A refused command line: the message is pcrun's one line on stderr.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Timed {
    int64_t ms;   // -1: at the exit (snapshots only)
    std::string value;
};

struct Options {
    const Program* program = nullptr;
    std::string dir = ".";
    std::vector<Timed> keys;
    std::vector<Timed> typed;
    std::vector<Timed> snapshots;
    std::string traceFile;
    std::string audioFile;
    std::optional<std::string> videoFile;
    std::unique_ptr<VideoEncoder> encoder;   // with videoFile
    int64_t freeMemory = -1;
    int64_t diskFree = -1;
    bool realClock = false;
    int64_t timeoutMs = -1;
    bool help = false;
    bool version = false;
};

// A decimal number from 0 to `max`: digits only, no sign, no spaces.
int64_t ParseCount(const std::string& text, int64_t max, const std::string& what) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (!digits || last != end) throw Refused(what + " must be a whole number, got '" + text + "'");
    if (error == std::errc::result_out_of_range || value > max)
        throw Refused(what + " " + text + " is out of range (at most " + std::to_string(max) + ")");
    return value;
}

Timed ParseTimed(const std::string& value, const std::string& option, bool exitAllowed) {
    size_t colon = value.find(':');
    if (colon == std::string::npos) throw Refused(option + " needs MS:VALUE, got '" + value + "'");
    std::string when = value.substr(0, colon);
    int64_t ms = exitAllowed && when == "exit" ? -1 : ParseCount(when, kMaxMs, option + " time");
    return {ms, value.substr(colon + 1)};
}

void CheckTyped(const Timed& typed) {
    CheckScriptText(typed.value);
    if (typed.ms + static_cast<int64_t>(typed.value.size()) > kMaxMs)
        throw Refused("--type: the text's last character falls after " + std::to_string(kMaxMs) + " ms");
}

// A file pcrun will write: refused now rather than found out after the run.
// A regular file is written beside itself and renamed into place, so its
// directory must take new files; a device or a pipe is written directly.
void CheckWritable(const std::string& path, const std::string& option) {
    namespace fs = std::filesystem;
    if (path.empty()) throw Refused(option + " needs a file name");
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    fs::path file = path;
    if (fs::exists(status)) {
        if (fs::is_directory(status)) throw Refused(option + ": " + path + " is a directory");
        if (access(path.c_str(), W_OK) != 0) throw Refused(option + ": cannot write " + path);
        if (!fs::is_regular_file(status)) return;
        file = fs::canonical(path, error);
        if (error) file = path;
    }
    fs::path parent = file.parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, error)) throw Refused(option + ": no directory " + parent.string() + " for " + path);
    if (access(parent.c_str(), W_OK) != 0) throw Refused(option + ": cannot create files in " + parent.string());
}

// The capture is loaded only now, for a run that asks for a video.
std::unique_ptr<VideoEncoder> CheckVideo(const std::string& path, const VideoEncoderSource& encoders) {
    CheckWritable(path, "--video");
    std::optional<VideoFormat> format = VideoFormatForPath(path);
    if (!format) throw Refused("--video: " + path + " is none of the formats (by extension: " + VideoExtensions() + ")");
    std::string why;
    std::unique_ptr<VideoEncoder> encoder = encoders ? encoders(why) : nullptr;
    if (!encoder) throw Refused("--video: " + (why.empty() ? "no video capture in this pcrun" : why));
    std::string missing = encoder->Unavailable(*format);
    if (!missing.empty()) throw Refused("--video: " + missing);
    return encoder;
}

// Whether `dir` holds `name`, in any case, as the DOS drive finds it.
bool HasFile(const std::string& dir, std::string_view name) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string wanted = lower(std::string(name));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (lower(entry.path().filename().string()) == wanted) return true;
    return false;
}

const Program* FindProgram(const std::string& name, std::span<const Program> programs) {
    for (const Program& p : programs)
        if (p.name == name) return &p;
    std::string names;
    for (const Program& p : programs) names += (names.empty() ? "" : ", ") + std::string(p.name);
    throw Refused("no program called '" + name + "' (the programs: " + names + ")");
}

enum OptionId { kDir = 256, kKey, kType, kTrace, kSnapshot, kFreeMemory, kDiskFree, kAudio, kClock, kTimeout, kVersion, kVideo };

Options Parse(const std::vector<std::string>& args, std::span<const Program> programs,
              const VideoEncoderSource& encoders) {
    static const option kLongOptions[] = {
        {"dir", required_argument, nullptr, kDir},
        {"key", required_argument, nullptr, kKey},
        {"type", required_argument, nullptr, kType},
        {"trace", required_argument, nullptr, kTrace},
        {"snapshot", required_argument, nullptr, kSnapshot},
        {"free-memory", required_argument, nullptr, kFreeMemory},
        {"disk-free", required_argument, nullptr, kDiskFree},
        {"audio", required_argument, nullptr, kAudio},
        {"video", required_argument, nullptr, kVideo},
        {"clock", required_argument, nullptr, kClock},
        {"timeout", required_argument, nullptr, kTimeout},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> storage{"pcrun"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    Options o;
    opterr = 0;   // pcrun words its own messages
    optind = 0;   // a full restart of getopt: Pcrun may run more than once in a process
    const int argc = static_cast<int>(storage.size());
    for (int id; (id = getopt_long(argc, argv.data(), ":h", kLongOptions, nullptr)) != -1;) {
        const std::string value = optarg ? optarg : "";
        const std::string given = argv[optind - 1];
        switch (id) {
        case kDir: o.dir = value; break;
        case kKey: o.keys.push_back(ParseTimed(value, "--key", false)); break;
        case kType: o.typed.push_back(ParseTimed(value, "--type", false)); break;
        case kSnapshot: o.snapshots.push_back(ParseTimed(value, "--snapshot", true)); break;
        case kTrace: o.traceFile = value; break;
        case kAudio: o.audioFile = value; break;
        case kVideo: o.videoFile = value; break;
        case kFreeMemory: o.freeMemory = ParseCount(value, kMaxFreeMemory, "--free-memory"); break;
        case kDiskFree: o.diskFree = ParseCount(value, std::numeric_limits<int64_t>::max(), "--disk-free"); break;
        case kTimeout: o.timeoutMs = ParseCount(value, kMaxMs, "--timeout"); break;
        case kClock:
            if (value != "real" && value != "virtual") throw Refused("--clock is real or virtual, got '" + value + "'");
            o.realClock = value == "real";
            break;
        case 'h': o.help = true; break;
        case kVersion: o.version = true; break;
        case ':': throw Refused(given + " needs a value");
        default: throw Refused("unknown option " + given);
        }
    }
    if (o.help || o.version) return o;
    if (optind >= argc) throw Refused("no program named (the programs are listed in pcrun --help)");
    if (optind + 1 < argc) throw Refused(std::string("one program only, got '") + argv[optind + 1] + "' too");
    o.program = FindProgram(argv[optind], programs);

    std::error_code error;
    if (!std::filesystem::is_directory(o.dir, error)) throw Refused("--dir: no directory " + o.dir);
    for (const Timed& key : o.keys) CheckScriptKey(key.value);
    for (const Timed& text : o.typed) CheckTyped(text);
    for (const Timed& shot : o.snapshots) CheckWritable(shot.value, "--snapshot");
    if (!o.traceFile.empty()) CheckWritable(o.traceFile, "--trace");
    if (!o.audioFile.empty()) CheckWritable(o.audioFile, "--audio");
    if (o.videoFile) o.encoder = CheckVideo(*o.videoFile, encoders);
    return o;
}

std::string Usage(std::span<const Program> programs) {
    std::string names;
    for (const Program& p : programs) names += " " + std::string(p.name);
    return "usage: pcrun PROGRAM [OPTION]...\n"
           "Runs one program of the release on the headless model PC, on a virtual clock.\n"
           "\n"
           "Programs:" + names + "\n"
           "\n"
           "Options (--opt VALUE or --opt=VALUE; MS are virtual milliseconds from the start):\n"
           "  --dir DIR              the program's current directory (default: the current one)\n"
           "  --key MS:KEY           put KEY into the keyboard at MS (repeatable). KEY: a printable character,\n"
           "                         Enter Esc Backspace Tab Space Up Down Left Right Home End Ins Del PgUp PgDn\n"
           "                         F1..F12 KP0..KP9 Pause, Ctrl+KEY Alt+KEY Shift+KEY, CtrlEnter CtrlBackspace\n"
           "                         CtrlBreak, AltCode:N (N 1-255, Alt + keypad digits), raw:XXXX (a key word\n"
           "                         of 4 hex digits put straight into the BIOS buffer)\n"
           "  --type MS:TEXT         type TEXT, one character a millisecond from MS on\n"
           "  --trace FILE           write the run's events as JSON Lines\n"
           "  --snapshot MS:FILE     the displayed frame at MS as PNG (exit:FILE at the end; repeatable)\n"
           "  --free-memory BYTES    free DOS memory for the module player (0-655360, default 491520)\n"
           "  --disk-free BYTES      the model drive is full after that many bytes\n"
           "  --audio FILE           what the module player sends to the sound device, as WAV\n"
           "  --video FILE           every displayed frame and the sound: .mkv (FFV1 and FLAC, lossless),\n"
           "                         .mp4 (H.264 and AAC), .gif or .apng (no sound)\n"
           "  --clock real|virtual   the clock to run on (default virtual)\n"
           "  --timeout MS           stop a program still running after MS\n"
           "  -h, --help             this text\n"
           "      --version          pcrun's version\n"
           "\n"
           "Exit status: the program's own; 124 when the program was stopped (--timeout, or it waits for\n"
           "a key when the script has none left); 125 when pcrun itself fails (a bad option or value,\n"
           "an output it cannot write) or SIGINT/SIGTERM stopped a run that writes files (they are\n"
           "finished with the run up to then).\n";
}

bool Snapshot(const std::string& path) {
    Machine& m = M();
    Frame frame;
    RenderScreen(m.vga, m.bda, vga_timing::FrameAt(m.Now()), frame);
    PendingFile file(path);
    return file.ok() && WritePng(frame, file.writePath()) && file.Commit();
}

// A message about `file` with the name asked for, not the temporary one.
std::string InUserWords(std::string text, const PendingFile& file) {
    if (file.writePath() == file.path()) return text;
    for (size_t at; (at = text.find(file.writePath())) != std::string::npos;)
        text.replace(at, file.writePath().size(), file.path());
    return text;
}

// SIGINT and SIGTERM while pcrun writes files: the run stops at its next
// wait and the files are finished with what it made up to then.
volatile std::sig_atomic_t interruptedBy = 0;

extern "C" void OnInterrupt(int signal) { interruptedBy = signal; }

class InterruptWatch {
public:
    InterruptWatch() {
        interruptedBy = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &old_[i]);
    }
    // The signals' own dispositions again: a second one while the files are
    // finished ends pcrun at once.
    void Release() {
        if (released_) return;
        released_ = true;
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }
    ~InterruptWatch() { Release(); }

private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction old_[2] {};
    bool released_ = false;
};

}  // namespace

int Pcrun(const std::vector<std::string>& args, std::span<const Program> programs, const PcrunCapture& capture,
          const VideoEncoderSource& encoders) {
    auto say = [&](std::FILE* stream, const std::string& text, std::string* sink) {
        if (sink)
            sink->append(text);
        else
            std::fputs(text.c_str(), stream);
    };
    auto complain = [&](const std::string& message) { say(stderr, "pcrun: " + message + "\n", capture.stderrText); };

    Options o;
    try {
        o = Parse(args, programs, encoders);
    } catch (const Refused& refused) {
        complain(refused.what());
        return kPcrunError;
    } catch (const UntypableKey& untypable) {
        complain(untypable.what());
        return kPcrunError;
    }
    if (o.help || o.version) {
        say(stdout, o.help ? Usage(programs) : "pcrun " RELEASE_VERSION "\n", capture.stdoutText);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    if ((o.videoFile || !o.audioFile.empty()) && !o.program->tune.empty() && !HasFile(o.dir, o.program->tune))
        complain(std::string(o.program->name) + ": no tune " + std::string(o.program->tune) + " in " + o.dir +
                 ", so the capture is silent (--dir names the tune's directory)");

    const bool writesFiles = o.videoFile || !o.audioFile.empty() || !o.traceFile.empty() || !o.snapshots.empty();
    std::optional<InterruptWatch> interrupts;
    interruptedBy = 0;
    HeadlessHost::Options hostOptions{std::string(o.program->name), o.realClock,
                                      o.timeoutMs >= 0 ? o.timeoutMs * kMs : -1};
    if (writesFiles) {
        interrupts.emplace();
        hostOptions.interrupted = &interruptedBy;
    }
    HeadlessHost host(hostOptions);
    if (capture.stdoutText) host.CaptureStdout(capture.stdoutText);
    Machine machine(host);
    // Each file under a temporary name until it is whole.
    std::optional<PendingFile> pendingTrace, pendingAudio, pendingVideo;
    std::ofstream traceFile;
    if (!o.traceFile.empty()) {
        pendingTrace.emplace(o.traceFile);
        if (pendingTrace->ok()) traceFile.open(pendingTrace->writePath());
        if (!traceFile) {
            complain("cannot write " + o.traceFile);
            return kPcrunError;
        }
    }
    if (capture.traceLines || traceFile.is_open()) {
        machine.trace.SetSink([&](const std::string& line) {
            if (capture.traceLines) capture.traceLines->push_back(line);
            if (traceFile.is_open()) traceFile << line << '\n';
        });
    }
    std::unique_ptr<WavFile> wav;
    std::unique_ptr<HeadlessAudio> audio;
    // A video alone needs the device too, but not the samples kept.
    NoSamplesKept noWav;
    if (!o.audioFile.empty()) {
        pendingAudio.emplace(o.audioFile);
        wav = std::make_unique<WavFile>(pendingAudio->ok() ? pendingAudio->writePath() : o.audioFile);
        wav->ShowAs(o.audioFile);
        if (!pendingAudio->ok() || !wav->ok()) {
            complain("cannot write " + o.audioFile);
            return kPcrunError;
        }
    }
    if (wav || o.videoFile) {
        audio = std::make_unique<HeadlessAudio>(host, wav ? static_cast<SampleSink*>(wav.get()) : &noWav);
        host.SetAudio(audio.get());
    }
    std::unique_ptr<VideoCapture> video;
    if (o.videoFile) {
        std::FILE* progress = !capture.stderrText && isatty(STDERR_FILENO) ? stderr : nullptr;
        pendingVideo.emplace(*o.videoFile);
        if (!pendingVideo->ok()) {
            complain("--video: cannot write " + *o.videoFile);
            return kPcrunError;
        }
        video = std::make_unique<VideoCapture>(host, machine, audio.get(), progress, std::move(o.encoder));
        if (!video->Open(pendingVideo->writePath(), *VideoFormatForPath(*o.videoFile))) {
            complain("--video: " + InUserWords(video->error(), *pendingVideo));
            return kPcrunError;
        }
    }
    machine.files.SetDirectory(o.dir);
    machine.files.SetDiskFree(o.diskFree);
    if (o.freeMemory >= 0) machine.memory.SetFreeBytes(static_cast<uint32_t>(o.freeMemory));

    for (const Timed& key : o.keys) ScheduleKey(host, key.ms, key.value);
    for (const Timed& text : o.typed) ScheduleText(host, text.ms, text.value);
    bool outputsWritten = true;
    auto snapshot = [&](const std::string& path) {
        if (Snapshot(path)) return;
        complain("cannot write " + path);
        outputsWritten = false;
    };
    for (const Timed& shot : o.snapshots)
        if (shot.ms >= 0) host.At(shot.ms * kMs, [&snapshot, file = shot.value] { snapshot(file); });

    int code = RunProgram(machine, *o.program);
    const int interrupted = interruptedBy;
    if (interrupts) interrupts->Release();
    for (const Timed& shot : o.snapshots) {
        if (shot.ms < 0)
            snapshot(shot.value);
        else if (shot.ms * kMs > host.NowNs())
            complain("no snapshot " + shot.value + ": " + std::string(o.program->name) + " ended at " +
                     std::to_string(host.NowNs() / kMs) + " ms");
    }
    // Each finished file goes in place; one that failed is removed.
    auto settle = [&](std::optional<PendingFile>& file, bool written, const std::string& message) {
        if (!file) return;
        if (written && file->Commit()) return;
        file->Discard();
        complain(message);
        outputsWritten = false;
    };
    if (video) {
        bool written = video->Finish();
        settle(pendingVideo, written, "--video: " + (written ? "cannot write " + *o.videoFile : InUserWords(video->error(), *pendingVideo)));
    }
    if (wav) settle(pendingAudio, wav->Finish(audio->rate() ? audio->rate() : kDefaultAudioRate), "cannot write " + o.audioFile);
    if (traceFile.is_open()) {
        traceFile.close();
        settle(pendingTrace, !traceFile.fail(), "cannot write " + o.traceFile);
    }
    if (interrupted) {
        complain(std::string(o.program->name) + " interrupted by " + (interrupted == SIGINT ? "SIGINT" : "SIGTERM") +
                 " at " + std::to_string(host.NowNs() / kMs) + " ms" +
                 (outputsWritten ? "; the outputs hold the run up to then" : ""));
        return kPcrunError;
    }
    if (!outputsWritten) {
        complain(std::string(o.program->name) + " ended with exit code " + std::to_string(code) +
                 ", but not every output was written");
        return kPcrunError;
    }
    return code;
}

}  // namespace pc
