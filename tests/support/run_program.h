// Running a program of the release in-process on the headless PC, as pcrun
// does, and keeping what it wrote and traced.
#pragma once

#include <string>
#include <vector>

#include "pcrun.h"
#include "temp_dir.h"
#include "trace_reader.h"

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::string stdoutText;
    std::vector<std::string> traceLines;
    std::vector<TraceRecord> records;

    std::vector<TraceRecord> Events(const std::string& ev) const {
        std::vector<TraceRecord> out;
        for (const TraceRecord& r : records)
            if (r.ev() == ev) out.push_back(r);
        return out;
    }
};

// `encoders`: for --video (the tests' binaries link the encoder in, as
// pcrun's module has it).
inline RunResult RunProgramHeadless(const std::vector<pc::Program>& programs, std::vector<std::string> args,
                                    const pc::VideoEncoderSource& encoders = pc::LoadVideoModule) {
    RunResult result;
    pc::PcrunCapture capture{&result.stdoutText, &result.traceLines};
    result.exitCode = pc::Pcrun(args, programs, capture, encoders);
    result.records = ParseTrace(result.traceLines);
    return result;
}

}  // namespace testing_support
