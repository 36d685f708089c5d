#include "pcrun.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "headless_audio.h"
#include "headless_host.h"
#include "keyboard_handler.h"
#include "keyboard_keys.h"
#include "machine.h"
#include "screen_render.h"
#include "vga_timing.h"
#include "wav_file.h"

namespace pc {

namespace {

constexpr int64_t kMs = 1'000'000;
// The rate written into an audio capture that the program never opened.
constexpr int kDefaultAudioRate = 10000;

struct Options {
    std::string program;
    std::string dir = ".";
    std::vector<std::pair<int64_t, std::string>> keys;
    std::vector<std::pair<int64_t, std::string>> typed;
    std::vector<std::pair<int64_t, std::string>> snapshots;   // time -1: at exit
    std::string traceFile;
    std::string audioFile;
    int64_t freeMemory = -1;
    int64_t diskFree = -1;
    bool realClock = false;
    int64_t timeoutMs = -1;
};

int64_t ParseNumber(const std::string& text, const std::string& what) {
    size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value < 0) throw std::runtime_error("bad " + what + ": " + text);
    return value;
}

std::pair<int64_t, std::string> ParseTimed(const std::string& value, const std::string& option) {
    size_t colon = value.find(':');
    if (colon == std::string::npos) throw std::runtime_error(option + " needs MS:VALUE, got " + value);
    std::string when = value.substr(0, colon);
    int64_t ms = (option == "--snapshot" && when == "exit") ? -1 : ParseNumber(when, option + " time");
    return {ms, value.substr(colon + 1)};
}

Options Parse(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::runtime_error(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--dir") o.dir = value();
        else if (arg == "--key") o.keys.push_back(ParseTimed(value(), arg));
        else if (arg == "--type") o.typed.push_back(ParseTimed(value(), arg));
        else if (arg == "--snapshot") o.snapshots.push_back(ParseTimed(value(), arg));
        else if (arg == "--trace") o.traceFile = value();
        else if (arg == "--audio") o.audioFile = value();
        else if (arg == "--free-memory") o.freeMemory = ParseNumber(value(), arg);
        else if (arg == "--disk-free") o.diskFree = ParseNumber(value(), arg);
        else if (arg == "--timeout") o.timeoutMs = ParseNumber(value(), arg);
        else if (arg == "--clock") {
            const std::string& kind = value();
            if (kind != "real" && kind != "virtual") throw std::runtime_error("--clock is real or virtual");
            o.realClock = kind == "real";
        } else if (!arg.empty() && arg[0] == '-') throw std::runtime_error("unknown option " + arg);
        else if (o.program.empty()) o.program = arg;
        else throw std::runtime_error("one program only, got " + arg);
    }
    if (o.program.empty()) throw std::runtime_error("no program named");
    return o;
}

std::vector<uint8_t> ScanCodesFor(const std::string& key) {
    auto codes = ScanCodesForKeyName(key);
    if (!codes) throw std::runtime_error("unknown key " + key);
    return *codes;
}

void Type(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) M().ReceiveScanCode(code);
}

void Snapshot(const std::string& path) {
    Machine& m = M();
    Frame frame;
    RenderScreen(m.vga, m.bda, vga_timing::FrameAt(m.Now()), frame);
    if (!WritePng(frame, path)) std::fprintf(stderr, "pcrun: cannot write %s\n", path.c_str());
}

}  // namespace

std::string PcrunUsage() {
    return "usage: pcrun PROGRAM [--dir DIR] [--key MS:KEY]... [--type MS:TEXT]... [--trace FILE]\n"
           "             [--snapshot MS:FILE.png|exit:FILE.png]... [--free-memory BYTES] [--disk-free BYTES]\n"
           "             [--audio FILE.wav] [--clock real|virtual] [--timeout MS]\n";
}

int Pcrun(const std::vector<std::string>& args, std::span<const Program> programs, const PcrunCapture& capture) {
    Options o;
    const Program* program = nullptr;
    try {
        o = Parse(args);
        for (const Program& p : programs)
            if (p.name == o.program) program = &p;
        if (!program) throw std::runtime_error("no program called " + o.program);
        for (auto& key : o.keys) {
            if (key.second.rfind("raw:", 0) != 0) ScanCodesFor(key.second);
        }
        for (auto& text : o.typed)
            for (unsigned char c : text.second)
                if (!ScanCodesForChar(c)) throw std::runtime_error(std::string("cannot type ") + static_cast<char>(c));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pcrun: %s\n%s", error.what(), PcrunUsage().c_str());
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);

    HeadlessHost host({std::string(program->name), o.realClock, o.timeoutMs >= 0 ? o.timeoutMs * kMs : -1});
    if (capture.stdoutText) host.CaptureStdout(capture.stdoutText);
    Machine machine(host);
    std::ofstream traceFile;
    if (!o.traceFile.empty()) {
        traceFile.open(o.traceFile);
        if (!traceFile) {
            std::fprintf(stderr, "pcrun: cannot write %s\n", o.traceFile.c_str());
            return 2;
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
    if (!o.audioFile.empty()) {
        wav = std::make_unique<WavFile>(o.audioFile);
        if (!wav->ok()) {
            std::fprintf(stderr, "pcrun: cannot write %s\n", o.audioFile.c_str());
            return 2;
        }
        audio = std::make_unique<HeadlessAudio>(host, wav.get());
        host.SetAudio(audio.get());
    }
    machine.files.SetDirectory(o.dir);
    machine.files.SetDiskFree(o.diskFree);
    if (o.freeMemory >= 0) machine.memory.SetFreeBytes(static_cast<uint32_t>(o.freeMemory));

    for (auto& [ms, key] : o.keys) {
        if (key.rfind("raw:", 0) == 0) {
            uint16_t word = static_cast<uint16_t>(std::stoul(key.substr(4), nullptr, 16));
            host.At(ms * kMs, [word] { KeyBufferPush(M().bda, word); });
        } else {
            host.At(ms * kMs, [codes = ScanCodesFor(key)] { Type(codes); });
        }
    }
    for (auto& [ms, text] : o.typed) {
        for (size_t i = 0; i < text.size(); ++i)
            host.At((ms + static_cast<int64_t>(i)) * kMs,
                    [codes = *ScanCodesForChar(static_cast<unsigned char>(text[i]))] { Type(codes); });
    }
    for (auto& [ms, path] : o.snapshots)
        if (ms >= 0) host.At(ms * kMs, [file = path] { Snapshot(file); });

    int code = RunProgram(machine, *program);
    for (auto& [ms, path] : o.snapshots) {
        if (ms < 0)
            Snapshot(path);
        else if (ms * kMs > host.NowNs())
            std::fprintf(stderr, "pcrun: no snapshot %s: %s ended at %lld ms\n", path.c_str(), o.program.c_str(),
                         static_cast<long long>(host.NowNs() / kMs));
    }
    if (audio && !wav->Finish(audio->rate() ? audio->rate() : kDefaultAudioRate))
        std::fprintf(stderr, "pcrun: cannot write %s\n", o.audioFile.c_str());
    return code;
}

}  // namespace pc
