// The SDL window's frame path on SDL's offscreen video driver: what reaches the
// window surface, and how much of it each frame puts on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "scene_fixtures.hpp"
#include "sdl/window_frame.hpp"

namespace window_frame_test {

using namespace platform;
using platform::test::hex;
using platform::test::quad;

class WindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("frame", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        RasterOptions options;
        options.clear_color = hex(0xffffff);
        auto made = WindowFrame::create(window, nullptr, options);
        ASSERT_TRUE(made);
        frame = std::move(made).value();
    }
    void TearDown() override {
        frame.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A page with a caret at `caret_x`, and optionally a red box.
    static Scene page(float caret_x, bool box = false) {
        Scene scene;
        scene.insert(quad(bounds(0, 0, 200, 20), hex(0x2563eb)));
        scene.insert(quad(bounds(caret_x, 40, 2, 14), hex(0x000000)));
        if (box) scene.insert(quad(bounds(150, 70, 30, 20), hex(0xff0000)));
        return scene;
    }

    // Whether the window surface holds, where the frame reaches, every pixel
    // a full paint of `scene` at `size` gives (the raster may paint straight
    // into the surface, so the surface is held against a paint of its own).
    ::testing::AssertionResult surface_shows(const Scene& scene, Size size) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s) return ::testing::AssertionFailure() << SDL_GetError();
        RasterOptions options;
        options.clear_color = hex(0xffffff);
        RasterImage want = rasterize_scene(scene, size, nullptr, options);
        auto& raster = frame->raster();
        if (raster.width() != want.width || raster.height() != want.height)
            return ::testing::AssertionFailure() << "raster " << raster.width() << "x" << raster.height() << ", scene "
                                                 << want.width << "x" << want.height;
        for (int y = 0; y < std::min(s->h, want.height); ++y) {
            auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < std::min(s->w, want.width); ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], s->format, &r, &g, &b);
                std::uint32_t painted = want.pixel(x, y) & 0xffffffu;
                std::uint32_t got = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
                if (got != painted)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex << got
                                                         << " on screen, " << painted << " painted";
            }
        }
        return ::testing::AssertionSuccess();
    }

    static long long area(const std::vector<PixelRect>& rects) {
        long long a = 0;
        for (auto& r : rects) a += r.area();
        return a;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<WindowFrame> frame;
};

TEST_F(WindowFrameTest, OnlyWhatChangedIsPutOnScreenAndTheScreenMatchesTheFrame) {
    const long long whole = 200 * 100;
    struct Step {
        const char* what;
        float caret_x;
        bool box;
        bool show_all;
        long long min_area, max_area;  // of the rectangles put on screen
        Size size = {200, 100};
    } steps[] = {
        {"the first frame", 10, false, false, whole, whole},
        {"nothing changed", 10, false, false, 0, 0},
        {"the caret moved", 12, false, false, 1, whole / 10},
        {"a box appeared", 12, true, false, 30 * 20, whole / 4},
        {"an expose", 12, true, true, whole, whole},
        {"the box went away", 12, false, false, 30 * 20, whole / 4},
        // A frame of another size than the surface keeps an image of its own.
        {"a smaller frame", 12, true, false, 180 * 90, 180 * 90, {180, 90}},
        {"the caret moved on it", 14, true, false, 1, whole / 10, {180, 90}},
        {"the window's size again", 14, true, false, whole, whole},
        {"the box went away again", 14, false, false, 30 * 20, whole / 4},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.show_all) frame->show_all();
        Scene scene = page(step.caret_x, step.box);
        frame->present(scene, step.size);
        long long a = area(frame->shown());
        EXPECT_GE(a, step.min_area);
        EXPECT_LE(a, step.max_area);
        EXPECT_TRUE(surface_shows(scene, step.size));
    }
}

TEST_F(WindowFrameTest, ANewSurfaceIsShownWhole) {
    frame->present(page(10), {200, 100});
    SDL_SetWindowSize(window, 300, 150);
    frame->present(page(10, true), {300, 150});
    EXPECT_EQ(area(frame->shown()), 300 * 150);
    EXPECT_TRUE(surface_shows(page(10, true), {300, 150}));
    // Resized and back before the next frame: the raster, of the same size as
    // before and with the same scene, repaints nothing, yet the surface is new.
    // What a new surface holds is not the frame's (here: a colour of its own).
    SDL_SetWindowSize(window, 400, 200);
    SDL_GetWindowSurface(window);
    SDL_SetWindowSize(window, 300, 150);
    SDL_Surface* fresh = SDL_GetWindowSurface(window);
    ASSERT_NE(fresh, nullptr) << SDL_GetError();
    SDL_FillRect(fresh, nullptr, SDL_MapRGB(fresh->format, 0x12, 0x34, 0x56));
    frame->present(page(10, true), {300, 150});
    EXPECT_EQ(area(frame->shown()), 300 * 150);
    EXPECT_TRUE(surface_shows(page(10, true), {300, 150}));
}

}  // namespace window_frame_test
