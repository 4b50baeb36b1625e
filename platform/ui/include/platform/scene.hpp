#pragma once

// The recorded display list of one frame, in paint order. A backend
// rasterises it; the headless window keeps it for tests. Every primitive
// carries the content mask (clip) and opacity in force when it was recorded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/text_system.hpp"

namespace platform {

struct Quad {
    Bounds bounds;
    Background background;
    Hsla border_color;
    Edges<float> border_widths;
    Corners<float> corner_radii;
    bool operator==(const Quad&) const = default;
};

struct Shadow {
    Bounds bounds;  // of the box casting it, before offset and spread
    Corners<float> corner_radii;
    Hsla color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;
    bool operator==(const Shadow&) const = default;
};

struct PathCommand {
    enum class Kind { move_to, line_to, curve_to, close } kind;
    Point to;
    Point control1, control2;  // cubic Bézier controls for curve_to
    bool operator==(const PathCommand&) const = default;
};

struct PathPrimitive {
    std::vector<PathCommand> commands;
    std::optional<Background> fill;
    std::optional<Hsla> stroke;
    float stroke_width = 1;
    bool operator==(const PathPrimitive&) const = default;
};

// A builder for paths in window coordinates.
class PathBuilder {
public:
    PathBuilder& move_to(Point p);
    PathBuilder& line_to(Point p);
    PathBuilder& curve_to(Point c1, Point c2, Point to);
    PathBuilder& close();
    PathPrimitive fill(Background b) const { return {commands_, b, std::nullopt, 1}; }
    PathPrimitive stroke(Hsla color, float width) const { return {commands_, std::nullopt, color, width}; }

private:
    std::vector<PathCommand> commands_;
};

struct GlyphRun {
    Point origin;  // left end of the baseline
    std::string text;
    std::vector<ShapedGlyph> glyphs;
    std::vector<RasterGlyph> raster_glyphs;  // relative to `origin`; see ShapedLine
    float font_size = 0;
    Hsla color;
    bool operator==(const GlyphRun&) const = default;
};

struct UnderlinePrimitive {
    Point origin;
    float width = 0;
    float thickness = 1;
    Hsla color;
    bool wavy = false;
    bool strikethrough = false;
    bool operator==(const UnderlinePrimitive&) const = default;
};

struct SvgPrimitive {
    Bounds bounds;
    std::string path;  // asset path, or empty when `data` holds the SVG text
    std::string data;
    std::optional<Hsla> tint;
    float rotation_degrees = 0;
    bool operator==(const SvgPrimitive&) const = default;
};

struct ImagePrimitive {
    Bounds bounds;
    std::string source;  // file path or asset path
    Corners<float> corner_radii;
    bool grayscale = false;
    bool operator==(const ImagePrimitive&) const = default;
};

struct LayerMark {
    bool push = true;
    Bounds bounds;
    bool operator==(const LayerMark&) const = default;
};

using Primitive = std::variant<Quad, Shadow, PathPrimitive, GlyphRun, UnderlinePrimitive, SvgPrimitive, ImagePrimitive,
                               LayerMark>;

struct SceneItem {
    Primitive primitive;
    std::optional<Bounds> mask;  // clip in window coordinates
    float opacity = 1;
    bool operator==(const SceneItem&) const = default;
};

// One `Scene::replace`: `removed` items from `first` on gave way to
// `inserted` others. `id` is unique among all edits of all scenes.
struct SceneEdit {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    std::uint64_t id = 0;
};

class Scene {
public:
    void clear();
    void insert(Primitive p);
    const std::vector<SceneItem>& items() const { return items_; }

    // The items as recorded since the last `clear` or `insert` carry one
    // revision (unique among all scenes); `replace` keeps it and notes what it
    // changed in `edits`, so a painter that showed the scene at some edit can
    // find what changed since without comparing the whole scene. A long run of
    // edits starts a new revision.
    std::uint64_t revision() const { return revision_; }
    const std::vector<SceneEdit>& edits() const { return edits_; }

    // Content masks nest: the new mask is cut by the one in force.
    void push_mask(Bounds mask);
    void pop_mask();
    std::optional<Bounds> current_mask() const { return masks_.empty() ? std::nullopt : masks_.back(); }
    // Opacity multiplies down the tree.
    void push_opacity(float opacity);
    void pop_opacity();
    float current_opacity() const { return opacities_.empty() ? 1.0f : opacities_.back(); }
    // Replaces the `count` items from `first` on by `primitives`, each under
    // `mask` and `opacity` (those in force where the replaced ones were
    // recorded); the items after them keep their order. Replacing items by
    // equal ones changes nothing and is no edit.
    void replace(std::size_t first, std::size_t count, std::vector<Primitive> primitives, std::optional<Bounds> mask,
                 float opacity);
    void push_layer(Bounds bounds);
    void pop_layer();

    // Test helpers.
    template <class P>
    std::vector<const P*> all() const {
        std::vector<const P*> out;
        for (auto& it : items_)
            if (auto* p = std::get_if<P>(&it.primitive)) out.push_back(p);
        return out;
    }
    // The text of every glyph run, in paint order, joined by "\n".
    std::string text() const;

private:
    void start_revision();

    std::vector<SceneItem> items_;
    std::vector<std::optional<Bounds>> masks_;
    std::vector<float> opacities_;
    std::uint64_t revision_ = 0;
    std::vector<SceneEdit> edits_;
};

}  // namespace platform
