// The headless runner: runs one program on the model PC with a virtual
// clock and a script of keys, and records what happened.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "program.h"
#include "video_module_loader.h"

namespace pc {

// pcrun's own failures (a bad option or value, an output it cannot write)
// end it with this code, which no program of the release uses (as `env` and
// `timeout` do); HeadlessHost::kStoppedExitCode is a program that was stopped.
constexpr int kPcrunError = 125;

// What a caller inside the process may take instead of files and the host's
// standard output and error.
struct PcrunCapture {
    std::string* stdoutText = nullptr;
    std::vector<std::string>* traceLines = nullptr;
    std::string* stderrText = nullptr;   // pcrun's own messages
};

// `args` are pcrun's arguments without the command's own name. Returns the
// program's exit code, HeadlessHost::kStoppedExitCode or kPcrunError (also
// for a run that SIGINT or SIGTERM stopped while it wrote files: they are
// finished with the run up to then). `encoders` gives the video encoder when
// --video is asked for: by default the capture module, loaded only then.
int Pcrun(const std::vector<std::string>& args, std::span<const Program> programs, const PcrunCapture& capture = {},
          const VideoEncoderSource& encoders = LoadVideoModule);

}  // namespace pc
