#include "platform/raster.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "cairo/image_cache.hpp"
#include "cairo/scene_painter.hpp"

namespace platform {

std::uint32_t RasterImage::rgba(int x, int y) const {
    std::uint32_t p = pixel(x, y);
    std::uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a == 0) return 0;
    auto un = [&](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (un(r) << 24) | (un(g) << 16) | (un(b) << 8) | a;
}

struct FrameRaster::Impl {
    Impl(TextSystem* text, RasterOptions o, std::shared_ptr<Dispatcher> loader, std::function<void()> on_loaded)
        : options(std::move(o)),
          images(std::move(loader), options.max_image_bytes, std::move(on_loaded)),
          painter(text, options, &images) {}
    ~Impl() {
        if (surface) cairo_surface_destroy(surface);
        if (scratch) cairo_surface_destroy(scratch);
    }

    RasterOptions options;
    ImageCache images;
    ScenePainter painter;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    std::vector<PaintedItem> painted;  // what the pixels show
    // The scene as painted: its revision and its last edit then (0: none).
    std::uint64_t painted_revision = 0;
    std::uint64_t painted_edit = 0;
    bool repaint_all = true;
    std::uint64_t image_generation = 0;
    cairo_surface_t* scratch = nullptr;  // kept for the next repaint that needs one
    // Memory given to keep the image in (null: none); `surface` is on it when
    // `on_memory` is true.
    std::uint32_t* memory = nullptr;
    int memory_width = 0;
    int memory_height = 0;
    std::size_t memory_stride = 0;
    bool on_memory = false;

    void clear(cairo_t* cr) const {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        Rgba c = options.clear_color ? options.clear_color->to_rgba() : Rgba{0, 0, 0, 0};
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }

    // Paints `clip` of `target` from scratch: the clear colour, then `items`
    // in order. Nothing under the last item that covers `cover` with its own
    // opaque pixels shows there, so painting starts at that item.
    void paint_into(cairo_surface_t* target, const Scene& scene, std::vector<PaintedItem> items, PixelRect clip,
                    PixelRect cover, bool keep_isolated = true) {
        const auto& all = scene.items();
        auto top = std::find_if(items.rbegin(), items.rend(), [&](const PaintedItem& p) {
            return p.item < all.size() && covers_opaquely(all[p.item], cover, options.scale_factor);
        });
        if (top != items.rend()) items.erase(items.begin(), std::prev(top.base()));
        cairo_t* cr = cairo_create(target);
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
        if (top == items.rend()) clear(cr);
        painter.paint(cr, scene, items, keep_isolated);
        cairo_destroy(cr);
    }

    // The primitives of `summary` reaching into `r`, and `r` grown by the
    // reach of those a clip of `r` would cut other than a full repaint does
    // (curved shapes crossing its edges).
    std::vector<PaintedItem> touching(const Scene& scene, const std::vector<PaintedItem>& summary, PixelRect r,
                                      PixelRect& grown) const {
        std::vector<PaintedItem> out;
        grown = r;
        for (auto& p : summary) {
            if (!p.reach.intersects(r)) continue;
            out.push_back(p);
            const Primitive& primitive = scene.items()[p.item].primitive;
            if (!paints_boxes_only(primitive, r, options.scale_factor) &&
                !curves_lie_within(primitive, r, options.scale_factor))
                grown = grown.united(p.reach);
        }
        return out;
    }

