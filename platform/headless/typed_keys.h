// The keys of a script (pcrun's --key and --type) and how they reach the
// model PC: a key sends its scan codes to the keyboard, a raw key word goes
// straight into the BIOS buffer. pcrun and the tests type through here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "headless_host.h"

namespace pc {

// A key or a text that no key types; what() is the runner's message.
struct UntypableKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// KEY as --key takes it: a key name (see ScanCodesForKeyName) or raw:XXXX,
// a key word of four hex digits. Throws UntypableKey.
void CheckScriptKey(const std::string& key);
// TEXT as --type takes it: printable ASCII. Throws UntypableKey.
void CheckScriptText(const std::string& text);

// KEY into the current machine's keyboard, now.
void TypeScriptKey(const std::string& key);

// KEY when the host's clock reaches atMs; TEXT one character a millisecond
// from atMs on. Each is checked first.
void ScheduleKey(HeadlessHost& host, int64_t atMs, const std::string& key);
void ScheduleText(HeadlessHost& host, int64_t atMs, const std::string& text);

}  // namespace pc
