#pragma once
// The entries of a `Sidebar`: a `SidebarMenu` is a group of rows, a
// `SidebarMenuItem` one row with an optional icon, a label, a suffix and a
// collapsible submenu of further rows.
//
// A row's identifier is its group's, a hyphen and its index ("0-0", "0-1",
// …), a submenu row's its parent's, a hyphen and its index ("0-0-0"). A row
// with children keeps its open flag in the window's keyed state under that
// identifier, so it survives re-renders while the row is drawn. A collapsed
// row (the sidebar shows icons only) draws its icon alone, centred, with its
// label as a tooltip, and is never open. A disabled row has no click handler
// and no hover colours. Render-once builders; UI thread only.

#include "component/icon.hpp"
#include "component/menu/popup_menu.hpp"
#include "component/sidebar/sidebar.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace component {

using SidebarClickHandler = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;
using SidebarSuffix = std::function<platform::AnyElement(platform::Window&, platform::App&)>;

class SidebarMenuItem {
public:
    explicit SidebarMenuItem(std::string label);

    SidebarMenuItem on_click(SidebarClickHandler f) && {
        on_click_ = std::make_shared<const SidebarClickHandler>(std::move(f));
        return std::move(*this);
    }
    SidebarMenuItem icon(Icon i) && { icon_ = std::move(i); return std::move(*this); }
    SidebarMenuItem active(bool on) && { active_ = on; return std::move(*this); }
    SidebarMenuItem disabled(bool on) && { disabled_ = on; return std::move(*this); }
    SidebarMenuItem default_open(bool on) && { default_open_ = on; return std::move(*this); }
    SidebarMenuItem open_on_click(bool on) && { open_on_click_ = on; return std::move(*this); }
    SidebarMenuItem toggle_on_click(bool on) && { toggle_on_click_ = on; return std::move(*this); }
    SidebarMenuItem collapsed(bool on) && { collapsed_ = on; return std::move(*this); }
    SidebarMenuItem child(SidebarMenuItem c) && { children_.push_back(std::move(c)); return std::move(*this); }
    SidebarMenuItem children(std::vector<SidebarMenuItem> cs) && {
        for (auto& c : cs) children_.push_back(std::move(c));
        return std::move(*this);
    }
    SidebarMenuItem suffix(SidebarSuffix f) && {
        suffix_ = std::make_shared<const SidebarSuffix>(std::move(f));
        return std::move(*this);
    }
    SidebarMenuItem context_menu(PopupMenu::Builder f) && {
        context_menu_ = std::make_shared<const PopupMenu::Builder>(std::move(f));
        return std::move(*this);
    }
    SidebarMenuItem style(platform::StyleRefinement s) && { row_style_ = std::move(s); return std::move(*this); }
    SidebarMenuItem label_style(platform::StyleRefinement s) && { label_style_ = std::move(s); return std::move(*this); }

    const std::string& label() const { return *label_; }
    bool is_active() const { return active_; }
    const std::vector<SidebarMenuItem>& child_items() const { return children_; }

    platform::AnyElement render(const std::string& id, platform::Window& window, platform::App& app) const;

private:
    std::shared_ptr<const std::string> label_;
    std::optional<Icon> icon_;
    std::shared_ptr<const SidebarClickHandler> on_click_;
    std::vector<SidebarMenuItem> children_;
    std::shared_ptr<const SidebarSuffix> suffix_;
    std::shared_ptr<const PopupMenu::Builder> context_menu_;
    platform::StyleRefinement row_style_;
    platform::StyleRefinement label_style_;
    bool active_ = false;
    bool default_open_ = false;
    bool open_on_click_ = false;
    bool collapsed_ = false;
    bool toggle_on_click_ = false;
    bool disabled_ = false;
};

class SidebarMenu final : public SidebarItem {
public:
    SidebarMenu() = default;

    SidebarMenu child(SidebarMenuItem row) && { rows_.push_back(std::move(row)); return std::move(*this); }
    SidebarMenu children(std::vector<SidebarMenuItem> rows) && {
        for (auto& r : rows) rows_.push_back(std::move(r));
        return std::move(*this);
    }
    SidebarMenu style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    SidebarMenu collapsed(bool on) && { collapsed_ = on; return std::move(*this); }

    const std::vector<SidebarMenuItem>& rows() const { return rows_; }

    platform::AnyElement render(const platform::ElementId& id, bool icon_collapsed, platform::Window& window,
                                platform::App& app) const override;

private:
    platform::StyleRefinement style_;
    std::vector<SidebarMenuItem> rows_;
    bool collapsed_ = false;
};

}  // namespace component
