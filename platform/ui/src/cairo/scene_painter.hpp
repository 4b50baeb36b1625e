#pragma once

// Paints a recorded scene into a cairo context, primitive by primitive, with
// each one's clip and opacity.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cairo/image_cache.hpp"
#include "platform/frame_damage.hpp"
#include "platform/raster.hpp"
#include "platform/scene.hpp"

namespace platform {

class ScenePainter {
public:
    ScenePainter(TextSystem* text, RasterOptions options, ImageCache* images);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Paints `items` (a summary of `scene`, in paint order, see
    // frame_damage.hpp) into `cr`, which is in device pixels; the painter
    // applies the scale factor. Gradients and translucent groups are sampled
    // by cairo from where the clip starts, so they are drawn whole on a
    // surface of their own and copied from there at a whole-pixel offset:
    // their pixels never depend on the clip a repaint runs under. Those
    // surfaces are kept for the next frame while their item is painted
    // again, unless `keep_isolated` is false.
    void paint(cairo_t* cr, const Scene& scene, const std::vector<PaintedItem>& items, bool keep_isolated = true);
    void set_scale_factor(float scale) { options_.scale_factor = scale; }

private:
    void paint_item(cairo_t* cr, const Primitive& p);
    cairo_surface_t* isolated(const SceneItem& item, const PaintedItem& at);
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
    struct Isolated {
        cairo_surface_t* surface = nullptr;
        bool used = false;
    };
    std::map<std::tuple<std::uint64_t, int, int, int, int>, Isolated> isolated_;
};

// Whether cairo draws `p`, where it meets `clip` (device pixels at `scale`
// per logical pixel), from boxes and glyph masks only, which a clip of whole
// pixels cuts without changing a pixel inside it. Cairo cuts curved shapes at
// a clip's edges, and that moves their antialiasing by a level here and there.
bool paints_boxes_only(const Primitive& p, PixelRect clip, float scale);
// Whether the curved edges of quad `p` (its rounded corners) each lie wholly
// inside `clip` or wholly outside it, so that the clip cuts none of them.
bool curves_lie_within(const Primitive& p, PixelRect clip, float scale);

// Whether `item` alone sets every pixel of `clip` (device pixels at `scale`
// per logical pixel) to its own opaque colour, whatever was painted there
// before: a solid, opaque quad, not translucent, whose box and mask hold the
// whole of `clip` and whose rounded corners stay out of it.
bool covers_opaquely(const SceneItem& item, PixelRect clip, float scale);

// Adds a rounded rectangle to the current path; radii are clamped to fit.
void rounded_rect_path(cairo_t* cr, Bounds b, Corners<float> r);
void set_source_background(cairo_t* cr, const Background& bg, Bounds b);

}  // namespace platform
