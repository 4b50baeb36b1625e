#pragma once
// A right-click menu for any element. `ContextMenuExt::context_menu` wraps
// the element so that a right press over it opens a fresh `PopupMenu` from
// the builder at the pointer (kept 8 px inside the window), drawn in a layer
// at priority 100 above the window. While the menu is open it holds the
// focus, and the wheel scrolls nothing behind it; when the menu dismisses
// itself the layer goes. A left or middle press opens nothing.
//
// What must survive between frames lives in the window's element state under
// the wrapper's id: "context-menu-" and the wrapped element's id, or, for an
// element without one, the call site of `context_menu`, so that each call
// site keeps its own menu. The menu is built after the press has been
// handled, so the element's own press handlers run first. UI thread only.

#include "component/menu/popup_menu.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/subscription.hpp"

#include <memory>
#include <optional>
#include <source_location>

namespace component {

// Shared by the frame, the right-press listener, the deferred opener and
// the dismiss subscription.
struct ContextMenuSharedState {
    // The menu opened last; kept after it is dismissed until the next right press.
    std::optional<platform::Entity<PopupMenu>> menu_view;
    bool open = false;
    platform::Point position;
    std::optional<platform::Subscription> subscription;
};

// The wrapper's element state.
struct ContextMenuState {
    std::shared_ptr<ContextMenuSharedState> shared = std::make_shared<ContextMenuSharedState>();
};

class ContextMenu {
public:
    ContextMenu(platform::Div element, platform::ElementId id) : element_(std::move(element)), id_(std::move(id)) {}

    ContextMenu menu(PopupMenu::Builder builder) && { builder_ = std::move(builder); return std::move(*this); }
    // The corner of the menu put at the pointer (top-left unless set).
    ContextMenu anchor(MenuCorner corner) && { anchor_ = corner; return std::move(*this); }
    const platform::ElementId& id() const { return id_; }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div element_;
    platform::ElementId id_;
    PopupMenu::Builder builder_;
    MenuCorner anchor_ = MenuCorner::TopLeft;
};

struct ContextMenuExt {
    // For an element without an id: the state is keyed by this call site.
    static ContextMenu context_menu(platform::Div element, PopupMenu::Builder builder,
                                    std::source_location at = std::source_location::current());
    // Gives the element `id` and keys the state by it.
    static ContextMenu context_menu(const platform::ElementId& id, platform::Div element, PopupMenu::Builder builder);
};

}  // namespace component
