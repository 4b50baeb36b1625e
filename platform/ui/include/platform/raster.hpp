#pragma once

// Rasterising a recorded scene with cairo: what the window backend paints
// into its surface, and what tests use to check pixels of a scene.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_damage.hpp"
#include "platform/assets.hpp"
#include "platform/geometry.hpp"
#include "platform/result.hpp"
#include "platform/scene.hpp"
#include "platform/text_system.hpp"

namespace platform {

class Dispatcher;

// Premultiplied ARGB, one 32-bit word per pixel, rows of `width` pixels.
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t alpha(int x, int y) const { return pixel(x, y) >> 24; }
    // Un-premultiplied 0xRRGGBBAA.
    std::uint32_t rgba(int x, int y) const;
};

struct RasterOptions {
    float scale_factor = 1;  // device pixels per logical pixel
    std::optional<Hsla> clear_color;  // transparent when absent
    // Files compiled into the program, looked up first for relative SVG paths.
    std::shared_ptr<const EmbeddedAssets> embedded_assets;
    // Folders searched for relative SVG and image asset paths, in order.
    std::vector<std::string> asset_dirs;
    // Largest image file decoded, in bytes.
    std::size_t max_image_bytes = 64u << 20;
};

// Paints `scene` into an image of `size` logical pixels. Glyph runs are drawn
// with `text` when it is the Pango text system, else as boxes per glyph.
RasterImage rasterize_scene(const Scene& scene, Size size, TextSystem* text, const RasterOptions& options = {});

Result<void> write_png(const RasterImage& image, const std::string& path);

// What a frame repainted: the device-pixel rectangles, and whether that was
// the whole surface (first frame, new size or scale, new clear colour, an
// image finished loading).
struct FrameDamage {
    std::vector<PixelRect> rects;
    bool full = false;
};

// The pixels of a window kept from frame to frame: one premultiplied ARGB32
// image of its device pixels, made again only when the size or the scale
// changes. Each frame repaints only where the new scene differs from the one
// painted last (see frame_damage.hpp), with the same pixels a full repaint
// gives. Owns its image cache and SVG handles; UI thread only.
class FrameRaster {
public:
    // Images decode on `image_loader`'s background threads (then
    // `on_image_loaded` runs on its UI thread); without one they decode in place.
    FrameRaster(TextSystem* text, RasterOptions options, std::shared_ptr<Dispatcher> image_loader = nullptr,
                std::function<void()> on_image_loaded = {});
    ~FrameRaster();
    FrameRaster(const FrameRaster&) = delete;
    FrameRaster& operator=(const FrameRaster&) = delete;

    void set_scale_factor(float scale);
    void set_clear_color(std::optional<Hsla> color);
    // Paints `scene` for a surface of `size` logical pixels.
    FrameDamage paint(const Scene& scene, Size size);
    // The next paint repaints everything.
    void invalidate();
    // Memory the image is kept in from now on, instead of its own: `pixels`,
    // `stride` bytes a row, for an image of `width` x `height`, such as a
    // window's framebuffer of the same layout. A paint of another size keeps
    // an image of its own; a new memory is repainted whole. The memory must
    // outlive its use: `use_memory(nullptr, 0, 0, 0)` lets it go.
    void use_memory(std::uint32_t* pixels, int width, int height, std::size_t stride);

    int width() const;
    int height() const;
    // Row `y` of the image: `width()` pixels.
    const std::uint32_t* row(int y) const;
    std::size_t stride_bytes() const;
    RasterImage image() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
