#pragma once
// A page of a settings screen and the groups on it. A page holds ordered
// groups, a group ordered items (item.hpp); copies share the items' fields
// and callables. `SettingGroup::render` draws one group box of the items
// that match a query. UI thread only.

#include "component/icon.hpp"
#include "component/setting/item.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace component {

class SettingPage;

class SettingGroup {
public:
    SettingGroup() = default;

    SettingGroup title(SharedString t) && { title_ = std::move(t); return std::move(*this); }
    SettingGroup description(SharedString d) && { description_ = std::move(d); return std::move(*this); }
    SettingGroup item(SettingItem i) && { items_.push_back(std::move(i)); return std::move(*this); }
    SettingGroup items(std::vector<SettingItem> is) && {
        for (auto& i : is) items_.push_back(std::move(i));
        return std::move(*this);
    }
    SettingGroup style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    const std::optional<SharedString>& title() const { return title_; }
    const std::optional<SharedString>& description() const { return description_; }
    const std::vector<SettingItem>& item_list() const { return items_; }
    // The position of item k in the group it was filtered from (k itself when not filtered).
    std::size_t source_index(std::size_t k) const { return k < source_ix_.size() ? source_ix_[k] : k; }

    bool has_match(std::string_view query, platform::App& app) const;
    // A group box "group-{group index}" with one row per item matching `query`.
    platform::AnyElement render(std::string_view query, const RenderOptions& options, platform::Window& window,
                                platform::App& app) const;

private:
    std::optional<SharedString> title_;
    std::optional<SharedString> description_;
    std::vector<SettingItem> items_;
    std::vector<std::size_t> source_ix_;
    platform::StyleRefinement style_;

    friend std::optional<SettingPage> filter_page(SettingPage&&, std::string_view, platform::App&);
};

class SettingPage {
public:
    using TitleSuffix = std::function<platform::AnyElement(platform::Window&, platform::App&)>;

    explicit SettingPage(SharedString title) : title_(std::move(title)) {}

    SettingPage group(SettingGroup g) && { groups_.push_back(std::move(g)); return std::move(*this); }
    SettingPage groups(std::vector<SettingGroup> gs) && {
        for (auto& g : gs) groups_.push_back(std::move(g));
        return std::move(*this);
    }
    SettingPage icon(Icon i) && { icon_ = std::move(i); return std::move(*this); }
    SettingPage description(SharedString d) && { description_ = std::move(d); return std::move(*this); }
    SettingPage default_open(bool on) && { default_open_ = on; return std::move(*this); }
    SettingPage resettable(bool on) && { resettable_ = on; return std::move(*this); }
    SettingPage title_suffix(TitleSuffix f) && {
        title_suffix_ = std::make_shared<const TitleSuffix>(std::move(f));
        return std::move(*this);
    }
    SettingPage style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    const SharedString& title() const { return title_; }
    const std::optional<SharedString>& description() const { return description_; }
    const std::optional<Icon>& page_icon() const { return icon_; }
    const std::vector<SettingGroup>& group_list() const { return groups_; }
    std::vector<SettingGroup>& group_list() { return groups_; }
    bool is_resettable_page() const { return resettable_; }
    bool is_default_open() const { return default_open_; }
    const std::shared_ptr<const TitleSuffix>& suffix() const { return title_suffix_; }
    const platform::StyleRefinement& heading_style() const { return style_; }

    // Whether some item of the page reports itself resettable.
    bool any_resettable(platform::App& app) const;
    // Resets every item, in order (not only the resettable ones).
    void reset_all(platform::Window& window, platform::App& app) const;

private:
    SharedString title_;
    std::optional<SharedString> description_;
    std::optional<Icon> icon_;
    std::vector<SettingGroup> groups_;
    std::shared_ptr<const TitleSuffix> title_suffix_;
    platform::StyleRefinement style_;
    bool resettable_ = true;
    bool default_open_ = false;
};

// The page with only its groups that match `query`, each reduced to its
// matching items; none when no group matches.
std::optional<SettingPage> filter_page(const SettingPage& page, std::string_view query, platform::App& app);
// The same, reducing `page` itself instead of a copy.
std::optional<SettingPage> filter_page(SettingPage&& page, std::string_view query, platform::App& app);

}  // namespace component
