#pragma once
// The base popover: a trigger that opens floating content with its mouse
// button or ui::Confirm, closes it with the same, with ui::Cancel inside the
// content, with a press outside it (when asked) or when its state emits a
// DismissEvent. The open state lives in a PopoverState kept under the id.

#include "base/popover.hpp"
#include "base/popup_element.hpp"
#include "platform/context.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace base {

// Emitted by a PopoverState (for example by content that closes itself after a choice).
struct DismissEvent {};

class Popover {
public:
    using Trigger = std::function<platform::AnyElement(bool open, platform::Window&, platform::App&)>;
    using Content = std::function<platform::AnyElement(::popover::PopoverState&, platform::Window&,
                                                       platform::Context<::popover::PopoverState>&)>;
    using OpenChange = std::function<void(bool open, platform::Window&, platform::App&)>;

    explicit Popover(platform::ElementId id) : id_(std::move(id)) {}

    Popover track_focus(platform::FocusHandle h) && { track_focus_ = std::move(h); return std::move(*this); }
    Popover trigger(Trigger f) && { trigger_ = std::move(f); return std::move(*this); }
    Popover content(Content f) && { content_ = std::move(f); return std::move(*this); }
    Popover on_open_change(OpenChange f) && { on_open_change_ = std::make_shared<OpenChange>(std::move(f)); return std::move(*this); }
    Popover anchor(popup::Anchor a) && { anchor_ = a; return std::move(*this); }
    Popover mouse_button(platform::MouseButton b) && { mouse_button_ = b; return std::move(*this); }
    Popover open(bool on) && { open_ = on; return std::move(*this); }
    Popover default_open(bool on) && { default_open_ = on; return std::move(*this); }
    Popover dismiss_on_click_outside(bool on) && { dismiss_outside_ = on; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

    // The state kept for `id` under the current element path, created on first use.
    static platform::Entity<::popover::PopoverState> state_for(const platform::ElementId& id, bool default_open,
                                                             platform::Window& window, platform::App& app);
    // The focus operations of a window.
    static ::popover::FocusOps focus_ops(platform::Window& window);

private:
    platform::ElementId id_;
    std::optional<platform::FocusHandle> track_focus_;
    Trigger trigger_;
    Content content_;
    std::shared_ptr<OpenChange> on_open_change_;
    popup::Anchor anchor_ = popup::Anchor::TopLeft;
    platform::MouseButton mouse_button_ = platform::MouseButton::left;
    std::optional<bool> open_;
    bool default_open_ = false;
    bool dismiss_outside_ = true;
};

}  // namespace base
