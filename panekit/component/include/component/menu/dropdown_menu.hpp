#pragma once
// A button that opens a `PopupMenu` hanging from one of its corners. The
// menu sits in an unframed `component::Popover` (so the button looks selected
// while it is open), is built by the caller's builder when it first shows and
// kept while open (a re-render does not rebuild it), takes the focus, and
// closes the popover when it dismisses itself (an item chosen, Escape, a
// press outside: the popover itself ignores outside presses). The next
// opening builds a new menu.
//
// The menu lives in a `DropdownMenuState` kept in the window's element state
// under the dropdown's id, "dropdown-menu:" and the id it was made with.
// Rebuilt on every render of its owner. UI thread only.

#include "component/button.hpp"
#include "component/menu/popup_menu.hpp"
#include "component/popover.hpp"
#include "base/positioner.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/subscription.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace component {

struct DropdownMenuState {
    std::optional<platform::Entity<PopupMenu>> menu;
    std::optional<platform::Subscription> dismissed;
};

class DropdownMenuPopover {
public:
    using OpenChange = std::function<void(bool open, platform::Window&, platform::App&)>;

    // `trigger` is any element a `component::Popover` takes as trigger.
    template <class T>
    DropdownMenuPopover(const platform::ElementId& id, popup::Anchor anchor, T trigger, PopupMenu::Builder builder)
        : id_("dropdown-menu:" + id.to_string()),
          builder_(std::make_shared<PopupMenu::Builder>(std::move(builder))),
          anchor_(anchor) {
        auto held = std::make_shared<std::optional<T>>(std::move(trigger));
        attach_trigger_ = [held](Popover p) {
            if (!*held) return p;
            T t = std::move(**held);
            held->reset();
            return std::move(p).trigger(std::move(t));
        };
    }

    DropdownMenuPopover style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    DropdownMenuPopover on_open_change(OpenChange f) && {
        on_open_change_ = std::make_shared<OpenChange>(std::move(f));
        return std::move(*this);
    }
    const platform::ElementId& id() const { return id_; }
    popup::Anchor anchor() const { return anchor_; }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    platform::ElementId id_;
    std::function<Popover(Popover)> attach_trigger_;
    std::shared_ptr<PopupMenu::Builder> builder_;
    std::shared_ptr<OpenChange> on_open_change_;
    popup::Anchor anchor_;
};

// The kit's way to hang a menu from one of its buttons: the dropdown takes
// the button's id and its style (as the popover's trigger style).
struct DropdownMenu {
    static DropdownMenuPopover dropdown_menu_with_anchor(Button button, popup::Anchor anchor, PopupMenu::Builder builder);
};

}  // namespace component
