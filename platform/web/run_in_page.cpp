#include "run_in_page.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "cp437.h"
#include "keyboard_keys.h"
#include "machine.h"
#include "page_bridge.h"
#include "page_host.h"
#include "web_keymap.h"

namespace pc {

namespace {

PageHost* pageHost = nullptr;

// Bits of the page's key event flags (page.js sends them).
constexpr int kKeyDown = 1, kKeyRepeat = 2, kKeyCtrl = 4, kKeyAlt = 8, kKeyAltGraph = 16;

}  // namespace

void RunInPage(const Program& program) {
    ::mkdir(kPageProgramDirectory, 0755);
    ::chdir(kPageProgramDirectory);
    PageFiles files(kPageProgramDirectory);
    PageHost host(files);
    pageHost = &host;
    Machine machine(host);
    const int code = RunProgram(machine, program);
    page::ProgramEnded(code);
    host.HoldLastScreen(machine);
}

}  // namespace pc

// Where the page writes a key event's two strings before web_key: KeyboardEvent.code
// and .key, each NUL-terminated (the page cuts each to 30 UTF-16 units).
constexpr size_t kKeyTextBytes = 128;
char keyText[kKeyTextBytes];

extern "C" EMSCRIPTEN_KEEPALIVE char* web_key_text() { return keyText; }

// A key event from the page: KeyboardEvent.code and .key, and the flags above.
extern "C" EMSCRIPTEN_KEEPALIVE void web_key(const char* code, const char* key, int flags) {
    using namespace pc;
    if (!pageHost) return;
    const std::optional<KeyPosition> position = KeyPositionForCode(code);
    if (!position) return;
    const bool down = flags & kKeyDown;
    const KeyAction action = !down ? KeyAction::Release : (flags & kKeyRepeat) ? KeyAction::Repeat : KeyAction::Press;
    KeyInput event;
    // A character key's character is the layout's (AltGr applied, a dead key
    // none); the scan code stays the physical key's. With Ctrl or Alt held
    // the key is the US layout's, as the BIOS's own table gives it.
    const bool altGraph = flags & kKeyAltGraph;
    if (down && CarriesCharacters(*position) && (altGraph || !(flags & (kKeyCtrl | kKeyAlt)))) {
        event.layoutKey = true;
        event.make = position->make;
        event.character = Cp437ForTypedUtf8(key);
    } else {
        event.scanCodes = ScanCodesForWebKey(code, action, flags & kKeyCtrl);
        if (event.scanCodes.empty()) return;
    }
    pageHost->QueueKey(std::move(event));
}
