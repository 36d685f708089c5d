/*
 * Takes the next word from the key buffer, waiting on the host while it is empty and trying again
 * after each wait.
 */
#include "bios_keyboard.h"

#include "machine.h"
#include "trace_events.h"

namespace pc {

uint16_t BiosReadKey() {
    ServiceCall call;
    Machine& m = call.machine;
    for (;;) {
        if (std::optional<uint16_t> word = PopForReadKey(m.bda)) {
            m.Emit(KeyReadEvent(*word));
            return *word;
        }
        m.host.WaitUntil(kForever, [&m] { return !KeyBufferEmpty(m.bda); });
    }
}

}  // namespace pc
