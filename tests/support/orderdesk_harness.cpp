#include "orderdesk_harness.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pcrun.h"
#include "release_programs.h"
#include "typed_keys.h"

namespace orderdesk_test {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// Far beyond any scripted run; a program that hangs ends as a timeout (124).
const std::string kTimeoutMs = "120000";

}  // namespace

std::vector<std::string> ScratchDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

KeyScript& KeyScript::Key(const std::string& name, int times) {
    for (int i = 0; i < times; ++i) {
        entries_.push_back({false, nextMs_, name});
        nextMs_ += kKeyStepMs;
    }
    return *this;
}

KeyScript& KeyScript::Type(const std::string& text) {
    if (text.empty()) return *this;
    entries_.push_back({true, nextMs_, text});
    nextMs_ += static_cast<int64_t>(text.size()) + kKeyStepMs;   // the runner types one a millisecond
    return *this;
}

std::vector<std::string> KeyScript::Args() const {
    std::vector<std::string> args;
    for (const Entry& entry : entries_) {
        args.push_back(entry.typed ? "--type" : "--key");
        args.push_back(std::to_string(entry.ms) + ":" + entry.value);
    }
    return args;
}

void KeyScript::ScheduleOn(pc::HeadlessHost& host) const {
    for (const Entry& entry : entries_) {
        if (entry.typed)
            pc::ScheduleText(host, entry.ms, entry.value);
        else
            pc::ScheduleKey(host, entry.ms, entry.value);
    }
}

KeyScript& KeyScript::Request(const std::vector<std::string>& fields) {
    Key("Enter");
    for (const std::string& field : fields) Type(field).Key("Enter");
    return *this;
}

RunResult RunOrderdesk(const fs::path& dir, const KeyScript& keys, const std::vector<std::string>& extra) {
    std::vector<std::string> args{"orderdesk", "--dir", dir.string(), "--timeout", kTimeoutMs};
    const std::vector<std::string> keyArgs = keys.Args();
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult result;
    const pc::Program programs[] = {runners::kOrderdeskProgram};
    result.exitCode = pc::Pcrun(args, programs, {&result.out, &result.trace});
    return result;
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Fixture(const std::string& name) {
    return ReadFileBytes(fs::path(REPO_ROOT) / "tests" / "orderdesk" / "fixtures" / name);
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

std::optional<std::string> TraceField(const std::string& line, const std::string& key) {
    testing_support::TraceRecord record = testing_support::ParseTraceLine(line);
    if (!record.Has(key)) return std::nullopt;
    return record.Get(key);
}

bool IsEvent(const std::string& line, const std::string& name) { return TraceField(line, "ev") == name; }

std::vector<DacWrite> PortDacWrites(const std::vector<std::string>& trace) {
    std::vector<DacWrite> writes;
    for (const std::string& line : trace) {
        if (!IsEvent(line, "dac") || TraceField(line, "via") != "ports") continue;
        writes.push_back({std::stoll(*TraceField(line, "frame")), TraceField(line, "retrace") == "true",
                          TraceField(line, "irq") == "true", std::stoi(*TraceField(line, "first")),
                          *TraceField(line, "rgb")});
    }
    return writes;
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

Session::Session(const fs::path& dir) : host_({"orderdesk", false, 120'000 * kNsPerMs}), machine_(host_) {
    host_.CaptureStdout(&out_);
    machine_.files.SetDirectory(dir);
}

void Session::Key(int64_t ms, const std::string& name) { pc::ScheduleKey(host_, ms, name); }

void Session::At(int64_t ms, std::function<void()> action) { host_.At(ms * kNsPerMs, std::move(action)); }

int Session::Run() { return pc::RunProgram(machine_, runners::kOrderdeskProgram); }

uint8_t CharAt(const pc::Machine& m, int column, int row) {
    return m.vga.textMemory()[((row - 1) * pc::kTextColumns + (column - 1)) * 2];
}

uint8_t AttributeAt(const pc::Machine& m, int column, int row) {
    return m.vga.textMemory()[((row - 1) * pc::kTextColumns + (column - 1)) * 2 + 1];
}

std::string TextAt(const pc::Machine& m, int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(m, column + i, row));
    return text;
}

}  // namespace orderdesk_test
