// Pictures through an SDL renderer: the screen uploaded to a texture,
// enlarged by whole factors into a second texture (nearest) and that drawn
// to the window's 4:3 area with linear filtering. Cheap on a GPU, where the
// two copies and the filtering cost next to nothing.
#pragma once

#include <SDL.h>

#include "display_layout.h"
#include "presenter.h"

namespace pc {

class RendererPresenter : public Presenter {
public:
    // Takes the renderer over.
    explicit RendererPresenter(SDL_Renderer* renderer);
    ~RendererPresenter() override;
    RendererPresenter(const RendererPresenter&) = delete;
    RendererPresenter& operator=(const RendererPresenter&) = delete;

    void Upload(Frame& frame) override;
    void Present() override;
    void AreaResized() override { layoutStale_ = true; }
    void ContentLost() override {}
    bool DeviceReset() override;

private:
    void UpdateLayout();
    void DropTextures();

    SDL_Renderer* renderer_;
    SDL_Texture* screen_ = nullptr;     // the unscaled screen, sampled nearest
    SDL_Texture* enlarged_ = nullptr;   // the whole-factor enlargement, filtered linearly
    int screenWidth_ = 0, screenHeight_ = 0;
    bool canUseTargets_ = false;
    int maxTextureWidth_ = 0;
    int maxTextureHeight_ = 0;
    DisplayLayout layout_;
    bool layoutStale_ = true;
};

}  // namespace pc
