// Pictures straight into the window's own surface (shared memory with the X
// server where it offers it), enlarged on the CPU by SharpScaler. Each
// Present redoes and sends, in one update, only the parts of the picture
// that changed, found band by band: in a fade the rows and margins that are
// not black, a character cell when one is typed. No OpenGL is loaded and no
// thread is started for it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "display_layout.h"
#include "presenter.h"
#include "sharp_scale.h"

namespace pc {

class SurfacePresenter : public Presenter {
public:
    // nullptr with the reason in `error` when the window has no surface.
    static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window, std::string& error);
    ~SurfacePresenter() override;
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;

    void Upload(Frame& frame) override;
    void Present() override;
    void AreaResized() override { layoutStale_ = true; }
    void ContentLost() override { contentLost_ = true; }
    bool DeviceReset() override { return false; }
    std::string_view Name() const override { return "software"; }

private:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    bool Prepare();
    SDL_Surface* Canvas() const { return shadow_ ? shadow_ : surface_; }
    void Send(const std::vector<SDL_Rect>& rects);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;   // the window's; SDL owns it
    // A picture in 0x00RRGGBB for a window surface of another format,
    // converted into it by SDL as it is sent.
    SDL_Surface* shadow_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    Frame shown_;                   // the last uploaded picture
    // In it, not yet put on the screen: each band's changed area.
    std::vector<PixelRect> changed_;
    std::vector<SDL_Rect> sent_;    // the window's parts one Present sends
    bool layoutStale_ = true;
    bool contentLost_ = false;
    DisplayLayout layout_;
    SharpScaler scaler_;
};

}  // namespace pc