    // The whole pixels of `r` under the last opaque box of `items` that holds
    // at least half of `r` but not all of it: a pane's background under a
    // rect that reaches a pixel past the pane (the antialiased edge of a
    // shape beside it). None when there is no such box.
    std::optional<PixelRect> box_within(const Scene& scene, const std::vector<PaintedItem>& items, PixelRect r) const {
        const float k = options.scale_factor;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->item >= scene.items().size()) continue;
            const SceneItem& item = scene.items()[it->item];
            const auto* q = std::get_if<Quad>(&item.primitive);
            if (!q) continue;
            Bounds b = q->bounds;
            if (item.mask) {
                auto cut = b.intersect(*item.mask);
                if (!cut) continue;
                b = *cut;
            }
            const int x0 = static_cast<int>(std::ceil(b.left() * k)), y0 = static_cast<int>(std::ceil(b.top() * k));
            const int x1 = static_cast<int>(std::floor(b.right() * k)), y1 = static_cast<int>(std::floor(b.bottom() * k));
            const PixelRect inner = PixelRect{x0, y0, x1 - x0, y1 - y0}.intersected(r);
            if (inner.area() * 2 < r.area()) continue;
            if (inner == r) return std::nullopt;
            // Rounded corners stay in the strips around the box.
            const auto radii = q->corner_radii;
            const int top = static_cast<int>(std::ceil(std::max(radii.top_left, radii.top_right) * k)) + 1;
            const int bottom = static_cast<int>(std::ceil(std::max(radii.bottom_left, radii.bottom_right) * k)) + 1;
            PixelRect band = inner;
            if (top > 1 && band.y < y0 + top) band = {band.x, y0 + top, band.width, band.bottom() - (y0 + top)};
            if (bottom > 1 && band.bottom() > y1 - bottom) band.height = y1 - bottom - band.y;
            if (band.area() * 2 < r.area() || !covers_opaquely(item, band, k)) return std::nullopt;
            return band;
            return inner;
        }
        return std::nullopt;
    }

    // Paints `r` as the part under an opaque box (from that box up) and the
    // strips around it, so the fills under the box are not painted again
    // over most of `r`. Each part must be a clip no curved shape crosses,
    // which keeps every pixel as one paint of `r` makes it; else nothing is
    // painted and false returned.
    bool repaint_around_box(const Scene& scene, const std::vector<PaintedItem>& summary,
                            const std::vector<PaintedItem>& items, PixelRect r) {
        const std::optional<PixelRect> box = box_within(scene, items, r);
        if (!box) return false;
        const PixelRect& b = *box;
        const PixelRect parts[] = {b,
                                   {r.x, r.y, r.width, b.y - r.y},
                                   {r.x, b.bottom(), r.width, r.bottom() - b.bottom()},
                                   {r.x, b.y, b.x - r.x, b.height},
                                   {b.right(), b.y, r.right() - b.right(), b.height}};
        std::vector<std::pair<PixelRect, std::vector<PaintedItem>>> painted;
        for (const PixelRect& part : parts) {
            if (part.empty()) continue;
            PixelRect grown;
            std::vector<PaintedItem> under = touching(scene, summary, part, grown);
            if (grown != part) return false;
            painted.emplace_back(part, std::move(under));
        }
        for (auto& [part, under] : painted) paint_into(surface, scene, std::move(under), part, part);
        return true;
    }

    // Paints `r` with the pixels of a full repaint. Only a clip of one
    // whole-pixel rectangle that no curved shape crosses leaves pixels as a
    // full repaint makes them. When curved shapes cross `r`, the rectangle is
    // grown until none crosses it; grown by little, that rectangle is painted
    // instead (and `r` becomes it), else the area grown to hold the shapes is
    // painted on a scratch surface and only `r` is copied over.
    void repaint(const Scene& scene, const std::vector<PaintedItem>& summary, PixelRect& r) {
        PixelRect grown;
        std::vector<PaintedItem> items = touching(scene, summary, r, grown);
        if (grown == r) {
            if (repaint_around_box(scene, summary, items, r)) return;
            return paint_into(surface, scene, std::move(items), r, r);
        }
        PixelRect settled = grown, next;
        std::vector<PaintedItem> settled_items;
        for (int i = 0; i < 8 && settled.area() * 4 <= r.area() * 5; ++i) {
            settled_items = touching(scene, summary, settled, next);
            if (next == settled) {
                r = settled;
                return paint_into(surface, scene, std::move(settled_items), r, r);
            }
            settled = next;
        }
        if (!scratch || cairo_image_surface_get_width(scratch) < grown.width ||
            cairo_image_surface_get_height(scratch) < grown.height) {
            if (scratch) cairo_surface_destroy(scratch);
            scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, grown.width, grown.height);
        }
        // Window device coordinates on the scratch surface, whose top left is `grown`'s.
        cairo_surface_set_device_offset(scratch, -grown.x, -grown.y);
        paint_into(scratch, scene, std::move(items), grown, r);
        cairo_surface_flush(scratch);
        cairo_surface_flush(surface);
        const unsigned char* from = cairo_image_surface_get_data(scratch);
        unsigned char* to = cairo_image_surface_get_data(surface);
        if (!from || !to) return;
        int from_stride = cairo_image_surface_get_stride(scratch), to_stride = cairo_image_surface_get_stride(surface);
        for (int y = r.y; y < r.bottom(); ++y)
            std::memcpy(to + static_cast<std::size_t>(y) * to_stride + r.x * 4u,
                        from + static_cast<std::size_t>(y - grown.y) * from_stride + (r.x - grown.x) * 4u,
                        r.width * 4u);
        cairo_surface_mark_dirty_rectangle(surface, r.x, r.y, r.width, r.height);
    }
};

FrameRaster::FrameRaster(TextSystem* text, RasterOptions options, std::shared_ptr<Dispatcher> image_loader,
                         std::function<void()> on_image_loaded)
    : impl_(std::make_unique<Impl>(text, std::move(options), std::move(image_loader), std::move(on_image_loaded))) {}

FrameRaster::~FrameRaster() = default;

void FrameRaster::set_scale_factor(float scale) {
    if (scale == impl_->options.scale_factor) return;
    impl_->options.scale_factor = scale;
    impl_->painter.set_scale_factor(scale);
    impl_->repaint_all = true;
}

void FrameRaster::set_clear_color(std::optional<Hsla> color) {
    if (color == impl_->options.clear_color) return;
    impl_->options.clear_color = color;
    impl_->repaint_all = true;
}

