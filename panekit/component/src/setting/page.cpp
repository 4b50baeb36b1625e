/*
 * Filters, renders and resets the groups and items of a settings page. filter_page narrows a page
 * to the items that match a search, and SettingGroup::render tests the same query again, so it
 * also works on a group nobody filtered first. Both lower-case the query once and hand the result
 * to is_match_lowered for each item. Filtering shifts positions, so each group records in
 * source_ix_ where its remaining items stood, and render passes that index on in the options.
 */
#include "component/setting/page.hpp"

#include "component/label.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace component {

using platform::AnyElement;

bool SettingGroup::has_match(std::string_view query, platform::App& app) const {
    const std::string q = platform::unicode::to_lower(query);
    for (const SettingItem& item : items_)
        if (item.is_match_lowered(q, app)) return true;
    return false;
}

AnyElement SettingGroup::render(std::string_view query, const RenderOptions& options, platform::Window& window,
                                platform::App& app) const {
    const Theme& theme = Theme::global(app);
    platform::StyleRefinement box_style;
    box_style.gap_x = box_style.gap_y = platform::rems(1);
    // Refined after the default gap of 1rem is set, so a gap in style_ wins.
    box_style.refine(style_);
    GroupBox box = GroupBox()
                       .id(platform::ElementId(fmt::format("group-{}", options.group_ix)))
                       .variant(options.group_box_variant)
                       .style(std::move(box_style));
    if (title_) {
        platform::Div title = platform::div().flex_col().gap(platform::rems(0.25f)).child(AnyElement(title_->str()));
        if (description_) {
            platform::StyleRefinement s;
            s.text.font_size = 0.875f * window.rem_size();
            s.text.color = theme.colors.muted_foreground;
            title = std::move(title).child(Label(description_->str()).style(std::move(s)).into_element());
        }
        box = std::move(box).title(AnyElement(std::move(title)));
    }
    const std::string q = platform::unicode::to_lower(query);
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (!items_[k].is_match_lowered(q, app)) continue;
        RenderOptions o = options;
        // In a filtered group k is only the position among the survivors: if items 1 and 3 were
        // kept, k = 1 has to report 3.
        o.item_ix = source_index(k);
        box = std::move(box).child(items_[k].render_item(o, window, app));
    }
    return std::move(box).into_element();
}

bool SettingPage::any_resettable(platform::App& app) const {
    for (const SettingGroup& g : groups_)
        for (const SettingItem& item : g.item_list())
            if (item.is_resettable(app)) return true;
    return false;
}

void SettingPage::reset_all(platform::Window& window, platform::App& app) const {
    // Covers just the items this page object holds, so on a page returned by filter_page the items
    // that did not match keep their values.
    for (const SettingGroup& g : groups_)
        for (const SettingItem& item : g.item_list()) item.reset(window, app);
}

std::optional<SettingPage> filter_page(const SettingPage& page, std::string_view query, platform::App& app) {
    // Works on a copy, because the rvalue overload moves items around inside the page it is given.
    return filter_page(SettingPage(page), query, app);
}

std::optional<SettingPage> filter_page(SettingPage&& page, std::string_view query, platform::App& app) {
    const std::string q = platform::unicode::to_lower(query);
    std::vector<SettingGroup>& groups = page.group_list();
    if (!q.empty())
        for (SettingGroup& g : groups) {
            std::vector<std::size_t> source;
            std::size_t kept = 0;
            for (std::size_t k = 0; k < g.items_.size(); ++k) {
                if (!g.items_[k].is_match_lowered(q, app)) continue;
                // source_ix_ is replaced only after this loop, so source_index still answers from
                // the old mapping while the new one is built.
                source.push_back(g.source_index(k));
                // kept never runs ahead of k. If items 1 and 3 of four match, they move to slots 0
                // and 1, and slots 2 and 3 are erased below.
                if (kept != k) g.items_[kept] = std::move(g.items_[k]);
                ++kept;
            }
            g.items_.erase(g.items_.begin() + static_cast<std::ptrdiff_t>(kept), g.items_.end());
            g.source_ix_ = std::move(source);
        }
    // The empty query keeps every item; either way a group left empty goes.
    std::erase_if(groups, [](const SettingGroup& g) { return g.items_.empty(); });
    // A page that had no groups to begin with also ends here, even with an empty query.
    if (groups.empty()) return std::nullopt;
    return std::move(page);
}

}  // namespace component
