// The enlargement kept in colour numbers must show, after every change, what
// rendering the screen in colours and enlarging all of it with SharpScaler
// shows: through fades, blinking, typed cells and mode changes, in the
// window's surface as well as on its own.
#include "blend_scale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bios_data_area.h"
#include "display_layout.h"
#include "screen_render.h"
#include "sharp_scale.h"
#include "surface_presenter.h"
#include "vga.h"

namespace pc {
namespace {

// What the colour path shows: the screen rendered afresh and enlarged whole,
// into a canvas of `pitch` pixels a row whose margin stays `margin`.
std::vector<uint32_t> Reference(const Vga& vga, const BiosDataArea& bda, int64_t frame, const DisplayLayout& layout,
                                int pitch, uint32_t margin) {
    // Frame and scaler are new on each call, so nothing kept from an earlier step can hide a
    // mistake in the picture under test. The canvas is filled with the margin first and only the
    // layout's columns are scaled into it, so a write past the right edge shows as a difference
    // too.
    Frame colours;
    RenderScreen(vga, bda, frame, colours);
    SharpScaler scaler;
    scaler.Configure(colours.width, colours.height, layout);
    std::vector<uint32_t> canvas(static_cast<size_t>(pitch) * layout.height, margin);
    scaler.Scale(colours.pixels.data(), {0, 0, layout.width, layout.height}, canvas.data(), pitch);
    return canvas;
}

// The first pixel in which two canvases differ, or "" when none does.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int pitch) {
    // The size check keeps the loop from indexing past the shorter canvas. The place is reported
    // as column, then row: with a pitch of 963, index 1000 is pixel 37,1.
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "pixel " + std::to_string(i % pitch) + "," + std::to_string(i / pitch) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    return "";
}

// Holds the video state that the tests change and render from, and the steps that change it. Each
// test renders this state twice, once as colour numbers through the code under test and once
// through the full colour path, and compares the results. The surface tests derive from it and run
// the same steps.
class ScreenSteps : public ::testing::Test {
public:
    // Text in all attributes with edges everywhere, some of it blinking, and
    // a cursor; the 16 colours start dark, as a fade starts.
    void SetUp() override {
        vga.ApplyMode(0x03, true);
        // Both multipliers are odd, so 256 cells in a row run through every character and every
        // attribute before blanks are put in. Adding `cell / 256` pairs the characters with other
        // attributes in the next block: cells 0 and 256 both hold character 0, with attributes 0
        // and 1. Text rows 2, 5, 8 and so on up to 23 are blank.
        for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
            const bool blank = (cell / kTextColumns) % 3 == 2;   // rows of black between
            vga.textMemory()[cell * 2] = blank ? ' ' : static_cast<uint8_t>(cell * 7);
            vga.textMemory()[cell * 2 + 1] = blank ? 0x07 : static_cast<uint8_t>(cell * 13 + cell / 256);
        }
        bda.SetByte(bda::kCursorStartLine, 0x06);
        bda.SetByte(bda::kCursorEndLine, 0x07);
        MoveCursor(5, 3);
        Fade(8);
    }
    void MoveCursor(int column, int row) {
        bda.SetByte(bda::kCursorPosPage0, static_cast<uint8_t>(column));
        bda.SetByte(bda::kCursorPosPage0 + 1, static_cast<uint8_t>(row));
    }
    // A cell is two bytes, the character at the even offset and the attribute behind it: column 40
    // of row 12 starts at (12 * 80 + 40) * 2 = 2000.
    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        vga.textMemory()[(row * kTextColumns + column) * 2] = character;
        vga.textMemory()[(row * kTextColumns + column) * 2 + 1] = attribute;
    }
    // The 16 text colours at `level` / 63 of distinct full colours; black stays black.
    void Fade(int level) {
        // Colour 0 is left out, so a fade alone changes nothing in black areas. Bits 4, 2 and 1
        // give red, green and blue 42 each and bit 8 adds 21 to all; blue also gets the colour's
        // number and is cut at 63. Colour 9 has 21, 21 and 72, so 63 for blue, and at level 20
        // becomes 6, 6 and 20.
        for (int c = 1; c < 16; ++c) {
            const int r = (c & 4 ? 42 : 0) + (c & 8 ? 21 : 0), g = (c & 2 ? 42 : 0) + (c & 8 ? 21 : 0),
                      b = (c & 1 ? 42 : 0) + (c & 8 ? 21 : 0) + c;
            vga.StoreDacEntry(vga.TextColourEntry(c), static_cast<uint8_t>(r * level / 63),
                              static_cast<uint8_t>(g * level / 63), static_cast<uint8_t>(std::min(63, b) * level / 63));
        }
    }
    // The pixels do not depend on `palette`, which shifts only the red levels, so calling this
    // again with another value is a pure colour change. The picture uses numbers 0 to 63 in blocks
    // of 7 by 5. The colours repeat every 64 entries, and blue alone already tells those 64 apart.
    void Picture(int palette) {
        vga.ApplyMode(0x13, true);
        for (int y = 0; y < kGraphicsHeight; ++y)
            for (int x = 0; x < kGraphicsWidth; ++x)
                vga.graphicsMemory()[y * kGraphicsWidth + x] = static_cast<uint8_t>((x / 7 + (y / 5) * 3) & 63);
        for (int i = 0; i < 256; ++i)
            vga.StoreDacEntry(i, static_cast<uint8_t>((i + palette) & 63), static_cast<uint8_t>(i * 3 & 63),
                              static_cast<uint8_t>(63 - (i & 63)));
    }

    // `change` is applied first, then the screen is rendered at `frame`. An empty change still
    // makes a step, because the frame number alone moves the cursor and the characters through
    // their blinking. It takes the fixture as an argument, so a derived fixture can pass itself.
    struct Step {
        const char* what;
        int64_t frame;
        std::function<void(ScreenSteps&)> change;
    };
    // A fade, the cursor's and the characters' blinking, typed cells.
    std::vector<Step> TextSteps() const {
        // The steps build on each other and have to run in this order: the fade rises from level 8
        // at set-up to 63, and the frame numbers only grow. The last step changes colour 0, which
        // no fade touches, so the black areas must be written as well.
        return {
            {"a fade step", 1, [](ScreenSteps& s) { s.Fade(20); }},
            {"another", 2, [](ScreenSteps& s) { s.Fade(40); }},
            {"the cursor off", 8, [](ScreenSteps&) {}},
            {"cursor on, characters off", 16, [](ScreenSteps&) {}},
            {"a typed cell", 17, [](ScreenSteps& s) { s.Put(40, 12, 'A', 0x1E); }},
            {"a cell typed with a fade step", 18,
             [](ScreenSteps& s) {
                 // The full block lands right beside the 'A' typed one step earlier, and the
                 // colours change before the next render, so a single update has to handle changed
                 // numbers and changed colours together.
                 s.Put(41, 12, 0xDB, 0x4F);
                 s.Fade(63);
             }},
            {"the cursor moved", 19, [](ScreenSteps& s) { s.MoveCursor(79, 24); }},
            {"characters on", 32, [](ScreenSteps&) {}},
            {"one colour changed", 33, [](ScreenSteps& s) { s.vga.StoreDacEntry(s.vga.TextColourEntry(0), 5, 6, 7); }},
        };
    }

    Vga vga;
    BiosDataArea bda;
};

