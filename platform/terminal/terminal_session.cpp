/*
 * Puts a tty into raw mode for one session and gives it back through GiveBack, which the
 * destructor, an atexit hook and the fatal-signal handler share. The state lives in file globals,
 * since a signal handler gets no object, so two sessions must not overlap. An end signal only sets
 * a flag and puts a byte into a pipe; the program learns of it through EndSignalFd or EndRequested
 * and winds down by itself.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe use.
int ttyFd = -1;
int goodbyeFd = -1;
termios savedTty{};
volatile sig_atomic_t ttySaved = 0;
char goodbye[256];
volatile sig_atomic_t goodbyeLength = 0;
volatile sig_atomic_t endRequested = 0;
int endPipe[2] = {-1, -1};

constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Indexed by signal number, which on Linux goes up to 64.
struct sigaction previous[65];

// Makes only async-signal-safe calls, and clears each flag once its part is done, so a second call
// from another way out does nothing.
void GiveBack() {
    if (goodbyeLength > 0 && goodbyeFd >= 0) {
        [[maybe_unused]] ssize_t put = ::write(goodbyeFd, goodbye, static_cast<size_t>(goodbyeLength));
        goodbyeLength = 0;
    }
    if (ttySaved) {
        ::tcsetattr(ttyFd, TCSANOW, &savedTty);
        ttySaved = 0;
    }
}

void OnEndSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    endRequested = 1;
    [[maybe_unused]] ssize_t put = ::write(endPipe[1], "e", 1);
    errno = saved;
}

// The terminal first, then whatever would have happened without us.
void OnFatalSignal(int signal) {
    GiveBack();
    ::sigaction(signal, &previous[signal], nullptr);
    ::raise(signal);
}

void Catch(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous[signal]);
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd) {
    goodbyeFd = outFd;
    endRequested = 0;
    // Made once and kept for later sessions; non-blocking, so that a full pipe cannot stall the
    // handler.
    if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) endPipe[0] = endPipe[1] = -1;
    for (int signal : kEndSignals) {
        struct sigaction current {};
        // An end that was ignored from the start (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        Catch(signal, OnEndSignal);
    }
    for (int signal : kFatalSignals) Catch(signal, OnFatalSignal);
    static bool exitHook = false;
    if (!exitHook) exitHook = std::atexit(GiveBack) == 0;

    if (::isatty(inFd) && ::tcgetattr(inFd, &savedTty) == 0) {
        ttyFd = inFd;
        termios raw = savedTty;
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // Set before the switch, so that a fatal signal right after it still finds settings to put
        // back.
        ttySaved = 1;
        ::tcsetattr(inFd, TCSANOW, &raw);
    }
}

TerminalSession::~TerminalSession() {
    Restore();
    for (int signal : kFatalSignals) ::sigaction(signal, &previous[signal], nullptr);
}

void TerminalSession::SetGoodbye(const std::string& bytes) {
    // Zero while the bytes change, so that a signal in between writes no half-copied text.
    goodbyeLength = 0;
    const size_t length = std::min(bytes.size(), sizeof goodbye);
    std::memcpy(goodbye, bytes.data(), length);
    goodbyeLength = static_cast<sig_atomic_t>(length);
}

void TerminalSession::Restore() { GiveBack(); }

int TerminalSession::EndSignalFd() { return endPipe[0]; }

bool TerminalSession::EndRequested() { return endRequested != 0; }

}  // namespace pc
