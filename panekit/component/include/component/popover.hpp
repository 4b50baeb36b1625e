#pragma once
// The component layer's popover: a trigger that opens a floating panel
// anchored to it, over the base popover (which keeps the open state under
// the id, places the panel, toggles it on the trigger and closes it on
// Escape or, when asked, on an outside press). This adds the themed content
// frame, the trigger's selected look while open, content built on every
// render of the open popover, and the caller's style and children in the frame.
// Rebuilt on every render of its owner; it keeps nothing itself.

#include "base/popover_element.hpp"
#include "base/positioner.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace component {

class Popover {
public:
    using Trigger = std::function<platform::AnyElement(bool open, platform::Window&, platform::App&)>;
    using Content = base::Popover::Content;
    using OpenChange = std::function<void(bool open, platform::Window&, platform::App&)>;

    explicit Popover(platform::ElementId id) : id_(std::move(id)) {}

    // Any element with `selected(bool) &&` and `into_element() &&`: drawn
    // selected while the popover is open; one selected already stays so.
    template <class T>
    Popover trigger(T element) && {
        auto held = std::make_shared<std::optional<T>>(std::move(element));
        trigger_ = [held](bool open, platform::Window&, platform::App&) {
            if (!*held) return platform::AnyElement(platform::div());
            T t = std::move(**held);
            held->reset();
            if (open) t = std::move(t).selected(true);
            return std::move(t).into_element();
        };
        return std::move(*this);
    }
    Popover content(Content f) && { content_ = std::make_shared<Content>(std::move(f)); return std::move(*this); }
    Popover on_open_change(OpenChange f) && { on_open_change_ = std::make_shared<OpenChange>(std::move(f)); return std::move(*this); }
    Popover trigger_style(platform::StyleRefinement s) && { trigger_style_ = std::move(s); return std::move(*this); }
    Popover anchor(popup::Anchor a) && { anchor_ = a; return std::move(*this); }
    Popover framed(bool on) && { framed_ = on; return std::move(*this); }
    Popover close_on_click_outside(bool on) && { close_on_click_outside_ = on; return std::move(*this); }
    Popover style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Popover child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }

    // The frame: a column with id "content" that blocks the mouse, 0.25 rem
    // from the trigger, with the popover look and 0.75 rem padding when framed.
    static platform::Div render_popover_content(popup::Anchor anchor, bool framed, platform::Window& window,
                                                platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    std::optional<platform::StyleRefinement> trigger_style_;  // kept for callers; drawing does not use it
    std::vector<platform::AnyElement> children_;
    platform::ElementId id_;
    Trigger trigger_;
    std::shared_ptr<Content> content_;
    std::shared_ptr<OpenChange> on_open_change_;
    popup::Anchor anchor_ = popup::Anchor::TopLeft;
    bool framed_ = true;
    bool close_on_click_outside_ = true;
};

}  // namespace component
