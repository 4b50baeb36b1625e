#pragma once

// The frame path of one SDL window: the window's FrameRaster, repainted where
// the scene changed, and the window surface it is shown through. The raster
// paints straight into the surface when the surface has its pixel layout
// (ARGB8888 or XRGB8888) and size; otherwise the repainted rectangles are
// copied into it. Only those rectangles are put on screen; a cursor blink
// costs its few small rectangles, not a window.
//
// The window surface is SDL's framebuffer of the window: on X11 an XImage in
// shared memory put into the window with XShmPutImage, rectangle by rectangle,
// with no GL driver loaded. `create` asks SDL for that native framebuffer; the
// environment variable SDL_FRAMEBUFFER_ACCELERATION (SDL's own, "1" or a
// render driver such as "opengl") still makes SDL back the surface with a
// texture of a GPU renderer instead, for displays where that is cheaper.
//
// The whole frame is put on screen after the surface was made again (a new
// size), after `show_all` (the window was exposed) and on a full repaint.
// UI thread only; the surface belongs to SDL's window.

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/raster.hpp"
#include "platform/result.hpp"

namespace platform {

class WindowFrame {
public:
    // The frame path of `window`; never fails once SDL has a window.
    static Result<std::unique_ptr<WindowFrame>> create(SDL_Window* window, TextSystem* text, RasterOptions options,
                                                      std::shared_ptr<Dispatcher> image_loader = nullptr,
                                                      std::function<void()> on_image_loaded = {});
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // Paints `scene` for `size` logical pixels and puts what changed on screen.
    // Returns what the raster repainted.
    FrameDamage present(const Scene& scene, Size size);
    // The next present puts the whole frame on screen, changed or not (after
    // an expose or a resize the window's pixels are not ours to trust).
    void show_all() { show_all_ = true; }
    FrameRaster& raster() { return raster_; }
    // The rectangles the last present put on screen, in device pixels.
    const std::vector<PixelRect>& shown() const { return shown_; }

private:
    WindowFrame(SDL_Window* window, TextSystem* text, RasterOptions options, std::shared_ptr<Dispatcher> loader,
                std::function<void()> on_loaded);

    SDL_Window* window_ = nullptr;
    bool show_all_ = true;
    std::vector<PixelRect> shown_;
    FrameRaster raster_;
};

}  // namespace platform
