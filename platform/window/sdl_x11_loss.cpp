#include "sdl_x11_loss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace pc {

namespace {

// Xlib's handlers are the process's, so the watch is too.
std::atomic<bool> lost{false};
std::atomic<unsigned long> watched{0};
XErrorHandler previousErrorHandler = nullptr;

// A request about the destroyed window (or anything after the loss) fails
// with one of these; other errors keep their former handling (Xlib's: a
// line and exit 1). The errors of a wake-up event that SDL sent to a window
// on its way out come back late, as late as SDL's own shutdown, so the
// handler is the one SDL finds when it starts and gives back when it ends.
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

void HandleX11ErrorsForTheRun() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // Loaded here first and never unloaded: SDL's own loading and unloading
    // then find the same library, with this handler in it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr) return;
    auto initThreads = reinterpret_cast<Status (*)()>(dlsym(xlib, "XInitThreads"));
    auto setErrorHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (initThreads) initThreads();
    if (setErrorHandler == nullptr) return;
    // Twice in one process (a second window) keeps the handler found first.
    XErrorHandler before = setErrorHandler(&OnXError);
    if (before != &OnXError) previousErrorHandler = before;
}

void WatchX11WindowLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded Xlib itself; its functions are reached through the loaded library.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    auto setIoErrorHandler =
        reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    auto setIoErrorExitHandler = reinterpret_cast<void (*)(Display*, XIOErrorExitHandler, void*)>(
        dlsym(xlib, "XSetIOErrorExitHandler"));
    lost = false;
    watched = info.info.x11.window;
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
