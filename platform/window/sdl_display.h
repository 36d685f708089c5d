// The window and what it shows: the model's screen enlarged to the window at
// 4:3 without blur, black bars around it, and Alt+Enter's desktop fullscreen
// (through the window manager, or by the window itself where there is none).
// Used from the thread that created it only (SDL's rule for windows and
// renderers).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "bios_data_area.h"
#include "display_layout.h"
#include "presentation_choice.h"
#include "presenter.h"
#include "screen_render.h"
#include "vga.h"

namespace pc {

class SdlDisplay {
public:
    // Opens the window (SDL video must be initialised) and the way pictures
    // reach it; nullptr with the reason in `error` when it cannot.
    static std::unique_ptr<SdlDisplay> Create(std::string_view title, std::string& error,
                                              PresentationPath path = PresentationPath::Automatic);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Renders the screen as it is at `frame` (blink phases) and uploads it.
    void Draw(const Vga& vga, const BiosDataArea& bda, int64_t frame);
    // Shows the last upload; the renderer's vsync waits for the monitor.
    void Present();

    void OnWindowEvent(const SDL_WindowEvent& event);
    void OnRenderTargetsReset();
    void OnRenderDeviceReset();
    void ToggleFullscreen();
    bool IsFullscreen() const;
    void Hide() { SDL_HideWindow(window_); }
    SDL_Window* window() const { return window_; }

    bool NeedsDraw() const { return drawAgain_; }
    bool NeedsPresent() const { return presentAgain_; }

private:
    SdlDisplay(SDL_Window* window, std::unique_ptr<Presenter> presenter);
    void CoverScreen(bool cover);

    SDL_Window* window_;
    std::unique_ptr<Presenter> presenter_;
    bool presentAgain_ = false;
    bool drawAgain_ = false;
    bool coveringScreen_ = false;   // fullscreen done by the window itself
    SDL_Rect windowed_{};           // where and how large the window was before it
    ScreenRenderer renderer_;
    Frame frame_;
    ColourNumbers numbers_;
};

}  // namespace pc
