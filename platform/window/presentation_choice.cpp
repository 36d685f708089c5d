#include "presentation_choice.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pc {

bool ParsePresentationPath(std::string_view name, PresentationPath& path) {
    if (name == "auto") path = PresentationPath::Automatic;
    else if (name == "software") path = PresentationPath::Software;
    else if (name == "accelerated") path = PresentationPath::Accelerated;
    else return false;
    return true;
}

PresentationPath PathFromEnvironment(PresentationPath requested) {
    if (requested != PresentationPath::Automatic) return requested;
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    if (driver == nullptr || *driver == '\0') return requested;
    return SDL_strcasecmp(driver, "software") == 0 ? PresentationPath::Software : PresentationPath::Accelerated;
}

bool ServerMayRenderOnGpu(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // SDL has loaded Xlib itself; its functions are reached through the loaded library.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    bool direct = query == nullptr;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        direct = direct || query(info.info.x11.display, extension, &opcode, &event, &error) != 0;
    }
    dlclose(xlib);
    return direct;
}

bool RendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is the current one on this thread.
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, software) != nullptr) return true;
    return false;
}

}  // namespace pc
