#pragma once
// The settings screen: a resizable pair of panes, on the left a sidebar with
// a search field above the list of pages (a page with several groups lists
// its titled groups under it), on the right the selected page: a heading
// with the title, a "Reset All" button while some item of the page can be
// reset, an optional description, and a scrolling list of group boxes.
//
// Typing in the search field narrows pages, groups and items to those whose
// title, description or keywords contain the query (case-insensitively);
// rows keep their item index, so their keyed field states stay put. Clicking
// a page entry shows the page; clicking a group entry shows its page and
// scrolls the group into view once.
//
// Rebuilt from the model every frame. What lasts lives in the window's keyed
// state: the `SettingsState` entity under the screen's id, one list state per
// page shown, the width the right pane had in the last frame (the layout has
// no container query: the first frame assumes a narrow pane and asks for one
// more frame when the width says otherwise), and the field renderers' inputs.
// UI thread only.

#include "component/input/text_input_state.hpp"
#include "component/setting/page.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace component {

struct SettingsState {
    platform::Entity<SingleLineState> search_input;
    std::size_t selected_page = 0;  // in the pages shown
    std::optional<std::size_t> selected_group;
    std::optional<std::size_t> pending_scroll_group;

    std::string query(const platform::App& app) const;
};

class Settings {
public:
    explicit Settings(std::string id) : id_(std::move(id)) {}

    Settings pages(std::vector<SettingPage> ps) && {
        for (auto& p : ps) pages_.push_back(std::move(p));
        return std::move(*this);
    }
    Settings page(SettingPage p) && { pages_.push_back(std::move(p)); return std::move(*this); }
    Settings size(ComponentSize s) && { size_ = s; return std::move(*this); }
    Settings sidebar_width_range(float min, float max) && { sidebar_min_ = min; sidebar_max_ = max; return std::move(*this); }
    Settings initial_sidebar_width(float px) && { sidebar_width_ = px; return std::move(*this); }
    Settings top_padding(float px) && { top_padding_ = px; return std::move(*this); }
    Settings group_box_variant(GroupBoxVariant v) && { variant_ = v; return std::move(*this); }
    Settings initial_selection(std::size_t page, std::optional<std::size_t> group = std::nullopt) && {
        initial_page_ = page;
        initial_group_ = group;
        return std::move(*this);
    }
    Settings style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Settings header_style(platform::StyleRefinement s) && { header_style_ = std::move(s); return std::move(*this); }

    // The screen's state in `window`, made on first use.
    platform::Entity<SettingsState> state(platform::Window& window, platform::App& app) const;

    // The right-hand pane: the selected page of `shown`, or an empty element.
    platform::AnyElement render_active_page(const platform::Entity<SettingsState>& state,
                                            const std::vector<SettingPage>& shown, const RenderOptions& options,
                                            platform::Window& window, platform::App& app) const;

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    // The pane of `page`, shown as page `selected`, for the search text `query`.
    platform::AnyElement render_page(const platform::Entity<SettingsState>& state,
                                     std::shared_ptr<const SettingPage> page, std::size_t selected,
                                     const std::string& query, const RenderOptions& options, platform::Window& window,
                                     platform::App& app) const;
    platform::AnyElement render_sidebar(const platform::Entity<SettingsState>& state,
                                        const std::vector<SettingPage>& shown, platform::Window& window,
                                        platform::App& app) const;

    std::string id_;
    std::vector<SettingPage> pages_;
    ComponentSize size_ = ComponentSize::Medium();
    float sidebar_min_ = 160;
    float sidebar_max_ = 360;
    float sidebar_width_ = 250;
    float top_padding_ = 0;
    GroupBoxVariant variant_ = GroupBoxVariant::Normal;
    std::size_t initial_page_ = 0;
    std::optional<std::size_t> initial_group_;
    platform::StyleRefinement style_;
    platform::StyleRefinement header_style_;
};

}  // namespace component
