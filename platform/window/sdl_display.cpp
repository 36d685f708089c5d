#include "sdl_display.h"

#include <algorithm>
#include <cstdint>

namespace pc {

namespace {

// Room for the title bar and frame that the window manager adds.
constexpr int kDecorationHeight = 48;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

DisplayLayout ComputeDisplayLayout(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight,
                                   int maxTextureWidth, int maxTextureHeight) {
    DisplayLayout layout;
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    if (static_cast<int64_t>(areaWidth) * 3 <= static_cast<int64_t>(areaHeight) * 4) {
        layout.width = areaWidth;
        layout.height = std::max(1, (areaWidth * 3 + 2) / 4);
    } else {
        layout.height = areaHeight;
        layout.width = std::max(1, (areaHeight * 4 + 1) / 3);
    }
    layout.x = (areaWidth - layout.width) / 2;
    layout.y = (areaHeight - layout.height) / 2;
    layout.scaleX = std::max(1, CeilDiv(layout.width, sourceWidth));
    layout.scaleY = std::max(1, CeilDiv(layout.height, sourceHeight));
    if (maxTextureWidth > 0) layout.scaleX = std::max(1, std::min(layout.scaleX, maxTextureWidth / sourceWidth));
    if (maxTextureHeight > 0) layout.scaleY = std::max(1, std::min(layout.scaleY, maxTextureHeight / sourceHeight));
    return layout;
}

WindowSize ChooseWindowSize(int usableWidth, int usableHeight) {
    constexpr WindowSize kComfortable{960, 720};
    const int height = usableHeight - kDecorationHeight;
    if (usableWidth >= kComfortable.width && height >= kComfortable.height) return kComfortable;
    const int units = std::max(80, std::min(usableWidth / 4, height / 3));
    return {units * 4, units * 3};
}

std::unique_ptr<SdlDisplay> SdlDisplay::Create(std::string_view title, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    const WindowSize size = ChooseWindowSize(usable.w, usable.h);
    const std::string name(title);
    SDL_Window* window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                          size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // Presenting waits for the monitor; the program's clock runs on another thread.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(window, renderer));
}

SdlDisplay::SdlDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        canUseTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

SdlDisplay::~SdlDisplay() {
    DropTextures();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void SdlDisplay::DropTextures() {
    if (screen_) SDL_DestroyTexture(screen_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    screen_ = nullptr;
    enlarged_ = nullptr;
    layoutStale_ = true;
}

bool SdlDisplay::IsFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlDisplay::ToggleFullscreen() {
    const bool toFullscreen = !IsFullscreen();
    SDL_SetWindowFullscreen(window_, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(toFullscreen ? SDL_DISABLE : SDL_ENABLE);
    layoutStale_ = true;
    presentAgain_ = true;
}

void SdlDisplay::OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        layoutStale_ = true;
        presentAgain_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: presentAgain_ = true; break;
    default: break;
    }
}

void SdlDisplay::OnRenderDeviceReset() {
    // The textures are gone with the device: the next frame is drawn anew.
    DropTextures();
    drawAgain_ = true;
}

void SdlDisplay::Draw(const Vga& vga, const BiosDataArea& bda, int64_t frame) {
    drawAgain_ = false;
    RenderScreen(vga, bda, frame, frame_);
    int width = 0, height = 0;
    if (screen_) SDL_QueryTexture(screen_, nullptr, nullptr, &width, &height);
    if (!screen_ || width != frame_.width || height != frame_.height) {
        DropTextures();
        screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                    frame_.height);
        if (screen_) SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    }
    if (screen_) SDL_UpdateTexture(screen_, nullptr, frame_.pixels.data(), frame_.width * 4);
}

void SdlDisplay::UpdateLayout() {
    if (!layoutStale_ || !screen_) return;
    layoutStale_ = false;
    int areaWidth = 0, areaHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &areaWidth, &areaHeight);
    layout_ = ComputeDisplayLayout(frame_.width, frame_.height, areaWidth, areaHeight, maxTextureWidth_,
                                   maxTextureHeight_);
    const int width = frame_.width * layout_.scaleX;
    const int height = frame_.height * layout_.scaleY;
    int oldWidth = 0, oldHeight = 0;
    if (enlarged_) SDL_QueryTexture(enlarged_, nullptr, nullptr, &oldWidth, &oldHeight);
    if (enlarged_ && oldWidth == width && oldHeight == height) return;
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
    if (!canUseTargets_) return;   // then the screen is filtered straight to the window
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
}

void SdlDisplay::Present() {
    presentAgain_ = false;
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
