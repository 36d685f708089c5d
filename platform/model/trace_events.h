// The events of a run's trace, one builder each: every place that reports an
// event writes the same fields in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "trace.h"

namespace pc {

TraceEvent ModeEvent(int mode);
TraceEvent CursorEvent(int startLine, int endLine);

// A block of DAC entries that the DAC received at atNs, via "bios" or
// "ports": its raster frame, whether it came in the vertical retrace, and
// whether interrupts were on while it came.
TraceEvent DacEvent(std::string_view via, int first, const uint8_t* rgb, size_t bytes,
                    int64_t atNs, bool interrupts);
// A read of DAC entries from first on; the ports say no count.
TraceEvent DacReadEvent(std::string_view via, int first, std::optional<int> count);

// The word INT 16h AH=00h returned, as four hex digits.
TraceEvent KeyReadEvent(uint16_t word);
TraceEvent OutEvent(std::string_view utf8);
TraceEvent DelayEvent(unsigned milliseconds);

// A DOS file call and its result; reads and writes say the bytes they moved.
TraceEvent FileEvent(std::string_view op, std::string_view name, int result);
TraceEvent FileEvent(std::string_view op, std::string_view name, size_t bytes, int result);

TraceEvent ExitEvent(int code, int pendingKeys);

}  // namespace pc
