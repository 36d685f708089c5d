// The event trace of a run: JSON Lines, one event an object with the virtual
// time "t" in microseconds and the event name "ev". Written by the headless
// runner for tests and reviewers; off unless a sink is set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc {

// Builds one event line: Event("mode").Int("mode", 19).
class TraceEvent {
public:
    explicit TraceEvent(std::string_view name);
    TraceEvent& Int(std::string_view key, int64_t value);
    TraceEvent& Bool(std::string_view key, bool value);
    TraceEvent& Str(std::string_view key, std::string_view utf8);
    // Bytes as lower-case hex digits.
    TraceEvent& Hex(std::string_view key, const uint8_t* bytes, size_t count);
    const std::string& Fields() const { return fields_; }

private:
    std::string fields_;
};

class Trace {
public:
    using Sink = std::function<void(const std::string& line)>;
    void SetSink(Sink sink) { sink_ = std::move(sink); }
    bool Enabled() const { return static_cast<bool>(sink_); }
    void Emit(int64_t nowNs, const TraceEvent& event);

private:
    Sink sink_;
};

std::string JsonEscape(std::string_view utf8);

}  // namespace pc
