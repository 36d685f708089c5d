// Pictures straight into the window's own surface (shared memory with the X
// server where it offers it), enlarged on the CPU. Each Present redoes and
// sends, in one update, only the parts of the picture that changed, found
// band by band: in a fade the rows and margins that are not black, a
// character cell when one is typed. Screens come as colour numbers and are
// enlarged by a BlendedPicture: a fade is one look-up a pixel it changes.
// Where a screen's blends do not fit its table (or pictures come as
// colours), SharpScaler enlarges the colours. No OpenGL is loaded and no
// thread is started for it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "blend_scale.h"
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
    bool TakesColourNumbers() const override { return true; }
    void UploadNumbers(const ColourNumbers& screen) override;
    void Present() override;
    void AreaResized() override { layoutStale_ = true; }
    void ContentLost() override { contentLost_ = true; }
    bool DeviceReset() override { return false; }

private:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    bool Prepare();
    SDL_Surface* Canvas() const { return shadow_ ? shadow_ : surface_; }
    void Send(const std::vector<SDL_Rect>& rects);
    void TakePixels(Frame& frame);
    void ExpandNumbers(Frame& frame) const;
    bool HaveScreen() const;
    void RedoWhole(uint32_t* pixels, int pitch);
    bool RedoBlends(uint32_t* picture, int pitch);
    void RedoPixels(uint32_t* picture, int pitch);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;   // the window's; SDL owns it
    // A picture in 0x00RRGGBB for a window surface of another format,
    // converted into it by SDL as it is sent.
    SDL_Surface* shadow_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    Frame shown_;                   // the last picture in colours
    Frame spare_;
    bool numbers_ = false;          // whether screens come as colour numbers
    bool blending_ = false;         // whether `picture_` enlarges them
    BlendedPicture picture_;        // the last screen in colour numbers
    std::vector<PixelRect> written_;
    // In it, not yet put on the screen: each band's changed area.
    std::vector<PixelRect> changed_;
    std::vector<SDL_Rect> sent_;    // the window's parts one Present sends
    bool layoutStale_ = true;
    bool contentLost_ = false;
    DisplayLayout layout_;
    SharpScaler scaler_;
};

}  // namespace pc
