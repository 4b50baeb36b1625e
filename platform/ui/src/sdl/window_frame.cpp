#include "sdl/window_frame.hpp"

#include <string>

namespace platform {

WindowFrame::WindowFrame(SDL_Renderer* renderer, TextSystem* text, RasterOptions options,
                         std::shared_ptr<Dispatcher> loader, std::function<void()> on_loaded)
    : renderer_(renderer), raster_(text, std::move(options), std::move(loader), std::move(on_loaded)) {}

WindowFrame::~WindowFrame() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

Result<std::unique_ptr<WindowFrame>> WindowFrame::create(SDL_Window* window, TextSystem* text, RasterOptions options,
                                                         std::shared_ptr<Dispatcher> image_loader,
                                                         std::function<void()> on_image_loaded) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Error(std::string("Failed to draw into the window: ") + SDL_GetError());
    return std::unique_ptr<WindowFrame>(
        new WindowFrame(renderer, text, std::move(options), std::move(image_loader), std::move(on_image_loaded)));
}

FrameDamage WindowFrame::present(const Scene& scene, Size size) {
    FrameDamage damage = raster_.paint(scene, size);
    int w = raster_.width(), h = raster_.height();
    bool upload_all = false;
    if (!texture_ || w != texture_width_ || h != texture_height_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        texture_width_ = texture_ ? w : 0;
        texture_height_ = texture_ ? h : 0;
        // The frame is opaque: copied as it is, never blended.
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        upload_all = true;
    }
    if (!texture_ || !raster_.row(0)) return damage;
    auto upload = [&](const PixelRect& r) {
        SDL_Rect rect{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(texture_, &rect, raster_.row(r.y) + r.x, static_cast<int>(raster_.stride_bytes()));
    };
    if (upload_all) upload({0, 0, w, h});
    else
        for (auto& r : damage.rects) upload(r);
    // The renderer's back buffer is undefined after a present: the whole
    // texture is drawn each frame (a copy on the renderer's side, not a raster).
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return damage;
}

}  // namespace platform
