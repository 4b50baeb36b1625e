#pragma once
// Where the kit's menus open: the popup corner for a menu corner, the margin
// they keep from the window's edges and the priority of their overlay. Shared
// by the popup menu, the context menu and the drawn fallback of native menus.

#include "base/popup_element.hpp"
#include "component/menu/popup_menu.hpp"

namespace component::menu_placement {

inline constexpr int kMenuPriority = 100;
inline constexpr float kWindowMargin = 8.0f;

inline popup::Anchor anchor_of(MenuCorner corner) {
    switch (corner) {
        case MenuCorner::TopLeft: return popup::Anchor::TopLeft;
        case MenuCorner::TopRight: return popup::Anchor::TopRight;
        case MenuCorner::BottomLeft: return popup::Anchor::BottomLeft;
        case MenuCorner::BottomRight: return popup::Anchor::BottomRight;
    }
    return popup::Anchor::TopLeft;
}

}  // namespace component::menu_placement
