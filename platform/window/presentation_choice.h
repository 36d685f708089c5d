// Which way pictures reach the window. A GPU's renderer costs next to
// nothing; an OpenGL that renders in software (a VM, a remote desktop, a
// virtual X server) costs a core in a fade and a hundred megabytes, where
// the window's own surface costs a few percent. Chosen once, as the window
// opens.
#pragma once

#include <SDL.h>

#include <string_view>

namespace pc {

enum class PresentationPath {
    Automatic,     // the renderer where OpenGL is a GPU's, else the surface
    Software,      // the window's surface, enlarged on the CPU
    Accelerated,   // SDL's renderer (SDL_RENDER_DRIVER picks which)
};

// "auto", "software" or "accelerated"; false for anything else.
bool ParsePresentationPath(std::string_view name, PresentationPath& path);

// An Automatic request settled by SDL_RENDER_DRIVER when it is set
// ("software" means the surface, any other driver the renderer).
PresentationPath PathFromEnvironment(PresentationPath requested);

// Whether the window's X server renders OpenGL on a GPU for its clients
// (it offers DRI2, DRI3 or a vendor's own GLX). True where it cannot be told
// without loading OpenGL (no X11): the renderer then tells itself.
bool ServerMayRenderOnGpu(SDL_Window* window);

// Whether a renderer draws with an OpenGL that runs on the CPU.
bool RendersInSoftware(SDL_Renderer* renderer);

}  // namespace pc
