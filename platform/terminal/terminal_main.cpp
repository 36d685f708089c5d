#include "terminal_main.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drop_file.h"
#include "keyboard_handler.h"
#include "machine.h"
#include "telnet_codec.h"
#include "terminal_host.h"
#include "terminal_session.h"

namespace pc {

namespace {

// As the window's refused options: no program of the release ends with it.
constexpr int kUsageExitCode = 125;
// The door turned the caller away before the program ran: a terminal
// without ANSI, or no time left for the call.
constexpr int kRefusedExitCode = 1;
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1'000 * kMs;
constexpr int64_t kMostIdleSeconds = 86'400;
constexpr int64_t kMinute = 60'000 * kMs;

struct Choices {
    bool help = false;
    bool door = false;
    std::string dropFile;
    std::optional<std::string> directory;
    std::optional<TerminalStyle::Charset> charset;
    std::optional<bool> osc4;
    std::optional<TerminalHost::Options::Sixel> sixel;
    int64_t escapeMs = 100;
    bool telnet = false;
    int64_t idleSeconds = 60;
};

// A whole number from `low` to `high`, all of `text`.
std::optional<int64_t> Whole(const std::string& text, int64_t low, int64_t high) {
    int64_t value = 0;
    auto [end, bad] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || bad != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// "--opt VALUE" or "--opt=VALUE"; false when `arg` is not `name`.
bool TakeValue(std::string_view name, int argc, char** argv, int& at, std::string& value, bool& missing) {
    const std::string_view arg = argv[at];
    if (arg == name) {
        // A missing value still counts as a match, so that Parse says what is missing instead of
        // calling the option unknown.
        if (at + 1 >= argc) {
            missing = true;
            return true;
        }
        // Moves the caller's index on, so its loop steps over the value. The next argument is
        // taken whatever it looks like: "--dir --help" names a directory "--help".
        value = argv[++at];
        return true;
    }
    // The size test comes first, so that the character after the name exists; requiring '=' there
    // keeps "--directory=x" from passing as "--dir".
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

std::optional<Choices> Parse(int argc, char** argv, std::string& error) {
    Choices choices;
    for (int at = 1; at < argc; ++at) {
        const std::string_view arg = argv[at];
        std::string value;
        bool missing = false;
        if (arg == "--terminal") continue;
        if (arg == "--telnet") {
            choices.telnet = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            choices.help = true;
            continue;
        }
        if (TakeValue("--door", argc, argv, at, value, missing)) {
            choices.door = true;
            choices.dropFile = value;
        } else if (TakeValue("--dir", argc, argv, at, value, missing)) {
            choices.directory = value;
        } else if (TakeValue("--charset", argc, argv, at, value, missing)) {
            if (value == "cp437") choices.charset = TerminalStyle::Charset::Cp437;
            else if (value == "utf8") choices.charset = TerminalStyle::Charset::Utf8;
            else if (!missing) error = "--charset takes cp437 or utf8, not " + value;
        } else if (TakeValue("--palette", argc, argv, at, value, missing)) {
            if (value == "osc4") choices.osc4 = true;
            else if (value == "none") choices.osc4 = false;
            else if (!missing) error = "--palette takes osc4 or none, not " + value;
        } else if (TakeValue("--sixel", argc, argv, at, value, missing)) {
            using Sixel = TerminalHost::Options::Sixel;
            if (value == "auto") choices.sixel = Sixel::Ask;
            else if (value == "on") choices.sixel = Sixel::On;
            else if (value == "off") choices.sixel = Sixel::Off;
            else if (!missing) error = "--sixel takes auto, on or off, not " + value;
        } else if (TakeValue("--esc-delay", argc, argv, at, value, missing)) {
            const std::optional<int64_t> ms = Whole(value, 1, 10'000);
            if (!ms && !missing) error = "--esc-delay takes 1 to 10000 (milliseconds), not " + value;
            choices.escapeMs = ms.value_or(0);
        } else if (TakeValue("--idle-limit", argc, argv, at, value, missing)) {
            const std::optional<int64_t> seconds = Whole(value, 0, kMostIdleSeconds);
            if (!seconds && !missing) error = "--idle-limit takes 0 (never) to 86400 (seconds), not " + value;
            choices.idleSeconds = seconds.value_or(0);
        } else {
            error = "unknown option " + std::string(arg) +
                    " (with --terminal or --door: --dir, --charset, --palette, --sixel, --esc-delay, --telnet, "
                    "--idle-limit, --help)";
        }
        if (missing) error = std::string(arg) + " needs a value";
        if (!error.empty()) return std::nullopt;
    }
    if (choices.door && choices.dropFile.empty()) {
        error = "--door needs the drop file";
        return std::nullopt;
    }
    return choices;
}

std::string Usage(const std::string& name) {
    return "usage: " + name + " --terminal [OPTION]...\n"
           "       " + name + " --door DROPFILE [OPTION]...\n"
           "Runs " + name + " in the terminal it was started from (80x25 or larger), or as a door of a\n"
           "bulletin board with the caller's DOOR32.SYS or DOOR.SYS: over the telnet socket that a\n"
           "DOOR32.SYS of comm type 2 names on its line 2, else over standard input and output.\n"
           "\n"
           "  --dir DIR             the program's current directory\n"
           "  --charset cp437|utf8  characters as code page 437 bytes or UTF-8\n"
           "                        (default: the locale's; cp437 for a door)\n"
           "  --palette osc4|none   the palette's fades as OSC 4 colour changes, or none\n"
           "                        (default: osc4 where TERM names an xterm-like terminal; none for a door)\n"
           "  --sixel auto|on|off   the 320x200 picture as sixel: where the terminal lists it (auto),\n"
           "                        always, or never (a blank screen that keeps its timing)\n"
           "  --esc-delay MS        how long a lone Escape waits for the rest of a key (1-10000, default 100)\n"
           "  --telnet              standard input and output carry telnet (a board that passes the\n"
           "                        caller's telnet connection through as it is)\n"
           "  --idle-limit SECONDS  hang up on a caller who reads nothing for this long (0: never; 60)\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl+\\ is the PC's Ctrl-Break. Exit status: the program's own; 255 when the terminal goes away\n"
           "or the time is up; 1 for a caller without ANSI or without time left; 125 for a bad option or\n"
           "drop file.\n";
}

bool LocaleIsUtf8() {
    // A program starts in the "C" locale; without this call the codeset would not be the one of
    // the user's environment.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Terminals known to take palette changes by OSC 4.
bool TermTakesOsc4() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const std::string_view name(term);
    for (std::string_view known : {"xterm", "tmux", "rxvt", "foot", "alacritty", "kitty", "wezterm", "contour"})
        if (name.starts_with(known)) return true;
    // Lets in names outside the list, such as "screen-256color".
    return name.find("256color") != std::string_view::npos;
}

// Whether stderr is a file of its own, and not the caller's connection.
bool StderrIsApart(int connectionFd) {
    struct stat err {}, out {};
    if (::fstat(STDERR_FILENO, &err) != 0 || ::fstat(connectionFd, &out) != 0) return false;
    return err.st_dev != out.st_dev || err.st_ino != out.st_ino;
}

bool IsOpenSocket(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// One line to a caller the door turns away, before any screen.
void TellCaller(int fd, LineCodec* codec, const std::string& line) {
    const std::string bytes = codec != nullptr ? codec->Encode("\r\n" + line + "\r\n") : "\r\n" + line + "\r\n";
    [[maybe_unused]] ssize_t put = ::write(fd, bytes.data(), bytes.size());
}

// The ended program's screen stays, as at the DOS prompt, until the user
// presses a key (keys typed before do not count) or the terminal goes away.
void HoldLastScreen(TerminalHost& host, Machine& machine) {
    KeyBufferClear(machine.bda);
    host.PaintNow();
    try {
        host.WaitUntil(kForever, [&] { return !KeyBufferEmpty(machine.bda); });
    } catch (const ProgramExit&) {
        // The terminal went away or an end was asked for: nothing to hold.
    }
}

}  // namespace

// Looks at the first argument only: "--dir X --terminal" does not count.
bool WantsTerminal(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    return first == "--terminal" || first == "--door" || first.starts_with("--door=");
}

int RunInTerminal(const Program& program, int argc, char** argv, const std::string& directory) {
    const std::string name(program.name);
    std::string error;
    const std::optional<Choices> choices = Parse(argc, argv, error);
    if (!choices) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageExitCode;
    }
    if (choices->help) {
        std::fputs(Usage(name).c_str(), stdout);
        return 0;
    }
    TerminalHost::Options options;
    options.escapeTimeoutNs = choices->escapeMs * kMs;
    options.idleLimitNs = choices->idleSeconds * kSecond;
    // A program without a picture has nothing to ask the terminal about.
    options.sixel = choices->sixel.value_or(program.hasPicture ? TerminalHost::Options::Sixel::Ask
                                                               : TerminalHost::Options::Sixel::Off);
    std::unique_ptr<TelnetCodec> telnet;
    if (choices->telnet) telnet = std::make_unique<TelnetCodec>();
    std::string prefix, suffix;
    // A closed connection is a failed write, not a death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    if (choices->door) {
        const std::optional<DoorCall> call = ReadDropFile(choices->dropFile, error);
        if (!call) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return kUsageExitCode;
        }
        if (call->telnetSocket) {
            // The board's socket, inherited by its descriptor; standard input
            // and output are left as they are.
            if (!IsOpenSocket(call->handle)) {
                std::fprintf(stderr, "%s: %s: line 2 names descriptor %d, which is not an open socket\n", name.c_str(),
                             choices->dropFile.c_str(), call->handle);
                return kUsageExitCode;
            }
            options.inFd = options.outFd = call->handle;
            if (!telnet) telnet = std::make_unique<TelnetCodec>();
        }
        if (StderrIsApart(options.outFd))
            std::fprintf(stderr, "%s: door for %s (%s, %s, %lld minutes left)\n", name.c_str(),
                         call->callerName.empty() ? "a caller" : call->callerName.c_str(),
                         call->ansi ? "ANSI" : "ASCII", telnet ? "telnet" : "plain line",
                         static_cast<long long>(call->minutesLeft));
        if (!call->ansi) {
            TellCaller(options.outFd, telnet.get(), "This door needs a terminal with ANSI colour.");
            return kRefusedExitCode;
        }
        if (call->minutesLeft <= 0) {
            TellCaller(options.outFd, telnet.get(), "You have no time left for this door.");
            return kRefusedExitCode;
        }
        // A caller's terminal is a code page 437 one, as bulletin boards have it.
        options.style.flavour = TerminalStyle::Flavour::AnsiBbs;
        options.style.charset = choices->charset.value_or(TerminalStyle::Charset::Cp437);
        options.style.paletteOsc4 = choices->osc4.value_or(false);
        options.endAtNs = call->minutesLeft * kMinute;
        suffix = "\x1b[25;1H\r\n";
    } else {
        options.style.flavour = TerminalStyle::Flavour::Xterm;
        options.style.charset = choices->charset.value_or(LocaleIsUtf8() ? TerminalStyle::Charset::Utf8
                                                                         : TerminalStyle::Charset::Cp437);
        options.style.paletteOsc4 = choices->osc4.value_or(TermTakesOsc4());
        // The terminal's own screen comes back afterwards, as it was.
        prefix = "\x1b[?1049h";
        suffix = "\x1b[?1049l";
    }
    options.codec = telnet.get();

    int code = 0;
    std::string console;
    std::vector<std::filesystem::path> written;
    {
        TerminalSession session(options.inFd, options.outFd);
        options.session = &session;
        options.goodbyeSuffix = suffix;
        TerminalHost host(options);
        session.SetGoodbye(host.Goodbye() + suffix);
        host.Begin(prefix);
        {
            Machine machine(host);
            const std::string dosDirectory = choices->directory.value_or(directory);
            if (!dosDirectory.empty()) machine.files.SetDirectory(dosDirectory);
            // The caller of a door never saw a DOS prompt.
            code = RunProgram(machine, program, choices->door ? DosPrompt::Left : DosPrompt::Shown);
            // A user at a terminal sees the last screen as the window shows it;
            // a caller has the board's screens to go on to.
            if (!host.HungUp()) {
                if (!choices->door && ::isatty(options.inFd)) HoldLastScreen(host, machine);
                else host.PaintNow();
            }
            written = machine.files.WrittenFiles();
        }
        console = host.Console();
        session.Restore();
    }
    // What the console wrote stays in the terminal after the run, as with the
    // window; a caller of a door has seen it on the screen.
    if (!choices->door && !console.empty()) {
        // On a line of its own, for the shell's prompt that comes next.
        if (console.back() != '\n') console += '\n';
        [[maybe_unused]] ssize_t put = ::write(STDOUT_FILENO, console.data(), console.size());
    }
    // Where the program's files went, as the window tells it; for a door,
    // into the board's log when that is apart from the caller's line.
    if (!choices->door || StderrIsApart(options.outFd)) {
        for (const std::filesystem::path& file : written) {
            std::error_code failed;
            const std::filesystem::path shown = std::filesystem::absolute(file, failed).lexically_normal();
            std::fprintf(stderr, "%s: wrote %s\n", name.c_str(), shown.c_str());
        }
    }
    return code;
}

}  // namespace pc
