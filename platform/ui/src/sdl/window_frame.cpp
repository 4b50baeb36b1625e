#include "sdl/window_frame.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Copies rectangle `r` of the raster into `surface`. The raster's ARGB32 words
// are SDL's ARGB8888; an opaque frame is the same bytes in XRGB8888 (RGB888),
// the usual format of a 24-bit visual. Other formats are converted.
void copy_rect(const FrameRaster& raster, SDL_Surface* surface, const PixelRect& r) {
    const auto* from = reinterpret_cast<const unsigned char*>(raster.row(r.y) + r.x);
    auto* to = static_cast<unsigned char*>(surface->pixels) + static_cast<std::size_t>(r.y) * surface->pitch +
               static_cast<std::size_t>(r.x) * surface->format->BytesPerPixel;
    auto from_pitch = raster.stride_bytes();
    Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        for (int y = 0; y < r.height; ++y)
            std::memcpy(to + static_cast<std::size_t>(y) * surface->pitch, from + y * from_pitch, r.width * 4u);
        return;
    }
    SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_ARGB8888, from, static_cast<int>(from_pitch), format, to,
                      surface->pitch);
}

}  // namespace

WindowFrame::WindowFrame(SDL_Window* window, TextSystem* text, RasterOptions options,
                         std::shared_ptr<Dispatcher> loader, std::function<void()> on_loaded)
    : window_(window), raster_(text, std::move(options), std::move(loader), std::move(on_loaded)) {}

Result<std::unique_ptr<WindowFrame>> WindowFrame::create(SDL_Window* window, TextSystem* text, RasterOptions options,
                                                         std::shared_ptr<Dispatcher> image_loader,
                                                         std::function<void()> on_image_loaded) {
    // SDL would otherwise back the surface with a texture of whatever GL it
    // finds; without a GPU that is a software GL whose threads redraw the whole
    // window for every frame. The environment variable of the same hint wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::unique_ptr<WindowFrame>(
        new WindowFrame(window, text, std::move(options), std::move(image_loader), std::move(on_image_loaded)));
}

FrameDamage WindowFrame::present(const Scene& scene, Size size) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // SDL makes the surface again after a resize, possibly at the same address
    // and size as the last one: a surface this frame has seen carries its mark.
    bool new_surface = surface && surface->userdata != this;
    if (surface) surface->userdata = this;
    // The raster paints straight into a surface of its own pixel layout, which
    // then needs no copy; a new surface holds none of its pixels yet.
    const bool direct = surface && !SDL_MUSTLOCK(surface) && surface->pixels &&
                        (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                         surface->format->format == SDL_PIXELFORMAT_RGB888);
    if (direct)
        raster_.use_memory(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                           static_cast<std::size_t>(surface->pitch));
    else
        raster_.use_memory(nullptr, 0, 0, 0);
    if (direct && new_surface) raster_.invalidate();
    FrameDamage damage = raster_.paint(scene, size);
    shown_.clear();
    if (!surface || !raster_.row(0)) return damage;
    const bool painted_there = raster_.row(0) == surface->pixels;
    PixelRect whole{0, 0, std::min(surface->w, raster_.width()), std::min(surface->h, raster_.height())};
    if (std::exchange(show_all_, false) || new_surface || damage.full) shown_.push_back(whole);
    else
        for (auto& r : damage.rects)
            if (auto cut = r.intersected(whole); !cut.empty()) shown_.push_back(cut);
    if (shown_.empty()) return damage;
    if (!painted_there && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        show_all_ = true;
        shown_.clear();
        return damage;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(shown_.size());
    for (auto& r : shown_) {
        if (!painted_there) copy_rect(raster_, surface, r);
        rects.push_back({r.x, r.y, r.width, r.height});
    }
    if (!painted_there && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // A failed update leaves the screen behind: the next frame shows it all.
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) show_all_ = true;
    return damage;
}

}  // namespace platform
