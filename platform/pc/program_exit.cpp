#include "program_exit.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console.h"
#include "machine.h"
#include "trace_events.h"

namespace pc {

void ExitProgram(int code) { throw ProgramExit{code}; }

uint32_t CodeAddressOf(const CodePlace& where) {
    // A segment per source file and an offset per line: the same place
    // prints the same address in every build of the same source.
    std::string_view file = where.file;
    size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    uint32_t hash = 2166136261u;
    for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
    uint16_t segment = static_cast<uint16_t>(0x1000 + (hash % 0x6000));
    uint16_t offset = static_cast<uint16_t>(where.line * 4);
    return (static_cast<uint32_t>(segment) << 16) | offset;
}

void RunTimeError(int code, CodePlace where) {
    ServiceCall call;
    Machine& m = call.machine;
    uint32_t place = CodeAddressOf(where);
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code & 0xFF, place >> 16, place & 0xFFFF);
    ConsoleScreenWrite(line);
    m.Emit(OutEvent(line));
    // The host's copy ends the line as every other copied line does.
    const std::string copy = ConsoleHostCopy(line);
    // When standard output itself is what failed, the line still reaches the user.
    if (!m.host.WriteStdout(copy)) {
        ssize_t ignored = ::write(STDERR_FILENO, copy.data(), copy.size());
        (void)ignored;
    }
    ExitProgram(code & 0xFF);
}

}  // namespace pc