struct Size {
    int width, height;
};
// The text screen is 720x400. The 320x240 window is smaller, so the picture shrinks there; 1440 is
// exactly twice the width, while 1001 and 700 are no whole multiples of the source size.
const std::vector<Size> kWindows = {{960, 720}, {1001, 700}, {320, 240}, {1440, 1080}};

TEST_F(ScreenSteps, ThePictureKeptInColourNumbersIsTheWholeColourPictureAfterEveryStep) {
    for (const Size& window : kWindows) {
        // The steps for the previous window left their cells, cursor and colours behind, so the
        // set-up is run again by hand to start each window from the same dark screen.
        SetUp();
        const DisplayLayout layout = ComputeDisplayLayout(720, 400, window.width, window.height);
        // The three extra pixels a row keep the fill colour of the canvas, and the reference
        // expects them unchanged.
        const int pitch = layout.width + 3;
        ScreenRenderer renderer;
        ColourNumbers screen;
        BlendedPicture picture;
        std::vector<uint32_t> canvas(static_cast<size_t>(pitch) * layout.height, 0xABCDEFu);
        renderer.RenderNumbers(vga, bda, 0, screen);
        picture.Take(screen);
        // This has to come before the first `Update`: only here is the layout passed in, and the
        // whole canvas is drawn, which the updates then change in place.
        ASSERT_TRUE(picture.Redo(layout, canvas.data(), pitch));
        ASSERT_EQ(FirstDifference(canvas, Reference(vga, bda, 0, layout, pitch, 0xABCDEFu), pitch), "");
        std::vector<PixelRect> written;
        for (const Step& step : TextSteps()) {
            SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height) + ", " + step.what);
            step.change(*this);
            renderer.RenderNumbers(vga, bda, step.frame, screen);
            picture.Take(screen);
            // The canvas is carried from step to step and never drawn afresh, so a pixel that an
            // update leaves out keeps its old colour and fails at that very step. Going on would
            // compare against a canvas already wrong, hence the ASSERT.
            ASSERT_TRUE(picture.Update(canvas.data(), pitch, written));
            ASSERT_EQ(FirstDifference(canvas, Reference(vga, bda, step.frame, layout, pitch, 0xABCDEFu), pitch), "");
        }
    }
}

