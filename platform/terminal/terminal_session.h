// The terminal for the time of one run: raw mode on a tty (no echo, no line
// editing, no signals from keys), and the signals from outside turned into
// requests the host acts on at its next wait: an end (every signal whose
// default is to end the process: SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1,
// SIGALRM, the real-time ones...), a resize (SIGWINCH) and a resume (SIGCONT).
// The tty's settings and the terminal's screen state are given back on every
// way out: the session's end, exit(), a fault signal (which then ends the
// process as it would have), and before a stop (SIGTSTP), after which SIGCONT
// takes the terminal again. The goodbye is written without waiting: a caller
// who reads nothing gets none of it, and the end is not held up.
// Thread contract: one session at a time, made on the program's thread; the
// signal handlers touch only async-signal-safe state.
#pragma once

#include <memory>
#include <string>

namespace pc {

class NonBlockingWriter;

class TerminalSession {
public:
    // `inFd` is put into raw mode when it is a tty; the goodbye goes to `outFd`.
    explicit TerminalSession(int inFd, int outFd);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // What a sudden end or a stop writes to the terminal to give it back (at
    // most 511 bytes).
    void SetGoodbye(const std::string& bytes);
    // Gives the tty back now (the destructor does it too).
    void Restore();

    // Readable when a signal asked for something; for poll(). DrainWake
    // empties it once the requests are taken.
    static int WakeFd();
    static void DrainWake();
    static bool EndRequested();
    // Whether the terminal was taken again after a stop (a full repaint is
    // due) or changed its size, since the last call.
    static bool TakeResume();
    static bool TakeResize();

private:
    std::unique_ptr<NonBlockingWriter> writer_;
};

}  // namespace pc
