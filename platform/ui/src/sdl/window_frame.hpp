#pragma once

// The frame path of one SDL window: the window's FrameRaster, repainted where
// the scene changed, and one streaming texture in the raster's own pixel
// layout (ARGB8888 is cairo's ARGB32 word), so only the repainted rectangles
// are copied up and no pixel is converted. Surface and texture are made again
// only when the device size changes. UI thread only; owns the renderer.

#include <SDL2/SDL.h>

#include <functional>
#include <memory>

#include "platform/raster.hpp"
#include "platform/result.hpp"

namespace platform {

class WindowFrame {
public:
    // A renderer for `window` (hardware when SDL has one, else software).
    static Result<std::unique_ptr<WindowFrame>> create(SDL_Window* window, TextSystem* text, RasterOptions options,
                                                      std::shared_ptr<Dispatcher> image_loader = nullptr,
                                                      std::function<void()> on_image_loaded = {});
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // Paints `scene` for `size` logical pixels, uploads what changed and shows
    // the frame (the texture is stretched over the window's drawable area).
    FrameDamage present(const Scene& scene, Size size);
    FrameRaster& raster() { return raster_; }

private:
    WindowFrame(SDL_Renderer* renderer, TextSystem* text, RasterOptions options, std::shared_ptr<Dispatcher> loader,
                std::function<void()> on_loaded);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    FrameRaster raster_;
};

}  // namespace platform
