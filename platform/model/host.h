// What the model PC needs of the machine it runs on: a clock, a way to wait
// while the host is served (events, frames, sound), and the host's standard
// output. The headless runner and the SDL window each provide one.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

namespace pc {

class AudioDevice;

// The end of a program from anywhere inside it: a run-time error, a break,
// or a front end that stops it. It unwinds to RunProgram, which turns it into
// the exit code.
struct ProgramExit {
    int code;
};

inline constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

class Host {
public:
    virtual ~Host() = default;

    // Time since the program started, in nanoseconds. It moves on only while
    // the program waits, so that the program's own work takes no time and
    // what a port told it still holds when it acts; in real time too a wait
    // that runs to its deadline ends at the deadline, however late the host
    // woke the program.
    virtual int64_t NowNs() const = 0;

    // Serves the host until `deadlineNs`, or, when `ready` is given, until it
    // returns true after some host input arrived (it is checked after every
    // input). A wait with kForever needs `ready`. May end the program (a
    // closed window, a headless script that ran out) by throwing ProgramExit.
    virtual void WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) = 0;

    // Writes bytes to the host's standard output (file 1); false when the
    // write failed. A non-blocking output that is full for now is waited
    // for, not a failure.
    virtual bool WriteStdout(std::string_view bytes);

    // The sound device for the module player; nullptr when there is none.
    virtual AudioDevice* Audio() { return nullptr; }
};

}  // namespace pc
