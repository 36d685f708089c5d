// A window on X11 can go from outside: another client destroys it or kills
// the connection. Xlib would then end the process at the next request (exit
// 1, or a crash inside the renderer). Here the loss is noted instead, so that
// the window's thread can end the program as a closed window does.
#pragma once

#include <SDL.h>

namespace pc {

// Puts the error handler in force for the whole run, under SDL's own, when
// an X display is named: called before SDL_Init. Without it Xlib's default
// handler, which ends the process with exit 1, is the one that SDL's own
// chains to and gives back at SDL_Quit.
void HandleX11ErrorsForTheRun();

// Starts watching `window` when it is on X11 (nothing otherwise). Window
// system events must be enabled (SDL_SYSWMEVENT) for its destruction to be
// seen at once rather than at the next failed request.
void WatchX11WindowLoss(SDL_Window* window);

// Looks at one SDL_SYSWMEVENT for the watched window's destruction.
void NoteX11Event(const SDL_SysWMmsg* message);

// True once the watched window or its connection has gone; from then on
// nothing more should be asked of the window, nor of SDL's video: shutting
// it down gives Xlib back its former handlers, and the errors its last
// requests still bring would then end the process.
bool X11WindowLost();

}  // namespace pc
