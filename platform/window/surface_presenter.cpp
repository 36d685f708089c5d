#include "surface_presenter.h"

#include <algorithm>
#include <utility>

namespace pc {

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window, std::string& error) {
    std::unique_ptr<SurfacePresenter> presenter(new SurfacePresenter(window));
    if (!presenter->Prepare()) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_FillRect(presenter->surface_, nullptr, 0);
    SDL_UpdateWindowSurface(window);
    return presenter;
}

SurfacePresenter::~SurfacePresenter() {
    if (shadow_) SDL_FreeSurface(shadow_);
}

namespace {

// Rows of the picture whose changes are found and redone together: a text
// row of the screen.
constexpr int kBandRows = 16;

}  // namespace

void SurfacePresenter::Upload(Frame& frame) {
    if (frame.width != shown_.width || frame.height != shown_.height) {
        layoutStale_ = true;
        changed_.clear();
    } else {
        const std::vector<PixelRect> bands =
            ChangedBands(shown_.pixels.data(), frame.pixels.data(), frame.width, frame.height, kBandRows);
        changed_.resize(bands.size());
        for (size_t i = 0; i < bands.size(); ++i) changed_[i] = Union(changed_[i], bands[i]);
    }
    std::swap(shown_, frame);
}

// The window's surface as it is now (a resize makes SDL replace it), laid
// out for the picture; false when there is none.
bool SurfacePresenter::Prepare() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        layoutStale_ = true;
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        if (surface->format->format != SDL_PIXELFORMAT_RGB888) {
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (shadow_ == nullptr) return false;
            SDL_SetSurfaceBlendMode(shadow_, SDL_BLENDMODE_NONE);
        }
    }
    return true;
}

void SurfacePresenter::Send(const std::vector<SDL_Rect>& rects) {
    if (shadow_) {
        for (const SDL_Rect& rect : rects) {
            SDL_Rect area = rect;
            SDL_BlitSurface(shadow_, &rect, surface_, &area);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SurfacePresenter::Present() {
    if (!Prepare()) return;
    const bool haveScreen = shown_.width > 0 && !shown_.pixels.empty();
    SDL_Surface* canvas = Canvas();
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
    auto* pixels = static_cast<uint32_t*>(canvas->pixels);
    const int pitch = canvas->pitch / 4;
    sent_.clear();
    const SDL_Rect whole{0, 0, surfaceWidth_, surfaceHeight_};
    if (layoutStale_) {
        // Bars and picture anew.
        layoutStale_ = false;
        SDL_FillRect(canvas, nullptr, 0);
        if (haveScreen) {
            layout_ = ComputeDisplayLayout(shown_.width, shown_.height, surfaceWidth_, surfaceHeight_);
            scaler_.Configure(shown_.width, shown_.height, layout_);
            scaler_.Scale(shown_.pixels.data(), {0, 0, layout_.width, layout_.height},
                          pixels + static_cast<size_t>(layout_.y) * pitch + layout_.x, pitch);
        }
        sent_.push_back(whole);
    } else if (haveScreen) {
        // Neighbouring bands may share an output row (one blended from both);
        // it is redone the same either time.
        for (const PixelRect& band : JoinBands(changed_)) {
            const PixelRect area = scaler_.OutputOf(band);
            if (area.Empty()) continue;
            scaler_.Scale(shown_.pixels.data(), area, pixels + static_cast<size_t>(layout_.y) * pitch + layout_.x,
                          pitch);
            sent_.push_back({layout_.x + area.x, layout_.y + area.y, area.width, area.height});
        }
    }
    std::fill(changed_.begin(), changed_.end(), PixelRect{});
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (contentLost_) {
        contentLost_ = false;
        sent_.assign(1, whole);
    }
    if (!sent_.empty() && whole.w > 0 && whole.h > 0) Send(sent_);
}

}  // namespace pc
