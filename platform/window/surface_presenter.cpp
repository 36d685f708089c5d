/*
 * Keeps the window's surface in step with the last uploaded picture. The uploads only store a
 * picture and, for colours, note which bands differ; the drawing waits for Present, so several
 * uploads may come before one. Present calls Prepare first, because a replaced surface makes the
 * layout stale, and a stale layout sends it through RedoWhole. That sets the layout, scaler and
 * blending choice which RedoBlends and RedoPixels then rely on for partial updates. These collect
 * window rectangles in sent_, which Send passes to SDL once the canvas is unlocked.
 */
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
    if (numbers_) {
        // While picture_ did the blending, shown_ was not kept up to date, so differences from it
        // would miss parts of the canvas: the whole picture has to be redone.
        numbers_ = false;
        layoutStale_ = true;
    }
    TakePixels(frame);
}

void SurfacePresenter::TakePixels(Frame& frame) {
    if (frame.width != shown_.width || frame.height != shown_.height) {
        layoutStale_ = true;
        changed_.clear();
    } else {
        const std::vector<PixelRect> bands =
            ChangedBands(shown_.pixels.data(), frame.pixels.data(), frame.width, frame.height, kBandRows);
        // The areas add up over uploads until Present empties them. After a clear, resize supplies
        // empty rectangles, to which Union adds the new ones. A picture of 350 rows has 22 bands,
        // the last of 14 rows.
        changed_.resize(bands.size());
        for (size_t i = 0; i < bands.size(); ++i) changed_[i] = Union(changed_[i], bands[i]);
    }
    // Swapping avoids a copy; the caller gets the previous picture back in its frame. The
    // comparison above must come first, while shown_ is still the old one.
    std::swap(shown_, frame);
}

void SurfacePresenter::UploadNumbers(const ColourNumbers& screen) {
    // The sizes are compared before Take replaces the old screen.
    if (!numbers_ || screen.width != picture_.width() || screen.height != picture_.height()) {
        numbers_ = true;
        layoutStale_ = true;
    }
    picture_.Take(screen);
}

// The screen in colours, for SharpScaler.
void SurfacePresenter::ExpandNumbers(Frame& frame) const {
    frame.width = picture_.width();
    frame.height = picture_.height();
    frame.pixels.resize(picture_.numbers().size());
    const std::array<uint32_t, 256>& colours = picture_.colours();
    const uint8_t* number = picture_.numbers().data();
    for (uint32_t& pixel : frame.pixels) pixel = colours[*number++];
}

bool SurfacePresenter::HaveScreen() const {
    if (numbers_) return picture_.width() > 0 && !picture_.numbers().empty();
    return shown_.width > 0 && !shown_.pixels.empty();
}

// The window's surface as it is now (a resize makes SDL replace it), laid
// out for the picture; false when there is none.
bool SurfacePresenter::Prepare() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    // Size is checked as well as address, since a new surface may be allocated where the old one
    // was.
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
            // SDL writes the clipped rectangle back into the destination argument, so it gets a
            // copy and `rects` stays as it was for the update below.
            SDL_Rect area = rect;
            SDL_BlitSurface(shadow_, &rect, surface_, &area);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// Lays the picture out anew in the canvas (`pixels`, `pitch` a row) and writes it all.
void SurfacePresenter::RedoWhole(uint32_t* pixels, int pitch) {
    const int width = numbers_ ? picture_.width() : shown_.width;
    const int height = numbers_ ? picture_.height() : shown_.height;
    layout_ = ComputeDisplayLayout(width, height, surfaceWidth_, surfaceHeight_);
    scaler_.Configure(width, height, layout_);
    uint32_t* picture = pixels + static_cast<size_t>(layout_.y) * pitch + layout_.x;
    if (numbers_) {
        blending_ = picture_.Redo(layout_, picture, pitch);
        if (blending_) return;
        // Without blending, shown_ becomes the base that the next Present compares its expanded
        // screen with. Band areas noted for an earlier picture no longer apply.
        ExpandNumbers(shown_);
        changed_.clear();
    }
    scaler_.Scale(shown_.pixels.data(), {0, 0, layout_.width, layout_.height}, picture, pitch);
}

// False when the screen's blends no longer fit its table.
bool SurfacePresenter::RedoBlends(uint32_t* picture, int pitch) {
    if (!picture_.Update(picture, pitch, written_)) return false;
    // From the picture's corner to the window's: with the layout at 80,0 an area at 10,32 is sent
    // as 90,32.
    for (const PixelRect& area : written_)
        sent_.push_back({layout_.x + area.x, layout_.y + area.y, area.width, area.height});
    return true;
}

void SurfacePresenter::RedoPixels(uint32_t* picture, int pitch) {
    // Neighbouring bands may share an output row (one blended from both);
    // it is redone the same either time.
    for (const PixelRect& band : JoinBands(changed_)) {
        const PixelRect area = scaler_.OutputOf(band);
        if (area.Empty()) continue;
        scaler_.Scale(shown_.pixels.data(), area, picture, pitch);
        sent_.push_back({layout_.x + area.x, layout_.y + area.y, area.width, area.height});
    }
}

void SurfacePresenter::Present() {
    if (!Prepare()) return;
    const bool haveScreen = HaveScreen();
    SDL_Surface* canvas = Canvas();
    // Returning here leaves the noted changes and flags in place for the next Present.
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
    auto* pixels = static_cast<uint32_t*>(canvas->pixels);
    // SDL gives the pitch in bytes, the scalers count pixels: 2560 bytes are 640.
    const int pitch = canvas->pitch / 4;
    // Valid only while the layout is current; RedoWhole works out its own corner after computing
    // the new one.
    uint32_t* picture = pixels + static_cast<size_t>(layout_.y) * pitch + layout_.x;
    sent_.clear();
    const SDL_Rect whole{0, 0, surfaceWidth_, surfaceHeight_};
    bool redoWhole = layoutStale_;
    if (!redoWhole && haveScreen) {
        if (numbers_ && blending_) {
            redoWhole = !RedoBlends(picture, pitch);
        } else {
            if (numbers_) {
                ExpandNumbers(spare_);
                TakePixels(spare_);
            }
            RedoPixels(picture, pitch);
        }
    }
    if (redoWhole) {
        // Bars and picture anew.
        layoutStale_ = false;
        SDL_FillRect(canvas, nullptr, 0);
        if (haveScreen) RedoWhole(pixels, pitch);
        sent_.assign(1, whole);
    }
    std::fill(changed_.begin(), changed_.end(), PixelRect{});
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    // The canvas still holds the picture, so it is sent whole again without being rescaled.
    if (contentLost_) {
        contentLost_ = false;
        sent_.assign(1, whole);
    }
    if (!sent_.empty() && whole.w > 0 && whole.h > 0) Send(sent_);
}

}  // namespace pc
