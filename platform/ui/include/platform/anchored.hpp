#pragma once

// Anchored placement: children placed at a point in window coordinates (or
// where the element would sit) by one of their corners, kept inside the
// window by flipping to the other side, or by snapping to the window's edges.

#include <optional>
#include <vector>

#include "platform/element.hpp"

namespace platform {

enum class AnchorCorner { top_left, top_right, bottom_left, bottom_right };
enum class AnchorFit { flip, snap_to_window, none };

class Anchored final : public Element {
public:
    Anchored&& position(Point p) && { position_ = p; return std::move(*this); }
    Anchored&& anchor(AnchorCorner c) && { corner_ = c; return std::move(*this); }
    Anchored&& offset(Point o) && { offset_ = o; return std::move(*this); }
    Anchored&& fit(AnchorFit f) && { fit_ = f; return std::move(*this); }
    Anchored&& child(AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }

    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

    // Where a box of `size` goes for these settings inside `window_size`.
    static Point place(Point position, Size size, AnchorCorner corner, Point offset, AnchorFit fit, Size window_size);

private:
    std::optional<Point> position_;
    AnchorCorner corner_ = AnchorCorner::top_left;
    Point offset_;
    AnchorFit fit_ = AnchorFit::flip;
    std::vector<AnyElement> children_;
};

inline Anchored anchored() { return Anchored(); }

}  // namespace platform
