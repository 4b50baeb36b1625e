/*
 * Implements elements that draw custom content, postpone a child, float children at a point, or
 * show vector and raster images. Each requests a layout node, and the drawing ones later put one
 * primitive in the scene. Anchored measures its children where layout put them and then shifts
 * them as a group.
 */
#include "platform/anchored.hpp"
#include "platform/canvas.hpp"
#include "platform/deferred.hpp"
#include "platform/image_size.hpp"
#include "platform/svg.hpp"
#include "platform/window.hpp"

namespace platform {

LayoutId Canvas::request_layout(Window& window, App&) { return window.request_layout(style_.to_style(), {}); }

// The child is moved out to the window, which leaves nothing here to paint.
void Deferred::prepaint(Bounds, Window& window, App&) { window.defer_draw(std::move(child_), priority_); }

LayoutId Anchored::request_layout(Window& window, App& app) {
    std::vector<LayoutId> ids;
    for (auto& c : children_) ids.push_back(c.request_layout(window, app));
    Style s;
    // Absolute, so that the floating children take no room among the siblings.
    s.position = Position::absolute;
    return window.request_layout(s, std::move(ids));
}

Point Anchored::place(Point position, Size size, AnchorCorner corner, Point offset, AnchorFit fit, Size window) {
    auto origin_for = [&](AnchorCorner c) {
        Point p = position + offset;
        // For a right or bottom corner the box lies on the other side of the point and the offset
        // is mirrored, so it still pushes away from the point.
        if (c == AnchorCorner::top_right || c == AnchorCorner::bottom_right) p.x = position.x - offset.x - size.width;
        if (c == AnchorCorner::bottom_left || c == AnchorCorner::bottom_right) p.y = position.y - offset.y - size.height;
        return p;
    };
    Point p = origin_for(corner);
    if (fit == AnchorFit::flip) {
        bool right = corner == AnchorCorner::top_right || corner == AnchorCorner::bottom_right;
        bool bottom = corner == AnchorCorner::bottom_left || corner == AnchorCorner::bottom_right;
        if (p.x + size.width > window.width || p.x < 0) right = !right;
        if (p.y + size.height > window.height || p.y < 0) bottom = !bottom;
        AnchorCorner flipped = bottom ? (right ? AnchorCorner::bottom_right : AnchorCorner::bottom_left)
                                      : (right ? AnchorCorner::top_right : AnchorCorner::top_left);
        Point q = origin_for(flipped);
        // Keep the flip on an axis only where it helps.
        if (q.x >= 0 && q.x + size.width <= window.width) p.x = q.x;
        if (q.y >= 0 && q.y + size.height <= window.height) p.y = q.y;
    }
    if (fit != AnchorFit::none) {
        // The lower limit is applied last, so a box larger than the window starts at 0 and
        // overflows at the right or bottom.
        p.x = std::max(0.0f, std::min(p.x, window.width - size.width));
        p.y = std::max(0.0f, std::min(p.y, window.height - size.height));
    }
    return p;
}

void Anchored::prepaint(Bounds bounds, Window& window, App& app) {
    // The children's extent, as laid out at the element's own place.
    Bounds extent{bounds.origin, {}};
    bool first = true;
    for (auto& c : children_) {
        Bounds b = window.layout_bounds(c.layout_id());
        if (first) {
            // The first child replaces the placeholder, whose origin would otherwise stretch the
            // extent. With no children the extent has no size.
            extent = b;
            first = false;
        } else {
            // The far edges are worked out before the origin changes, as they depend on it.
            float r = std::max(extent.right(), b.right()), btm = std::max(extent.bottom(), b.bottom());
            extent.origin = {std::min(extent.left(), b.left()), std::min(extent.top(), b.top())};
            extent.size = {r - extent.left(), btm - extent.top()};
        }
    }
    Point at = position_ ? *position_ : bounds.origin;
    Point target = place(at, extent.size, corner_, offset_, fit_, window.viewport_size());
    // Window coordinates: undo any element offset in force (e.g. a scrolled parent).
    window.push_element_offset(target - extent.origin);
    for (auto& c : children_) c.prepaint(window, app);
    window.pop_element_offset();
}

void Anchored::paint(Bounds, Window& window, App& app) {
    for (auto& c : children_) c.paint(window, app);
}

LayoutId Svg::request_layout(Window& window, App&) {
    // Noted while the parent's text style is in force, for use in paint when no tint is set.
    inherited_ = window.text_style().color;
    return window.request_layout(style_.to_style(), {});
}

void Svg::paint(Bounds bounds, Window& window, App&) {
    window.paint_scene().insert(SvgPrimitive{bounds, path_, data_, tint_ ? tint_ : std::optional<Hsla>(inherited_), rotation_});
}

LayoutId Img::request_layout(Window& window, App& app) {
    Style style = style_.to_style();
    if (!style.width.is_auto() && !style.height.is_auto()) return window.request_layout(style, {});
    const std::optional<Size> natural = image_natural_size(app, source_);
    if (!natural) return window.request_layout(style, {});
    // A side left open follows the image's own size and shape: at its natural
    // width at most as wide as the room, with the height that keeps its aspect.
    const float aspect = natural->height / natural->width;
    if (style.width.is_auto()) {
        if (auto h = style.height.resolve(std::nullopt, window.rem_size())) {
            style.width = px(*h / aspect);
        } else {
            style.width = px(natural->width);
            if (style.max_width.is_auto()) style.max_width = percent(100);
        }
    }
    if (!style.height.is_auto()) return window.request_layout(style, {});
    // The height depends on a width known only during layout. With 300 of room, the 400 by 200
    // image becomes 300 by 150.
    return window.request_measured_layout(style, [natural, aspect](std::optional<float> known_width, std::optional<float>,
                                                                   Size room) {
        const float width = known_width ? *known_width : std::min(natural->width, room.width);
        return Size{width, width * aspect};
    });
}

void Img::paint(Bounds bounds, Window& window, App&) {
    window.paint_scene().insert(ImagePrimitive{bounds, source_, radii_, grayscale_});
}

}  // namespace platform
