#include "terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "nonblocking_writer.h"

namespace pc {

namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe use.
int ttyFd = -1;
termios savedTty{};
termios rawTty{};
volatile sig_atomic_t ttySaved = 0;    // savedTty holds the settings to give back
volatile sig_atomic_t ttyRaw = 0;      // the tty is in raw mode now
int goodbyeFd = -1;
volatile sig_atomic_t goodbyeSocket = 0;
volatile sig_atomic_t screenTaken = 0;   // the terminal shows our screen: a goodbye is due
char goodbye[512];
volatile sig_atomic_t goodbyeLength = 0;
volatile sig_atomic_t endRequested = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continues = 0;   // SIGCONTs so far
int wakePipe[2] = {-1, -1};

// The signals whose default is to end the process, and which come from
// outside: the run ends at the next wait, as a hang-up does.
constexpr int kEndSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                               SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,   SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
                               SIGSTKFLT,
#endif
};
// The faults: the terminal is given back, then the process ends as it would have.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction previous[_NSIG];

void Wake() {
    if (wakePipe[1] >= 0) [[maybe_unused]] ssize_t put = ::write(wakePipe[1], "w", 1);
}

void WriteGoodbye() {
    if (!screenTaken) return;
    screenTaken = 0;
    if (goodbyeLength > 0 && goodbyeFd >= 0)
        WriteWithoutWaiting(goodbyeFd, goodbyeSocket != 0, goodbye, static_cast<size_t>(goodbyeLength));
}

void CookTty() {
    if (ttySaved && ttyRaw) {
        ::tcsetattr(ttyFd, TCSANOW, &savedTty);
        ttyRaw = 0;
    }
}

void GiveBack() {
    WriteGoodbye();
    CookTty();
}

void OnEndSignal(int) {
    const int saved = errno;
    endRequested = 1;
    Wake();
    errno = saved;
}

void OnResize(int) {
    const int saved = errno;
    resized = 1;
    Wake();
    errno = saved;
}

void OnContinue(int);

// The terminal back to the shell before the stop, as it was.
void OnStop(int) {
    const int saved = errno;
    GiveBack();
    struct sigaction ours {}, stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    const sig_atomic_t before = continues;
    ::raise(SIGTSTP);
    // Continued, and SIGCONT has taken the terminal again; or never stopped
    // (a process group without a shell to continue it ignores the stop):
    // taken again here.
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (continues == before) OnContinue(SIGCONT);
    errno = saved;
}

// Taken again after a stop, or after SIGSTOP: the settings the shell left are
// the ones to give back at the end; raw mode again, and a whole repaint.
void OnContinue(int) {
    const int saved = errno;
    continues = continues + 1;
    if (ttySaved) {
        termios now {};
        if (!ttyRaw && ::tcgetattr(ttyFd, &now) == 0) savedTty = now;
        ::tcsetattr(ttyFd, TCSANOW, &rawTty);
        ttyRaw = 1;
    }
    screenTaken = 1;
    resumed = 1;
    Wake();
    errno = saved;
}

void OnFaultSignal(int signal) {
    GiveBack();
    ::sigaction(signal, &previous[signal], nullptr);
    ::raise(signal);
}

void Catch(int signal, void (*handler)(int), bool keepIgnored) {
    struct sigaction current {};
    // A signal that was ignored from the start (nohup, a board's SIGPIPE) stays ignored.
    if (keepIgnored && ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous[signal]);
}

template <typename Each>
void ForEachEndSignal(Each each) {
    for (int signal : kEndSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd) : writer_(std::make_unique<NonBlockingWriter>(outFd)) {
    goodbyeFd = writer_->fd();
    goodbyeSocket = writer_->socket() ? 1 : 0;
    goodbyeLength = 0;
    endRequested = 0;
    resumed = 0;
    resized = 0;
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    DrainWake();

    if (::isatty(inFd) && ::tcgetattr(inFd, &savedTty) == 0) {
        ttyFd = inFd;
        rawTty = savedTty;
        rawTty.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        rawTty.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        rawTty.c_cflag |= CS8;
        rawTty.c_cc[VMIN] = 1;
        rawTty.c_cc[VTIME] = 0;
        ttySaved = 1;
        if (::tcsetattr(inFd, TCSANOW, &rawTty) == 0) ttyRaw = 1;
    }
    screenTaken = 1;

    ForEachEndSignal([](int signal) { Catch(signal, OnEndSignal, true); });
    for (int signal : kFaultSignals) Catch(signal, OnFaultSignal, false);
    Catch(SIGTSTP, OnStop, true);
    Catch(SIGCONT, OnContinue, false);
    Catch(SIGWINCH, OnResize, false);
    static bool exitHook = false;
    if (!exitHook) exitHook = std::atexit(GiveBack) == 0;
}

TerminalSession::~TerminalSession() {
    Restore();
    auto back = [](int signal) { ::sigaction(signal, &previous[signal], nullptr); };
    // Only what was caught goes back; an ignored one was never changed.
    for (int signal : kFaultSignals) back(signal);
    back(SIGCONT);
    back(SIGWINCH);
    struct sigaction current {};
    if (::sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler == OnStop) back(SIGTSTP);
    ForEachEndSignal([&](int signal) {
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnEndSignal) back(signal);
    });
    ttySaved = 0;
    goodbyeFd = -1;
}

void TerminalSession::SetGoodbye(const std::string& bytes) {
    // Zero while the bytes change, so that a signal in between writes no half-copied text.
    goodbyeLength = 0;
    const size_t length = std::min(bytes.size(), sizeof goodbye);
    std::memcpy(goodbye, bytes.data(), length);
    goodbyeLength = static_cast<sig_atomic_t>(length);
}

void TerminalSession::Restore() { GiveBack(); }

int TerminalSession::WakeFd() { return wakePipe[0]; }

void TerminalSession::DrainWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], bytes, sizeof bytes) > 0) {}
}

bool TerminalSession::EndRequested() { return endRequested != 0; }

bool TerminalSession::TakeResume() {
    if (!resumed) return false;
    resumed = 0;
    return true;
}

bool TerminalSession::TakeResize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

}  // namespace pc