// Only what changed is written: a fade with black kept black leaves the
// black rows out, and a typed cell is a cell's neighbourhood.
TEST_F(ScreenSteps, OnlyThePartsThatChangedAreWritten) {
    const DisplayLayout layout = ComputeDisplayLayout(720, 400, 960, 720);
    ScreenRenderer renderer;
    ColourNumbers screen;
    BlendedPicture picture;
    std::vector<uint32_t> canvas(static_cast<size_t>(layout.width) * layout.height);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    ASSERT_TRUE(picture.Redo(layout, canvas.data(), layout.width));
    // Adds up the areas of the parts, so an overlap counts twice. One factor is widened before the
    // multiplication.
    auto pixels = [](const std::vector<PixelRect>& parts) {
        int64_t sum = 0;
        for (const PixelRect& p : parts) sum += int64_t{p.width} * p.height;
        return sum;
    };
    std::vector<PixelRect> written;
    // The frame number stays 0 throughout this test, so blinking adds no changes and each update
    // sees only the fade or the typed cell.
    Fade(30);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
    EXPECT_GT(pixels(written), int64_t{layout.width} * layout.height / 2);
    // The middle output row of each blank text row (every third) is left alone.
    for (int textRow = 2; textRow < kTextRows; textRow += 3) {
        // The middle of the cell is used because its edges may be blended with the text above and
        // below. In a layout 720 high, text row 2 gives (2 * 16 + 8) * 720 / 400 = 72. Columns are
        // not looked at: a part of any width across this row fails.
        const int y = (textRow * 16 + 8) * layout.height / 400;
        for (const PixelRect& part : written)
            EXPECT_FALSE(y >= part.y && y < part.y + part.height) << "text row " << textRow;
    }

    Put(40, 12, 'A', 0x1E);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
    EXPECT_GT(pixels(written), 0);
    // In a layout of 960x720 a 9x16 cell becomes 12 wide and 28.8 high, so 14 by 30 leaves room
    // for the blended edges only. The list is reused, so this also needs `Update` to drop the
    // parts of the fade before.
    EXPECT_LE(pixels(written), int64_t{14} * 30);

    picture.Take(screen);
    ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
    EXPECT_TRUE(written.empty());
}

// A wrong colour in the table shows, and the comparison above catches it.
TEST_F(ScreenSteps, ABrokenBlendTableShowsWrongPixels) {
    const DisplayLayout layout = ComputeDisplayLayout(720, 400, 960, 720);
    ScreenRenderer renderer;
    ColourNumbers screen;
    BlendedPicture picture;
    std::vector<uint32_t> canvas(static_cast<size_t>(layout.width) * layout.height);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    ASSERT_TRUE(picture.Redo(layout, canvas.data(), layout.width));
    // Ensures that the last index tried below does not fit in one byte, so the test covers more
    // than small indices.
    ASSERT_GT(picture.scaler().BlendCount(), 256u);
    for (size_t blend : {size_t{7}, picture.scaler().BlendCount() - 1}) {
        SCOPED_TRACE(blend);
        // Spoiling the same blend a second time puts it back, as the second comparison requires.
        // `Write` redraws the whole area with no new screen taken, so the table entry is the only
        // thing that differs between the two drawings.
        picture.scaler().SpoilBlendForTest(blend);
        picture.scaler().Write({0, 0, layout.width, layout.height}, canvas.data(), layout.width);
        EXPECT_NE(FirstDifference(canvas, Reference(vga, bda, 0, layout, layout.width, 0), layout.width), "");
        picture.scaler().SpoilBlendForTest(blend);
        picture.scaler().Write({0, 0, layout.width, layout.height}, canvas.data(), layout.width);
        EXPECT_EQ(FirstDifference(canvas, Reference(vga, bda, 0, layout, layout.width, 0), layout.width), "");
    }
}

