/*
 * Runs a program in a terminal, either the one it was started from or a door caller's over
 * standard input and output. RunInTerminal parses the command line, fills the host's options from
 * it and, for a door, from the drop file, then runs the machine on a TerminalHost inside a
 * TerminalSession. Charset and palette stay unset in Choices when not given, since their defaults
 * depend on the mode. The session has its goodbye before the host's first output, and is restored
 * before the console's text is written out.
 */
#include "terminal_main.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "drop_file.h"
#include "machine.h"
#include "terminal_host.h"
#include "terminal_session.h"

namespace pc {

namespace {

// As the window's refused options: no program of the release ends with it.
constexpr int kUsageExitCode = 125;
constexpr int kNoAnsiExitCode = 1;
// The 64-bit type carries into the products: a minute is 60,000,000,000 ns, too much for a 32-bit
// int.
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kMinute = 60'000 * kMs;

struct Choices {
    bool help = false;
    bool door = false;
    std::string dropFile;
    // Unset means the directory RunInTerminal was given; set but empty ("--dir=") means none is
    // set on the machine at all.
    std::optional<std::string> directory;
    std::optional<TerminalStyle::Charset> charset;
    std::optional<bool> osc4;
    TerminalHost::Options::Sixel sixel = TerminalHost::Options::Sixel::Ask;
    int64_t escapeMs = 100;
};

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

// Stops at the first error, with its text in `error`, which must be empty on entry because text in
// it refuses the line. When an option is repeated, the last one wins.
std::optional<Choices> Parse(int argc, char** argv, std::string& error) {
    Choices choices;
    for (int at = 1; at < argc; ++at) {
        const std::string_view arg = argv[at];
        std::string value;
        bool missing = false;
        if (arg == "--terminal") continue;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad option after --help is still refused.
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
            int ms = 0;
            // from_chars stops at the first character that is no digit, so the end is compared
            // too: "50ms" reads 50 but is refused. An empty value fails as well.
            auto [end, bad] = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (bad != std::errc{} || end != value.data() + value.size() || ms < 1 || ms > 10'000)
                error = "--esc-delay takes 1 to 10000 (milliseconds), not " + value;
            choices.escapeMs = ms;
        } else {
            error = "unknown option " + std::string(arg) + " (with --terminal or --door: --dir, --charset, --palette, --sixel, --esc-delay, --help)";
        }
        // Placed after the branches to replace the range error that --esc-delay sets for an empty
        // value.
        if (missing) error = std::string(arg) + " needs a value";
        if (!error.empty()) return std::nullopt;
    }
    // Catches "--door=" and an empty argument, which TakeValue does not report as missing.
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
           "bulletin board over standard input and output, with the caller's DOOR32.SYS or DOOR.SYS.\n"
           "\n"
           "  --dir DIR             the program's current directory\n"
           "  --charset cp437|utf8  characters as code page 437 bytes or UTF-8\n"
           "                        (default: the locale's; cp437 for a door)\n"
           "  --palette osc4|none   the palette's fades as OSC 4 colour changes, or none\n"
           "                        (default: osc4 where TERM names an xterm-like terminal; none for a door)\n"
           "  --sixel auto|on|off   the 320x200 picture as sixel: where the terminal lists it (auto),\n"
           "                        always, or never (a blank screen that keeps its timing)\n"
           "  --esc-delay MS        how long a lone Escape waits for the rest of a key (1-10000, default 100)\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl+\\ is the PC's Ctrl-Break. Exit status: the program's own; 255 when the terminal goes away;\n"
           "1 for a caller without ANSI; 125 for a bad option or drop file.\n";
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
bool StderrIsApart() {
    struct stat err {}, out {};
    // When either cannot be examined the answer is no, so that nothing is printed into a caller's
    // connection.
    if (::fstat(STDERR_FILENO, &err) != 0 || ::fstat(STDOUT_FILENO, &out) != 0) return false;
    // A file is identified by device and inode together; both equal means the two descriptors
    // share it.
    return err.st_dev != out.st_dev || err.st_ino != out.st_ino;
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
    options.sixel = choices->sixel;
    std::string prefix, suffix;
    if (choices->door) {
        const std::optional<DoorCall> call = ReadDropFile(choices->dropFile, error);
        if (!call) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return kUsageExitCode;
        }
        // The log line would otherwise appear on the caller's screen.
        if (StderrIsApart())
            std::fprintf(stderr, "%s: door for %s (%s, %lld minutes left)\n", name.c_str(),
                         call->callerName.empty() ? "a caller" : call->callerName.c_str(),
                         call->ansi ? "ANSI" : "ASCII", static_cast<long long>(call->minutesLeft));
        if (!call->ansi) {
            // This path returns before the general SIGPIPE setting below, and its write can meet a
            // closed connection too.
            std::signal(SIGPIPE, SIG_IGN);
            const std::string refusal = "\r\nThis door needs a terminal with ANSI colour.\r\n";
            [[maybe_unused]] ssize_t put = ::write(STDOUT_FILENO, refusal.data(), refusal.size());
            return kNoAnsiExitCode;
        }
        // A caller's terminal is a code page 437 one, as bulletin boards have it.
        options.style.flavour = TerminalStyle::Flavour::AnsiBbs;
        options.style.charset = choices->charset.value_or(TerminalStyle::Charset::Cp437);
        options.style.paletteOsc4 = choices->osc4.value_or(false);
        // Zero or fewer minutes leave the default of no limit. The host compares this with its own
        // clock, which Begin restarts, so the time counts from the end of Begin.
        if (call->minutesLeft > 0) options.endAtNs = call->minutesLeft * kMinute;
        // Goes to the last of the 25 rows and starts a new line, so what follows begins below the
        // program's screen.
        suffix = "\x1b[25;1H\r\n";
    } else {
        options.style.flavour = TerminalStyle::Flavour::Xterm;
        // The argument of value_or is evaluated even when --charset was given, so the locale is
        // set either way.
        options.style.charset = choices->charset.value_or(LocaleIsUtf8() ? TerminalStyle::Charset::Utf8
                                                                         : TerminalStyle::Charset::Cp437);
        options.style.paletteOsc4 = choices->osc4.value_or(TermTakesOsc4());
        // The terminal's own screen comes back afterwards, as it was.
        prefix = "\x1b[?1049h";
        suffix = "\x1b[?1049l";
    }

    // A closed connection is a failed write, not a death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int code = 0;
    std::string console;
    {
        // Declared before the host, and so destroyed after it: the host keeps a pointer to the
        // session and updates its goodbye.
        TerminalSession session(options.inFd, options.outFd);
        options.session = &session;
        options.goodbyeSuffix = suffix;
        TerminalHost host(options);
        // Set before Begin sends anything, so that an end during its wait for answers already has
        // the bytes to give the terminal back.
        session.SetGoodbye(host.Goodbye() + suffix);
        host.Begin(prefix);
        {
            Machine machine(host);
            const std::string dosDirectory = choices->directory.value_or(directory);
            if (!dosDirectory.empty()) machine.files.SetDirectory(dosDirectory);
            code = RunProgram(machine, program);
            // Changes since the last painted frame would otherwise be lost, as the host paints
            // only while the program waits. After a hang-up there is nobody to send them to.
            if (!host.HungUp()) host.PaintNow();
        }
        // Copied out because the host ends with this block, while the text is written after it.
        console = host.Console();
        // Comes before the console's text is written, which would otherwise go to the alternate
        // screen and vanish with it.
        session.Restore();
    }
    // What the console wrote stays in the terminal after the run, as with the
    // window; a caller of a door has seen it on the screen.
    if (!choices->door && !console.empty()) {
        [[maybe_unused]] ssize_t put = ::write(STDOUT_FILENO, console.data(), console.size());
    }
    return code;
}

}  // namespace pc
