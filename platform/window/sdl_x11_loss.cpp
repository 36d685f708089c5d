#include "sdl_x11_loss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace pc {

namespace {

// Xlib's handlers are the process's, so the watch is too.
std::atomic<bool> lost{false};
std::atomic<unsigned long> watched{0};
XErrorHandler previousErrorHandler = nullptr;

// A request about the destroyed window (or anything after the loss) fails
// with one of these; other errors keep their former handling.
int OnXError(Display* display, XErrorEvent* error) {
    if (lost || error->resourceid == watched || error->error_code == BadWindow || error->error_code == BadDrawable) {
        lost = true;
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// The connection is gone: Xlib would print a line and exit. It marks the
// display unusable instead and returns here.
int OnXIoError(Display*) {
    lost = true;
    return 0;
}

void OnXIoErrorExit(Display*, void*) { lost = true; }

}  // namespace

void WatchX11WindowLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded Xlib itself; its functions are reached through the loaded library.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    auto setErrorHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    auto setIoErrorHandler =
        reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    auto setIoErrorExitHandler = reinterpret_cast<void (*)(Display*, XIOErrorExitHandler, void*)>(
        dlsym(xlib, "XSetIOErrorExitHandler"));
    lost = false;
    watched = info.info.x11.window;
    // A second window in the same process keeps the handler found first.
    if (setErrorHandler) {
        XErrorHandler before = setErrorHandler(&OnXError);
        if (before != &OnXError) previousErrorHandler = before;
    }
    if (setIoErrorHandler) setIoErrorHandler(&OnXIoError);
    if (setIoErrorExitHandler) setIoErrorExitHandler(info.info.x11.display, &OnXIoErrorExit, nullptr);
    dlclose(xlib);
}

void NoteX11Event(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watched) lost = true;
}

bool X11WindowLost() { return lost; }

}  // namespace pc
