#include "renderer_presenter.h"

namespace pc {

RendererPresenter::RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        canUseTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

RendererPresenter::~RendererPresenter() {
    DropTextures();
    SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::DropTextures() {
    if (screen_) SDL_DestroyTexture(screen_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    screen_ = nullptr;
    enlarged_ = nullptr;
    layoutStale_ = true;
}

bool RendererPresenter::DeviceReset() {
    // The textures are gone with the device: the next frame is drawn anew.
    DropTextures();
    return true;
}

void RendererPresenter::Upload(Frame& frame) {
    if (!screen_ || screenWidth_ != frame.width || screenHeight_ != frame.height) {
        DropTextures();
        screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                    frame.height);
        if (screen_) SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
        screenWidth_ = frame.width;
        screenHeight_ = frame.height;
    }
    if (screen_) SDL_UpdateTexture(screen_, nullptr, frame.pixels.data(), frame.width * 4);
}

void RendererPresenter::UpdateLayout() {
    if (!layoutStale_ || !screen_) return;
    layoutStale_ = false;
    int areaWidth = 0, areaHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &areaWidth, &areaHeight);
    layout_ = ComputeDisplayLayout(screenWidth_, screenHeight_, areaWidth, areaHeight, maxTextureWidth_,
                                   maxTextureHeight_);
    const int width = screenWidth_ * layout_.scaleX;
    const int height = screenHeight_ * layout_.scaleY;
    int oldWidth = 0, oldHeight = 0;
    if (enlarged_) SDL_QueryTexture(enlarged_, nullptr, nullptr, &oldWidth, &oldHeight);
    if (enlarged_ && oldWidth == width && oldHeight == height) return;
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
    if (!canUseTargets_) return;   // then the screen is filtered straight to the window
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
}

void RendererPresenter::Present() {
    UpdateLayout();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_Texture* picture = screen_;
    if (screen_ && enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
        SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        picture = enlarged_;
    }
    SDL_RenderClear(renderer_);
    if (picture) {
        const SDL_Rect target{layout_.x, layout_.y, layout_.width, layout_.height};
        SDL_RenderCopy(renderer_, picture, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace pc
