#pragma once

// The layout engine. Nodes are requested bottom-up each frame (children
// first), then `compute_layout` places a root and everything under it.
//
// Model: border-box sizes; block layout stacks children vertically and
// stretches auto widths (margins do not collapse); flex lays out one axis with
// grow, shrink, basis, wrap, gaps, align and justify; grid places children in
// equal columns; an absolute child is placed against its parent's padding box
// by its insets, or at its static position (where it would have flowed) when
// it has none on an axis. A measured leaf asks its callback for its content size.
//
// Within one `compute_layout` pass a node remembers the size it computed for
// each room its parent offered, so nested flex and shrink-to-fit boxes (which
// lay a child out more than once) cost a few calls per node instead of a number
// growing with the depth. A node answered from memory may still hold the
// children of another offer; a last top-down step lays those out again for the
// offer made last, which is the one its parent placed it by.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/style.hpp"

namespace platform {

using LayoutId = std::uint32_t;

// known_width / known_height: sizes fixed by the parent; available: room offered.
using MeasureFn = std::function<Size(std::optional<float> known_width, std::optional<float> known_height, Size available)>;

class LayoutEngine {
public:
    LayoutId request_layout(const Style& style, std::vector<LayoutId> children);
    LayoutId request_measured_layout(const Style& style, MeasureFn measure);
    // Lays out `root` in `available` room with its origin at `origin`.
    void compute_layout(LayoutId root, Size available, float rem_size, Point origin = {});
    // Window coordinates (before element offsets such as scrolling).
    Bounds layout_bounds(LayoutId id) const;
    // The extent of a node's children measured from its own origin (scrollable size).
    Size content_size(LayoutId id) const;
    void clear();
    std::size_t node_count() const { return used_; }

private:
    struct Avail {
        float avail_w = 0;             // room for the border box, margins already taken off
        std::optional<float> avail_h;  // likewise, when known
        std::optional<float> pct_w;    // base of percentages (the parent's content box)
        std::optional<float> pct_h;
        std::optional<float> forced_w;  // fixed by the parent (stretch, flex, insets)
        std::optional<float> forced_h;
        bool shrink_w = false;  // an auto width shrinks to the content instead of filling
        bool operator==(const Avail&) const = default;
    };
    struct Memo {
        Avail offer;
        Size size;
    };
    struct Node {
        Style style;
        std::vector<LayoutId> children;
        MeasureFn measure;
        LayoutId parent = UINT32_MAX;
        Point position;  // relative to the parent's border box
        Size size;
        Size content;
        Point absolute;
        // Memory of the current pass (stale when `pass` is not the engine's).
        std::uint32_t pass = 0;
        std::vector<Memo> memo;
        std::optional<Avail> laid;    // the offer the children are placed for
        std::optional<Avail> wanted;  // the offer made last
    };
    // The lists one flex or grid pass works with, kept per nesting depth
    // between passes and frames so laying out allocates nothing once warm.
    struct FlexItem {
        LayoutId id;
        Edges<float> margin;
        float main = 0;
        float cross = 0;
        float mm = 0, cm = 0;  // margins along main and cross
    };
    struct Scratch {
        std::vector<LayoutId> items;
        std::vector<FlexItem> flex_items;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        std::vector<float> base, target;
        std::vector<char> frozen;
    };
    Node& new_node(LayoutId& id);
    const Node& node_at(LayoutId id) const;
    Size layout(LayoutId id, const Avail& a);
    Size layout_fresh(LayoutId id, const Avail& a);
    Avail offer_key(LayoutId id, const Avail& a) const;
    std::optional<Size> determined_size(LayoutId id, const Avail& a) const;
    void settle(LayoutId id);
    Size layout_children(LayoutId id, float content_w, std::optional<float> content_h, bool measuring, Point origin);
    void place_absolute(LayoutId parent, LayoutId child, Point static_pos, Size parent_size);
    void finish(LayoutId id, Point origin);

    // Slots of earlier frames are reused (their vectors keep their room);
    // the first `used_` are this frame's nodes.
    std::vector<Node> nodes_;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::size_t depth_ = 0;
    std::uint32_t pass_ = 0;
    float rem_ = 16;
};

}  // namespace platform
