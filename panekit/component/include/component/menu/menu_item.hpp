#pragma once
// One row of a drawn menu as the menu renders it: a horizontal row that
// highlights while hovered or selected (unless disabled), reports the
// pointer entering and leaving it, and runs its click handler on a left
// click. It exists for `PopupMenu` only and keeps nothing between frames.
// A render-once component; the menu's per-row style is applied after the
// row's own.

#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/style.hpp"

#include <functional>
#include <string>
#include <vector>

namespace component {

class MenuItemElement {
public:
    using ClickHandler = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;
    using HoverHandler = std::function<void(bool hovered, platform::Window&, platform::App&)>;

    MenuItemElement(platform::ElementId id, std::string group) : id_(std::move(id)), group_(std::move(group)) {}

    MenuItemElement style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    MenuItemElement on_click(ClickHandler f) && { on_click_ = std::move(f); return std::move(*this); }
    MenuItemElement on_hover(HoverHandler f) && { on_hover_ = std::move(f); return std::move(*this); }
    MenuItemElement disabled(bool on) && { disabled_ = on; return std::move(*this); }
    MenuItemElement selected(bool on) && { selected_ = on; return std::move(*this); }
    MenuItemElement child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    // Told the row's bounds on every frame (the menu keeps them for scrolling and submenus).
    MenuItemElement on_prepaint(std::function<void(platform::Bounds, platform::Window&, platform::App&)> f) && {
        on_prepaint_ = std::move(f);
        return std::move(*this);
    }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    platform::ElementId id_;
    std::string group_;
    ClickHandler on_click_;
    HoverHandler on_hover_;
    std::function<void(platform::Bounds, platform::Window&, platform::App&)> on_prepaint_;
    std::vector<platform::AnyElement> children_;
    bool disabled_ = false;
    bool selected_ = false;
};

}  // namespace component
