#include "platform/raster.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "cairo/scene_painter.hpp"

namespace platform {

std::uint32_t RasterImage::rgba(int x, int y) const {
    std::uint32_t p = pixel(x, y);
    std::uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a == 0) return 0;
    auto un = [&](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (un(r) << 24) | (un(g) << 16) | (un(b) << 8) | a;
}

RasterImage rasterize_scene(const Scene& scene, Size size, TextSystem* text, const RasterOptions& options) {
    RasterImage out;
    out.width = std::max(1, static_cast<int>(std::ceil(size.width * options.scale_factor)));
    out.height = std::max(1, static_cast<int>(std::ceil(size.height * options.scale_factor)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
    cairo_t* cr = cairo_create(surface);
    if (options.clear_color) {
        Rgba c = options.clear_color->to_rgba();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
    }
    ImageCache images(nullptr, options.max_image_bytes);
    {
        ScenePainter painter(text, options, &images);
        painter.paint(cr, scene);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width], data + y * stride, out.width * 4u);
    cairo_surface_destroy(surface);
    return out;
}

Result<void> write_png(const RasterImage& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32,
        image.width, image.height, image.width * 4);
    cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) return Error("Failed to write " + path + ": " + cairo_status_to_string(st));
    return {};
}

}  // namespace platform
