// The page's side of the web front end, as the C++ side calls it: each call
// goes to the page's handler object (Module.pcPage, see page/page.js).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::page {

// Milliseconds since the page's time origin (performance.now()).
double NowMs();

// Sleeps, giving the browser its turn, until `ms` have passed (negative: until
// Wake) or a key event arrived. The program's stack is saved meanwhile.
void Sleep(double ms);

// An RGBA frame of `width` x `height` pixels for the canvas.
void ShowFrame(const uint8_t* rgba, int width, int height);

// UTF-8 bytes for the page's terminal.
void WriteStdout(const char* bytes, size_t count);

// A file the program closed in its directory, for the visitor to keep.
void FileSaved(const char* name, const uint8_t* bytes, size_t count);

// The program's end and its exit code.
void ProgramEnded(int code);

// Whether the program now waits for a key with none in the buffer (the page
// shows it; tests wait on it).
void WaitingForKey(bool waiting);

// The sound output at `rate` samples a second; false when the page has none.
// While it is open the page pulls samples through web_audio_render.
bool AudioOpen(int rate);
void AudioClose();
// Whether the page's sound output is playing (the visitor's first gesture
// unlocks it); until then the player's samples are pulled by the clock.
bool AudioRunning();

}  // namespace pc::page
