#pragma once

// Rasterising a recorded scene with cairo: what the window backend paints
// into its surface, and what tests use to check pixels of a scene.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/geometry.hpp"
#include "platform/result.hpp"
#include "platform/scene.hpp"
#include "platform/text_system.hpp"

namespace platform {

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

}  // namespace platform