TEST_F(ScreenSteps, APictureOf256ColoursFadesThroughTheTableToo) {
    Picture(0);
    const DisplayLayout layout = ComputeDisplayLayout(320, 200, 1001, 700);
    ScreenRenderer renderer;
    ColourNumbers screen;
    BlendedPicture picture;
    std::vector<uint32_t> canvas(static_cast<size_t>(layout.width) * layout.height);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    ASSERT_TRUE(picture.Redo(layout, canvas.data(), layout.width));
    std::vector<PixelRect> written;
    for (int step = 1; step < 4; ++step) {
        SCOPED_TRACE(step);
        Picture(step * 9);
        // The number changes from 10 to 200, which the picture did not use before. Its colour is
        // that of entry 8, as 200 is 3 * 64 + 8, so it differs visibly from the old one.
        if (step == 3) vga.graphicsMemory()[100 * kGraphicsWidth + 100] = 200;
        renderer.RenderNumbers(vga, bda, step, screen);
        picture.Take(screen);
        ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
        ASSERT_EQ(FirstDifference(canvas, Reference(vga, bda, step, layout, layout.width, 0), layout.width), "");
    }
}

// A stripe of one changed source row at each place in turn: wherever the
// output rows it touches end, the rows below it show what they did, then
// and after a fade step.
TEST(BlendedPicture, AChangedStripeLeavesTheRowsBelowItAsTheyWere) {
    const DisplayLayout layout = ComputeDisplayLayout(720, 400, 960, 720);
    std::vector<uint8_t> numbers(720u * 400u, 0);
    ColourNumbers screen;
    screen.width = 720;
    screen.height = 400;
    // The screen points into the vector, which is refilled in place and never resized, so the
    // pointer stays valid. Both calls to `Take` in a round see the same address, and the stripe
    // can be found only against what the picture kept.
    screen.numbers = numbers.data();
    screen.colourCount = 16;
    screen.colours[1] = 0x00FF8040u;
    SharpScaler scaler;
    scaler.Configure(720, 400, layout);
    // Heights 400 and 720 are in the ratio 5 to 9, so the way source rows meet output rows repeats
    // every five rows; 60 rows cover each position twelve times, the top edge included.
    for (int row = 0; row < 60; ++row) {
        SCOPED_TRACE(row);
        std::fill(numbers.begin(), numbers.end(), 0);
        BlendedPicture picture;
        picture.Take(screen);
        std::vector<uint32_t> canvas(static_cast<size_t>(layout.width) * layout.height);
        ASSERT_TRUE(picture.Redo(layout, canvas.data(), layout.width));
        std::fill_n(numbers.begin() + row * 720, 720, 1);
        picture.Take(screen);
        std::vector<PixelRect> written;
        ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
        // Captures by reference, so each call uses the numbers and colours of that moment: the
        // first gives the stripe, the second the stripe after the fade.
        auto want = [&] {
            std::vector<uint32_t> colours(numbers.size()), whole(canvas.size());
            for (size_t i = 0; i < numbers.size(); ++i) colours[i] = screen.colours[numbers[i]];
            scaler.Scale(colours.data(), {0, 0, layout.width, layout.height}, whole.data(), layout.width);
            return whole;
        };
        ASSERT_EQ(FirstDifference(canvas, want(), layout.width), "");
        // And after a fade step, which writes every row again.
        screen.colours[0] = 0x00102030u;
        picture.Take(screen);
        ASSERT_TRUE(picture.Update(canvas.data(), layout.width, written));
        ASSERT_EQ(FirstDifference(canvas, want(), layout.width), "");
        // The screen outlives the round while the picture does not, so the background is put back
        // for the next row.
        screen.colours[0] = 0;
    }
}

