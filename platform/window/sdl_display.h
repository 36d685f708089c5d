// The window and what it shows: the model's screen enlarged to the window at
// 4:3 without blur, black bars around it, and Alt+Enter's desktop fullscreen.
// Used from the thread that created it only (SDL's rule for windows and
// renderers).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "bios_data_area.h"
#include "screen_render.h"
#include "vga.h"

namespace pc {

// Where the picture goes in a drawing area: the largest 4:3 rectangle,
// centred, with black bars around it. The unscaled screen is first enlarged
// by whole factors with nearest-neighbour sampling to at least that size
// (within the renderer's texture limits; 0 means none), then filtered
// linearly down to it, which keeps the pixels sharp without blur.
struct DisplayLayout {
    int x = 0, y = 0, width = 0, height = 0;
    int scaleX = 1, scaleY = 1;
};
DisplayLayout ComputeDisplayLayout(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight,
                                   int maxTextureWidth = 0, int maxTextureHeight = 0);

// A comfortable first window for a desktop's usable area: 960x720 when it
// fits with room for the title bar, else the largest 4:3 size that does.
struct WindowSize {
    int width = 0, height = 0;
};
WindowSize ChooseWindowSize(int usableWidth, int usableHeight);

class SdlDisplay {
public:
    // Opens the window (SDL video must be initialised); nullptr with the
    // reason in `error` when it cannot.
    static std::unique_ptr<SdlDisplay> Create(std::string_view title, std::string& error);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Renders the screen as it is at `frame` (blink phases) and uploads it.
    void Draw(const Vga& vga, const BiosDataArea& bda, int64_t frame);
    // Shows the last upload; with vsync it waits for the monitor.
    void Present();

    void OnWindowEvent(const SDL_WindowEvent& event);
    void OnRenderTargetsReset() { presentAgain_ = true; }
    void OnRenderDeviceReset();
    void ToggleFullscreen();
    bool IsFullscreen() const;
    void Hide() { SDL_HideWindow(window_); }
    SDL_Window* window() const { return window_; }

    bool NeedsDraw() const { return drawAgain_; }
    bool NeedsPresent() const { return presentAgain_; }

private:
    SdlDisplay(SDL_Window* window, SDL_Renderer* renderer);
    void UpdateLayout();
    void DropTextures();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* screen_ = nullptr;     // the unscaled screen, sampled nearest
    SDL_Texture* enlarged_ = nullptr;   // the whole-factor enlargement, filtered linearly
    bool canUseTargets_ = false;
    int maxTextureWidth_ = 0;
    int maxTextureHeight_ = 0;
    DisplayLayout layout_;
    bool layoutStale_ = true;
    bool presentAgain_ = false;
    bool drawAgain_ = false;
    Frame frame_;
};

}  // namespace pc
