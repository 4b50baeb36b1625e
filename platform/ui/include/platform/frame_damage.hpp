#pragma once

// What changed between two frames of a window, in device pixels.
//
// A scene is summarised per primitive by a content hash (every field that
// changes its pixels, with its clip and opacity) and the device-pixel
// rectangle it can touch. Two summaries are compared in paint order: the
// primitives both frames paint in the same order (the longest such sequence)
// leave their pixels alone; every other primitive of either frame damages its
// rectangle. Repainting the damaged rectangles from scratch (clear, then every
// primitive that touches them, in order) therefore gives the pixels of a full
// repaint, as long as each rectangle holds all a primitive paints:
// quads, images and masks are exact; shadows, paths and underlines are grown
// by their blur, miter and wave reach; a glyph run's ink is taken as up to 2 em
// above and 1 em below its baseline and 1 em beside its glyphs, more for
// clusters stacking several marks.
//
// Plain data and pure functions; callable from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/scene.hpp"

namespace platform {

// A rectangle of device pixels; empty when either side is not positive.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }
    bool intersects(const PixelRect& o) const {
        return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    PixelRect united(const PixelRect& o) const;
    PixelRect intersected(const PixelRect& o) const;  // empty when they do not meet
    bool operator==(const PixelRect&) const = default;
};

// One painted primitive of a scene: its index in `Scene::items()`, its
// content hash and what it may touch (already cut to the surface).
struct PaintedItem {
    std::size_t item = 0;
    std::uint64_t key = 0;
    PixelRect reach;
};

// The primitives of `scene` that paint anything (layer marks and invisible
// items are left out), for a surface of `width` × `height` device pixels at
// `scale` device pixels per logical pixel.
std::vector<PaintedItem> summarise_scene(const Scene& scene, int width, int height, float scale);

// The rectangles to repaint to turn a frame painted from `before` into one of
// `after`: at most `max_rects`, overlapping ones merged, and the one rectangle
// around them all once they would cover most of the surface. Empty when
// nothing changed.
std::vector<PixelRect> damaged_rects(const std::vector<PaintedItem>& before, const std::vector<PaintedItem>& after,
                                     int width, int height, std::size_t max_rects = 4);

// Brings `summary`, that of the scene a frame was painted from, up to date
// with `edits`, the scene's edits since then in order (see `Scene::edits`),
// summarising only the items they put in. Returns the rectangles to repaint,
// as `damaged_rects` gives them: where the items the edits removed and those
// they put in reach.
std::vector<PixelRect> apply_scene_edits(std::vector<PaintedItem>& summary, const Scene& scene,
                                         std::span<const SceneEdit> edits, int width, int height, float scale,
                                         std::size_t max_rects = 4);

// Merges `rects` into at most `max_rects`: rectangles joined when their union
// adds little to what they cover, then the cheapest pairs until few enough.
std::vector<PixelRect> merge_rects(std::vector<PixelRect> rects, std::size_t max_rects);

}  // namespace platform
