#pragma once
// The list delegate of the editor's menus: rows held in shared records (so
// drawing a row copies nothing), the selected row kept in step with the list,
// and a confirmed row handed to the menu's `select_item`.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "component/list/delegate.hpp"
#include "platform/entity.hpp"

namespace component {

template <class Item, class Menu>
class SharedItemsDelegate : public ListDelegate {
public:
    using Shared = std::shared_ptr<const Item>;

    explicit SharedItemsDelegate(platform::WeakEntity<Menu> menu) : menu_(std::move(menu)) {}

    void set_items(std::vector<Item> items) {
        items_.clear();
        items_.reserve(items.size());
        for (auto& i : items) items_.push_back(std::make_shared<const Item>(std::move(i)));
        selected_ix_ = 0;
    }
    const std::vector<Shared>& items() const { return items_; }
    std::size_t selected_ix() const { return selected_ix_; }
    void select(std::size_t ix) { selected_ix_ = ix; }
    // The selected row's item; none past the end.
    Shared selected() const { return selected_ix_ < items_.size() ? items_[selected_ix_] : nullptr; }

    std::size_t items_count(std::size_t, const platform::App&) const override { return items_.size(); }
    void set_selected_index(std::optional<base::IndexPath> ix, platform::Window&, platform::App&) override {
        if (ix) selected_ix_ = ix->row;
    }
    void confirm(bool, platform::Window& window, platform::App& app) override {
        Shared item = selected();
        if (!item) return;
        (void)menu_.update(app, [&](Menu& m, typename Menu::Cx& cx) { m.select_item(*item, window, cx); });
    }

protected:
    std::vector<Shared> items_;
    platform::WeakEntity<Menu> menu_;
    std::size_t selected_ix_ = 0;
};

}  // namespace component
