#pragma once

// Paints a recorded scene into a cairo context, primitive by primitive, with
// each one's clip and opacity.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <map>
#include <string>

#include "cairo/image_cache.hpp"
#include "platform/raster.hpp"
#include "platform/scene.hpp"

namespace platform {

class ScenePainter {
public:
    ScenePainter(TextSystem* text, RasterOptions options, ImageCache* images);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // `cr` is in device pixels; the painter applies the scale factor.
    void paint(cairo_t* cr, const Scene& scene);

private:
    void paint_item(cairo_t* cr, const Primitive& p);
    void quad(cairo_t* cr, const Quad& q);
    void shadow(cairo_t* cr, const Shadow& s);
    void path(cairo_t* cr, const PathPrimitive& p);
    void glyphs(cairo_t* cr, const GlyphRun& g);
    void underline(cairo_t* cr, const UnderlinePrimitive& u);
    void svg(cairo_t* cr, const SvgPrimitive& s);
    void image(cairo_t* cr, const ImagePrimitive& i);
    RsvgHandle* svg_handle(const SvgPrimitive& s);
    std::string find_asset(const std::string& path) const;

    TextSystem* text_;
    RasterOptions options_;
    ImageCache* images_;
    std::map<std::string, RsvgHandle*> svgs_;  // null: failed to load
};

// Adds a rounded rectangle to the current path; radii are clamped to fit.
void rounded_rect_path(cairo_t* cr, Bounds b, Corners<float> r);
void set_source_background(cairo_t* cr, const Background& bg, Bounds b);

}  // namespace platform
