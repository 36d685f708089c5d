#include "bios_keyboard.h"

#include <cstdio>

#include "machine.h"

namespace pc {

uint16_t BiosReadKey() {
    ServiceCall call;
    Machine& m = call.machine;
    for (;;) {
        if (KeyBufferEmpty(m.bda)) {
            m.host.WaitUntil(kForever, [&m] { return !KeyBufferEmpty(m.bda); });
            continue;
        }
        uint16_t stored = *KeyBufferPop(m.bda);
        std::optional<uint16_t> word = TranslateForReadKey(stored);
        if (!word) continue;   // keys that this function does not report
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", *word);
        m.Emit(TraceEvent("key").Str("word", hex));
        return *word;
    }
}

}  // namespace pc
