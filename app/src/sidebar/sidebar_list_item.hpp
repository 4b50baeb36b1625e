#pragma once
// One row of a sidebar list (the notes folder, a favourite folder or file, a
// tag): an icon and a one-line label cut with an ellipsis, the selected and
// hover backgrounds, and, when given, a tooltip, a click handler, a handler
// of the left button going down and a context menu. Built for one frame;
// keeps nothing. UI thread only.
#include <functional>
#include <optional>
#include <string>

#include "component/menu/popup_menu.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"

namespace quorvel {

class SidebarListItem {
public:
    using ClickHandler = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;
    using DownHandler = std::function<void(const platform::MouseDownEvent&, platform::Window&, platform::App&)>;

    SidebarListItem(platform::ElementId id, std::string label, std::string icon)
        : id_(std::move(id)), label_(std::move(label)), icon_(std::move(icon)) {}

    SidebarListItem selected(bool on) && { selected_ = on; return std::move(*this); }
    // The icon in the system accent colour (the sidebar passes its window's activity).
    SidebarListItem accent(bool on) && { accent_ = on; return std::move(*this); }
    SidebarListItem tooltip(std::string text) && { tooltip_ = std::move(text); return std::move(*this); }
    SidebarListItem on_click(ClickHandler f) && { on_click_ = std::move(f); return std::move(*this); }
    SidebarListItem on_mouse_down(DownHandler f) && { on_mouse_down_ = std::move(f); return std::move(*this); }
    SidebarListItem context_menu(component::PopupMenu::Builder f) && { context_menu_ = std::move(f); return std::move(*this); }
    // Extra behaviour of the outer row (drag and drop of favourites).
    SidebarListItem wrap(std::function<platform::Div(platform::Div)> f) && { wrap_ = std::move(f); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    std::string label_;
    std::string icon_;
    bool selected_ = false;
    bool accent_ = false;
    std::optional<std::string> tooltip_;
    ClickHandler on_click_;
    DownHandler on_mouse_down_;
    component::PopupMenu::Builder context_menu_;
    std::function<platform::Div(platform::Div)> wrap_;
};

}  // namespace quorvel
