/*
 * Turns the facts of one event into a TraceEvent with a fixed set and order of fields. The
 * builders neither emit nor keep anything; a caller passes the result to Trace::Emit, which adds
 * the time. DacEvent alone also asks the raster timing, to place its write within a frame.
 */
#include "trace_events.h"

#include <cstdio>

#include "vga_timing.h"

namespace pc {

TraceEvent ModeEvent(int mode) { return TraceEvent("mode").Int("mode", mode); }

TraceEvent CursorEvent(int startLine, int endLine) {
    return TraceEvent("cursor").Int("start", startLine).Int("end", endLine);
}

// The entry count is rounded up, so a run that stops inside an entry still counts it: 7 bytes give
// (7 + 2) / 3 = 3. Frame and retrace both come from atNs, so they describe the same moment.
TraceEvent DacEvent(std::string_view via, int first, const uint8_t* rgb, size_t bytes,
                    int64_t atNs, bool interrupts) {
    return TraceEvent("dac")
        .Str("via", via)
        .Int("first", first)
        .Int("count", static_cast<int64_t>((bytes + 2) / 3))
        .Hex("rgb", rgb, bytes)
        .Int("frame", vga_timing::FrameAt(atNs))
        .Bool("retrace", (vga_timing::StatusAt(atNs) & vga_timing::kVerticalRetrace) != 0)
        .Bool("irq", interrupts);
}

TraceEvent DacReadEvent(std::string_view via, int first, std::optional<int> count) {
    TraceEvent event = TraceEvent("dacread").Str("via", via).Int("first", first);
    // Without a count the field is left out altogether, not written as 0.
    if (count) event.Int("count", *count);
    return event;
}

TraceEvent KeyReadEvent(uint16_t word) {
    char hex[8];
    // Padding to four digits keeps the leading zeros: 0x011B is written as "011b".
    std::snprintf(hex, sizeof hex, "%04x", word);
    return TraceEvent("key").Str("word", hex);
}

TraceEvent OutEvent(std::string_view utf8) { return TraceEvent("out").Str("text", utf8); }

TraceEvent DelayEvent(unsigned milliseconds) { return TraceEvent("delay").Int("ms", milliseconds); }

TraceEvent FileEvent(std::string_view op, std::string_view name, int result) {
    return TraceEvent("file").Str("op", op).Str("name", name).Int("result", result);
}

TraceEvent FileEvent(std::string_view op, std::string_view name, size_t bytes, int result) {
    return TraceEvent("file")
        .Str("op", op)
        .Str("name", name)
        .Int("bytes", static_cast<int64_t>(bytes))
        .Int("result", result);
}

TraceEvent ExitEvent(int code, int pendingKeys) {
    return TraceEvent("exit").Int("code", code).Int("pendingKeys", pendingKeys);
}

}  // namespace pc
