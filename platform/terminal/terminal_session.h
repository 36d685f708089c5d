// The terminal for the time of one run: raw mode on a tty (no echo, no line
// editing, no signals from keys), and the ends from outside (SIGHUP, SIGTERM,
// SIGINT, SIGQUIT) turned into a request to end. The tty's settings and the
// terminal's screen state are given back on every way out: the session's end,
// exit(), and a fatal signal.
#pragma once

#include <string>

namespace pc {

class TerminalSession {
public:
    // `inFd` is put into raw mode when it is a tty.
    explicit TerminalSession(int inFd, int outFd);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // What a sudden end writes to the terminal to give it back (at most 255 bytes).
    void SetGoodbye(const std::string& bytes);
    // Gives the tty back now (the destructor does it too).
    void Restore();

    // Readable when an end was asked for from outside; for poll().
    static int EndSignalFd();
    static bool EndRequested();
};

}  // namespace pc
