// Running the request program in tests: a scratch directory, a key script
// for the runner, the runner's results, and reading the trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless_host.h"
#include "machine.h"
#include "run_program.h"

namespace orderdesk_test {

namespace fs = std::filesystem;

// By then the title screen has come and gone and the menu reads keys.
inline constexpr int64_t kMenuReadyMs = 6000;
// Room between scripted keys; the program reads each at once.
inline constexpr int64_t kKeyStepMs = 20;

// A fresh directory, removed with everything in it afterwards.
class ScratchDir : public testing_support::TempDir {
public:
    // The names of the files in it, sorted.
    std::vector<std::string> Names() const;
};

// Timed keys, one after another from kMenuReadyMs: as pcrun's --key and
// --type arguments, or put straight on a host the way pcrun puts them.
class KeyScript {
public:
    explicit KeyScript(int64_t startMs = kMenuReadyMs) : nextMs_(startMs) {}
    KeyScript& Key(const std::string& name, int times = 1);
    KeyScript& Type(const std::string& text);
    // Keys that fill the whole form with empty answers.
    KeyScript& EmptyForm() { return Key("Enter", 18); }
    // From the menu with the request entry lit: one request, each field typed
    // and ended with Enter.
    KeyScript& Request(const std::vector<std::string>& fields);
    // From the menu with the request entry lit: down to quit, and take it.
    KeyScript& Quit() { return Key("Down").Key("Enter"); }
    std::vector<std::string> Args() const;
    void ScheduleOn(pc::HeadlessHost& host) const;

private:
    struct Entry {
        bool typed;   // --type TEXT rather than --key KEY
        int64_t ms;
        std::string value;
    };
    int64_t nextMs_;
    std::vector<Entry> entries_;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> trace;
};

// The program under the headless runner in `dir`, with `extra` arguments.
RunResult RunOrderdesk(const fs::path& dir, const KeyScript& keys, const std::vector<std::string>& extra = {});

std::string ReadFileBytes(const fs::path& path);
void WriteFileBytes(const fs::path& path, const std::string& bytes);
std::string Fixture(const std::string& name);

// The 24 lines of a request file split at their line feeds.
std::vector<std::string> Lines(const std::string& bytes);

// A trace field's raw value: a number, true/false, or a string's contents.
std::optional<std::string> TraceField(const std::string& line, const std::string& key);
bool IsEvent(const std::string& line, const std::string& name);

// The palette writes through the DAC ports, in order.
struct DacWrite {
    int64_t frame;
    bool retrace;
    bool irq;
    int first;
    std::string rgb;   // hex, two digits a byte
};
std::vector<DacWrite> PortDacWrites(const std::vector<std::string>& trace);

// Bytes as the trace spells them.
std::string Hex(const uint8_t* bytes, size_t count);

// The program on a machine of the test's own, for looking at the screen,
// cursor and palette that the runner does not report.
class Session {
public:
    explicit Session(const fs::path& dir);
    void Key(int64_t ms, const std::string& name);
    // A script's keys, at their own times.
    void Keys(const KeyScript& script) { script.ScheduleOn(host_); }
    void At(int64_t ms, std::function<void()> action);
    int Run();
    pc::Machine& machine() { return machine_; }
    const std::string& out() const { return out_; }

private:
    pc::HeadlessHost host_;
    std::string out_;
    pc::Machine machine_;
};

// The 80x25 text page: character and attribute at a 1-based column and row.
uint8_t CharAt(const pc::Machine& m, int column, int row);
uint8_t AttributeAt(const pc::Machine& m, int column, int row);
std::string TextAt(const pc::Machine& m, int column, int row, int length);

}  // namespace orderdesk_test
