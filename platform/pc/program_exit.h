// Ending a program at once: a run-time error or a break. The exit unwinds to
// the entry point, which turns it into the process exit code.
#pragma once

#include <cstdint>

namespace pc {

[[noreturn]] void ExitProgram(int code);

// A place in the program's code: the source file and line of a call.
struct CodePlace {
    const char* file;
    unsigned line;
    static constexpr CodePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

// The run-time error stop: "Runtime error NNN at SSSS:OOOO." and a line end
// on standard output, then the process ends with NNN as its exit code. The
// place is a stable code address derived from the caller's source position.
[[noreturn]] void RunTimeError(int code, CodePlace where = CodePlace::Here());

// The SSSS:OOOO place that RunTimeError prints for a source position.
uint32_t CodeAddressOf(const CodePlace& where);

}  // namespace pc
