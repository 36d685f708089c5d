#include "sdl_display.h"

#include <algorithm>

#include "renderer_presenter.h"
#include "surface_presenter.h"
#include "x11_window_manager.h"

namespace pc {

namespace {

// The window's surface, else SDL's own software renderer.
std::unique_ptr<Presenter> OpenSoftware(SDL_Window* window, std::string& error) {
    // The surface is the X server's shared memory, not an OpenGL texture
    // (unless SDL_FRAMEBUFFER_ACCELERATION in the environment says otherwise).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (std::unique_ptr<Presenter> surface = SurfacePresenter::Create(window, error)) return surface;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<RendererPresenter>(renderer);
}

std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, PresentationPath requested, std::string& error) {
    const PresentationPath path = PathFromEnvironment(requested);
    if (path == PresentationPath::Software) return OpenSoftware(window, error);
    if (path == PresentationPath::Automatic && !ServerMayRenderOnGpu(window)) return OpenSoftware(window, error);
    // Presenting waits for the monitor; the program's clock runs on another thread.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer != nullptr && path == PresentationPath::Automatic && RendersInSoftware(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr) return OpenSoftware(window, error);
    return std::make_unique<RendererPresenter>(renderer);
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Create(std::string_view title, std::string& error, PresentationPath path) {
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
    SDL_SetWindowMinimumSize(window, 320, 240);
    std::unique_ptr<Presenter> presenter = OpenPresenter(window, path, error);
    if (!presenter) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(window, std::move(presenter)));
}

SdlDisplay::SdlDisplay(SDL_Window* window, std::unique_ptr<Presenter> presenter)
    : window_(window), presenter_(std::move(presenter)) {}

SdlDisplay::~SdlDisplay() {
    presenter_.reset();
    SDL_DestroyWindow(window_);
}

bool SdlDisplay::IsFullscreen() const {
    return coveringScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlDisplay::ToggleFullscreen() {
    const bool toFullscreen = !IsFullscreen();
    if (coveringScreen_ || (toFullscreen && !WindowManagerDoesFullscreen(window_)))
        CoverScreen(toFullscreen);
    else
        SDL_SetWindowFullscreen(window_, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(toFullscreen ? SDL_DISABLE : SDL_ENABLE);
    presenter_->AreaResized();
    presentAgain_ = true;
}

// Fullscreen without a window manager: the window itself, without borders,
// moved and sized to its screen, and back to where and how large it was. The
// X server does each at once, and the size change comes back as the
// window's own event, as any resize does.
void SdlDisplay::CoverScreen(bool cover) {
    if (cover) {
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
    }
    coveringScreen_ = cover;
}

void SdlDisplay::OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        presenter_->AreaResized();
        presentAgain_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        presenter_->ContentLost();
        presentAgain_ = true;
        break;
    default: break;
    }
}

void SdlDisplay::OnRenderTargetsReset() {
    presenter_->ContentLost();
    presentAgain_ = true;
}

void SdlDisplay::OnRenderDeviceReset() {
    if (presenter_->DeviceReset()) drawAgain_ = true;
}

void SdlDisplay::Draw(const Vga& vga, const BiosDataArea& bda, int64_t frame) {
    drawAgain_ = false;
    if (presenter_->TakesColourNumbers()) {
        renderer_.RenderNumbers(vga, bda, frame, numbers_);
        presenter_->UploadNumbers(numbers_);
        return;
    }
    renderer_.Render(vga, bda, frame, frame_);
    presenter_->Upload(frame_);
}

void SdlDisplay::Present() {
    presentAgain_ = false;
    presenter_->Present();
}

}  // namespace pc