void FrameRaster::invalidate() { impl_->repaint_all = true; }

void FrameRaster::use_memory(std::uint32_t* pixels, int width, int height, std::size_t stride) {
    Impl& m = *impl_;
    if (pixels == m.memory && width == m.memory_width && height == m.memory_height && stride == m.memory_stride) return;
    if (m.on_memory) {
        // Its image goes with the memory; the next paint makes one again.
        cairo_surface_destroy(m.surface);
        m.surface = nullptr;
        m.on_memory = false;
    }
    bool fits = pixels && width > 0 && height > 0 && stride % 4 == 0 && stride >= static_cast<std::size_t>(width) * 4;
    m.memory = fits ? pixels : nullptr;
    m.memory_width = fits ? width : 0;
    m.memory_height = fits ? height : 0;
    m.memory_stride = fits ? stride : 0;
}

FrameDamage FrameRaster::paint(const Scene& scene, Size size) {
    Impl& m = *impl_;
    float scale = m.options.scale_factor;
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    bool full = std::exchange(m.repaint_all, false);
    // The given memory when it holds this size, else an image of its own.
    const bool want_memory = m.memory && w == m.memory_width && h == m.memory_height;
    if (!m.surface || w != m.width || h != m.height || want_memory != m.on_memory) {
        if (m.surface) cairo_surface_destroy(m.surface);
        m.surface = want_memory ? cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m.memory),
                                                                      CAIRO_FORMAT_ARGB32, w, h,
                                                                      static_cast<int>(m.memory_stride))
                                : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        m.on_memory = want_memory;
        m.width = w;
        m.height = h;
        full = true;
    }
    // An image that finished decoding changes pixels its unchanged primitive covers.
    if (auto generation = m.images.generation(); generation != m.image_generation) {
        m.image_generation = generation;
        full = true;
    }
    FrameDamage out;
    PixelRect whole{0, 0, w, h};
    // A scene changed only by edits since it was painted (a frame of live
    // parts) is compared by those edits alone; any other is compared whole.
    const std::vector<SceneEdit>& edits = scene.edits();
    std::optional<std::size_t> from;  // the first edit made since the scene was painted
    if (!full && m.painted_revision != 0 && scene.revision() == m.painted_revision) {
        if (m.painted_edit == 0) from = 0;
        for (std::size_t i = 0; i < edits.size() && !from; ++i)
            if (edits[i].id == m.painted_edit) from = i + 1;
    }
    std::vector<PaintedItem> summary;
    if (from) {
        out.rects = apply_scene_edits(m.painted, scene, std::span(edits).subspan(*from), w, h, scale);
        summary = std::move(m.painted);
    } else {
        summary = summarise_scene(scene, w, h, scale);
        out.rects = full ? std::vector<PixelRect>{whole} : damaged_rects(m.painted, summary, w, h);
    }
    out.full = out.rects.size() == 1 && out.rects.front() == whole;
    if (out.full) {
        m.paint_into(m.surface, scene, summary, whole, whole, !full);
    } else {
        for (auto& r : out.rects) m.repaint(scene, summary, r);
    }
    cairo_surface_flush(m.surface);
    m.painted = std::move(summary);
    m.painted_revision = scene.revision();
    m.painted_edit = edits.empty() ? 0 : edits.back().id;
    return out;
}

int FrameRaster::width() const { return impl_->width; }
int FrameRaster::height() const { return impl_->height; }

std::size_t FrameRaster::stride_bytes() const {
    return impl_->surface ? static_cast<std::size_t>(cairo_image_surface_get_stride(impl_->surface)) : 0;
}

const std::uint32_t* FrameRaster::row(int y) const {
    if (!impl_->surface) return nullptr;
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    if (!data) return nullptr;  // a surface too large for cairo
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride_bytes());
}

RasterImage FrameRaster::image() const {
    RasterImage out;
    out.width = impl_->width;
    out.height = impl_->height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        if (const std::uint32_t* r = row(y)) std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width], r, out.width * 4u);
    return out;
}

RasterImage rasterize_scene(const Scene& scene, Size size, TextSystem* text, const RasterOptions& options) {
    // Painted straight into the image's pixels: one buffer, no copy.
    RasterImage out;
    out.width = std::max(1, static_cast<int>(std::ceil(size.width * options.scale_factor)));
    out.height = std::max(1, static_cast<int>(std::ceil(size.height * options.scale_factor)));
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, out.width) != out.width * 4) return out;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, out.width, out.height,
                                                                   out.width * 4);
    ImageCache images(nullptr, options.max_image_bytes);
    {
        ScenePainter painter(text, options, &images);
        cairo_t* cr = cairo_create(surface);
        if (options.clear_color) {
            Rgba c = options.clear_color->to_rgba();
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_paint(cr);
        }
        painter.paint(cr, scene, summarise_scene(scene, out.width, out.height, options.scale_factor), false);
        cairo_destroy(cr);
    }
    cairo_surface_flush(surface);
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
