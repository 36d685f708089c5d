// A model PC on the headless host for tests of the platform's services: the
// code under test runs as a program would, and its exit is caught.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "headless_host.h"
#include "machine.h"
#include "program_exit.h"
#include "trace_reader.h"
#include "typed_keys.h"

namespace testing_support {

struct TestPc {
    pc::HeadlessHost host{pc::HeadlessHost::Options{"test", false, -1}};
    std::string out;
    std::vector<std::string> traceLines;
    pc::Machine machine{host};

    TestPc() {
        host.CaptureStdout(&out);
        machine.trace.SetSink([this](const std::string& line) { traceLines.push_back(line); });
    }

    // Runs `body` as a program; returns the exit code it ended with (0 when it returned).
    int Run(const std::function<void()>& body) {
        try {
            body();
            return 0;
        } catch (const pc::ProgramExit& exit) {
            return exit.code;
        }
    }

    // A key as pcrun's --key names it, typed now.
    void Press(const std::string& keyName) { pc::TypeScriptKey(keyName); }

    std::vector<TraceRecord> Records() const { return ParseTrace(traceLines); }
};

}  // namespace testing_support