// Noise mixes more distinct blends than 16-bit indices can name.
TEST_F(ScreenSteps, APictureWithTooManyBlendsIsRefused) {
    vga.ApplyMode(0x13, true);
    uint32_t seed = 5;
    for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) {
        // Unsigned arithmetic wraps, which the generator relies on, and the fixed seed gives the
        // same noise on every run. The top byte is used because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        vga.graphicsMemory()[i] = static_cast<uint8_t>(seed >> 24);
    }
    const DisplayLayout layout = ComputeDisplayLayout(320, 200, 1001, 700);
    ScreenRenderer renderer;
    ColourNumbers screen;
    BlendedPicture picture;
    std::vector<uint32_t> canvas(static_cast<size_t>(layout.width) * layout.height, 0x123456u);
    renderer.RenderNumbers(vga, bda, 0, screen);
    picture.Take(screen);
    EXPECT_FALSE(picture.Redo(layout, canvas.data(), layout.width));
}

// The window's surface on SDL's dummy video driver, through the same steps,
// a mode change, a screen that falls back to enlarging colours and back.
class SurfaceSteps : public ScreenSteps {
protected:
    void SetUp() override {
        ScreenSteps::SetUp();
        // SDL picks its video driver when the subsystem starts, so the variable must be set before
        // that.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("steps", 0, 0, 960, 720, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        std::string error;
        presenter_ = SurfacePresenter::Create(window_, error);
        ASSERT_NE(presenter_, nullptr) << error;
    }
    void TearDown() override {
        // The presenter was made from the window, so it goes first. This also runs after a failed
        // set-up, when the window may still be null.
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Shows the screen at `frame` and compares the whole surface.
    std::string Show(int64_t frame) {
        // Only the renderer and presenter last from call to call, so what the surface shows
        // depends on their updates. The surface is fetched anew each time because a resize makes
        // the old one invalid.
        ColourNumbers screen;
        renderer_.RenderNumbers(vga, bda, frame, screen);
        presenter_->UploadNumbers(screen);
        presenter_->Present();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888) return "no RGB888 surface";
        // SDL gives the pitch in bytes, and this format has four bytes a pixel.
        const int pitch = surface->pitch / 4;
        std::vector<uint32_t> got(static_cast<const uint32_t*>(surface->pixels),
                                  static_cast<const uint32_t*>(surface->pixels) + static_cast<size_t>(pitch) * surface->h);
        Frame colours;
        RenderScreen(vga, bda, frame, colours);
        const DisplayLayout layout = ComputeDisplayLayout(colours.width, colours.height, surface->w, surface->h);
        // Black everywhere outside the layout, so bars beside the picture that were not cleared
        // count as differences.
        std::vector<uint32_t> want(got.size(), 0);
        SharpScaler scaler;
        scaler.Configure(colours.width, colours.height, layout);
        scaler.Scale(colours.pixels.data(), {0, 0, layout.width, layout.height},
                     want.data() + static_cast<size_t>(layout.y) * pitch + layout.x, pitch);
        return FirstDifference(got, want, pitch);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SurfacePresenter> presenter_;
    ScreenRenderer renderer_;
};

TEST_F(SurfaceSteps, TheSurfaceShowsTheWholeColourPictureAfterEveryStep) {
    ASSERT_EQ(Show(0), "");
    for (const Step& step : TextSteps()) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        ASSERT_EQ(Show(step.frame), "");
    }
    Picture(0);
    EXPECT_EQ(Show(40), "") << "mode 13h";
    Picture(30);
    EXPECT_EQ(Show(41), "") << "its fade";
    uint32_t seed = 9;
    for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) {
        seed = seed * 1664525u + 1013904223u;
        vga.graphicsMemory()[i] = static_cast<uint8_t>(seed >> 24);
    }
    // Noise and size change together, at the size where the test above has its noise refused. The
    // presenter is told of the new size before the next picture is shown.
    SDL_SetWindowSize(window_, 1001, 700);
    presenter_->AreaResized();
    EXPECT_EQ(Show(42), "") << "noise, enlarged in colours";
    vga.StoreDacEntry(3, 1, 2, 3);
    vga.graphicsMemory()[5] = 9;
    EXPECT_EQ(Show(43), "") << "noise changed";
    // Leaves the noise for a text screen, then fades it, so the way back from enlarging colours is
    // checked for a whole picture and for an update after it.
    vga.ApplyMode(0x03, true);
    Put(0, 0, 'x', 0x0F);
    EXPECT_EQ(Show(44), "") << "text again";
    Fade(50);
    EXPECT_EQ(Show(45), "") << "its fade";
}

}  // namespace
}  // namespace pc
