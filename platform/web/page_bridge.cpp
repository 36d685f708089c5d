/*
 * Forwards each C++ call to a method of Module.pcPage through a small JavaScript body, turning
 * pointers into byte arrays or strings and booleans into 0 or 1 on the way. All calls return at
 * once except the sleep, which suspends the C++ stack.
 */
#include "page_bridge.h"

#include <emscripten.h>

// Each body runs in the page's JavaScript; Module.pcPage is the page's object.
EM_JS(double, pc_page_now, (), { return performance.now(); });

// Asyncify unwinds the C++ stack here and rewinds it when the page calls wakeUp, so the browser
// can run its events in between.
EM_JS(void, pc_page_sleep, (double ms), {
    return Asyncify.handleSleep(function(wakeUp) { Module.pcPage.sleep(ms, wakeUp); });
});

// subarray is a view of the program's memory, not a copy: the page must use the pixels before this
// call returns.
EM_JS(void, pc_page_show_frame, (const uint8_t* rgba, int width, int height), {
    Module.pcPage.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

// slice copies the bytes, so the page may keep them after the caller's buffer is gone.
EM_JS(void, pc_page_write_stdout, (const char* bytes, size_t count), {
    Module.pcPage.writeStdout(HEAPU8.slice(bytes, bytes + count));
});

EM_JS(void, pc_page_file_saved, (const char* name, const uint8_t* bytes, size_t count), {
    Module.pcPage.fileSaved(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});

EM_JS(void, pc_page_program_ended, (int code), { Module.pcPage.programEnded(code); });

EM_JS(void, pc_page_waiting_for_key, (int waiting), { Module.pcPage.waitingForKey(waiting !== 0); });

EM_JS(int, pc_page_audio_open, (int rate), { return Module.pcPage.audioOpen(rate) ? 1 : 0; });

EM_JS(void, pc_page_audio_close, (), { Module.pcPage.audioClose(); });

EM_JS(int, pc_page_audio_running, (), { return Module.pcPage.audioRunning() ? 1 : 0; });

namespace pc::page {

double NowMs() { return pc_page_now(); }
void Sleep(double ms) { pc_page_sleep(ms); }
void ShowFrame(const uint8_t* rgba, int width, int height) { pc_page_show_frame(rgba, width, height); }
void WriteStdout(const char* bytes, size_t count) { pc_page_write_stdout(bytes, count); }
void FileSaved(const char* name, const uint8_t* bytes, size_t count) { pc_page_file_saved(name, bytes, count); }
void ProgramEnded(int code) { pc_page_program_ended(code); }
void WaitingForKey(bool waiting) { pc_page_waiting_for_key(waiting ? 1 : 0); }
bool AudioOpen(int rate) { return pc_page_audio_open(rate) != 0; }
void AudioClose() { pc_page_audio_close(); }
bool AudioRunning() { return pc_page_audio_running() != 0; }

}  // namespace pc::page
