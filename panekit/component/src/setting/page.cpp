#include "component/setting/page.hpp"

#include "component/label.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace component {

using platform::AnyElement;

bool SettingGroup::has_match(std::string_view query, platform::App& app) const {
    for (const SettingItem& item : items_)
        if (item.is_match(query, app)) return true;
    return false;
}

AnyElement SettingGroup::render(std::string_view query, const RenderOptions& options, platform::Window& window,
                                platform::App& app) const {
    const Theme& theme = Theme::global(app);
    platform::StyleRefinement box_style;
    box_style.gap_x = box_style.gap_y = platform::rems(1);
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
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (!items_[k].is_match(query, app)) continue;
        RenderOptions o = options;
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
    for (const SettingGroup& g : groups_)
        for (const SettingItem& item : g.item_list()) item.reset(window, app);
}

std::optional<SettingPage> filter_page(const SettingPage& page, std::string_view query, platform::App& app) {
    SettingPage shown = page;
    shown.group_list().clear();
    for (const SettingGroup& g : page.group_list()) {
        SettingGroup kept = g;
        kept.items_.clear();
        kept.source_ix_.clear();
        for (std::size_t k = 0; k < g.items_.size(); ++k)
            if (g.items_[k].is_match(query, app)) {
                kept.items_.push_back(g.items_[k]);
                kept.source_ix_.push_back(g.source_index(k));
            }
        if (!kept.items_.empty()) shown.group_list().push_back(std::move(kept));
    }
    if (shown.group_list().empty()) return std::nullopt;
    return shown;
}

}  // namespace component
