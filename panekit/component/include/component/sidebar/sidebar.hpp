#pragma once
// The kit's collapsible side panel: a column with an optional header, a
// scrolling list of entries (groups of rows, see menu.hpp) and an optional
// footer, drawn in the theme's sidebar colours on the left or right edge of
// its parent.
//
// Collapsing: `IconOnly` narrows the panel to 48 px and its rows to their
// icons; `Offcanvas` slides it to 0 px and stops building its content 200 ms
// later; `Never` ignores the collapsed flag. A width given in pixels (or none,
// which means 255 px) is animated over 200 ms; any other width changes at once.
//
// A render-once builder. What outlives a frame lives in the window's keyed
// state under the sidebar's id: the list's scroll state ("{id}-list-state")
// and the width animation ("{id}-anim-w"). The hide task is a detached
// foreground task that touches the state only if the same hide is still in
// progress (its generation). UI thread only.

#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

enum class SidebarSide { Left, Right };
enum class SidebarCollapsible { IconOnly, Offcanvas, Never };

// The width animation of one sidebar.
struct SidebarWidthState {
    std::uint64_t generation = 0;
    float from = 0;
    float to = 0;
    bool started = false;  // the content is built
    bool hiding = false;   // a hide task is waiting
};

// An entry of a sidebar, drawn with the entry's id and whether the sidebar
// shows icons only.
class SidebarItem {
public:
    virtual ~SidebarItem() = default;
    virtual platform::AnyElement render(const platform::ElementId& id, bool icon_collapsed, platform::Window& window,
                                        platform::App& app) const = 0;
};

// The clipping box of a width change: full height, never shrinking, overflow
// hidden; with `end_edge` its content sits against the end edge.
platform::Div sidebar_wrapper(const std::string& id, bool end_edge);

class Sidebar {
public:
    explicit Sidebar(std::string id) : id_(std::move(id)) {}

    Sidebar side(SidebarSide s) && { side_ = s; return std::move(*this); }
    Sidebar collapsible(SidebarCollapsible c) && { collapsible_ = c; return std::move(*this); }
    Sidebar collapsed(bool on) && { collapsed_ = on; return std::move(*this); }
    Sidebar header(platform::AnyElement e) && { header_ = std::move(e); return std::move(*this); }
    Sidebar footer(platform::AnyElement e) && { footer_ = std::move(e); return std::move(*this); }
    Sidebar item(std::shared_ptr<const SidebarItem> entry) && { items_.push_back(std::move(entry)); return std::move(*this); }
    template <std::derived_from<SidebarItem> E>
    Sidebar item(E entry) && {
        return std::move(*this).item(std::make_shared<const E>(std::move(entry)));
    }
    Sidebar items(std::vector<std::shared_ptr<const SidebarItem>> entries) && {
        for (auto& e : entries) items_.push_back(std::move(e));
        return std::move(*this);
    }
    Sidebar style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    std::string id_;
    platform::StyleRefinement style_;
    std::vector<std::shared_ptr<const SidebarItem>> items_;
    std::optional<platform::AnyElement> header_;
    std::optional<platform::AnyElement> footer_;
    SidebarSide side_ = SidebarSide::Left;
    SidebarCollapsible collapsible_ = SidebarCollapsible::IconOnly;
    bool collapsed_ = false;
};

}  // namespace component
