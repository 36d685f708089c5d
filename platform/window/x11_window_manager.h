// Whether a window manager runs on the X server of a window. Fullscreen as
// SDL does it asks the window manager for it (and SDL then takes the screen's
// size as the window's); on a bare X server, a kiosk's, nobody answers, so the
// window does it itself (see SdlDisplay::ToggleFullscreen).
#pragma once

#include <SDL.h>

namespace pc {

// True when `window` is not on X11 (Wayland's compositor and the console's
// driver do fullscreen themselves), or when the X server's root window names
// a window manager (_NET_SUPPORTING_WM_CHECK); false on a bare X server.
bool WindowManagerDoesFullscreen(SDL_Window* window);

}  // namespace pc
