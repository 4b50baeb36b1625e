/*
 * Flattens sections of items into one list of headers, items and footers with a size for each, and
 * answers where an item stands and which comes before or after it. The flat list is rebuilt only
 * when the section counts or measured sizes change; the lookups and wrap-around steps then all
 * work on the item positions noted during that build.
 */
#include "component/list/cache.hpp"

#include <algorithm>

namespace component {

bool RowsCache::prepare_if_needed(const std::vector<std::size_t>& counts, const Measured& measured) {
    if (counts == counts_ && measured == measured_) return false;
    counts_ = counts;
    measured_ = measured;
    total_items_ = 0;
    for (std::size_t n : counts) total_items_ += n;
    // New vectors are built instead of changing the old ones, so a holder of the earlier shared
    // pointers keeps a matching set of entries and sizes.
    auto entries = std::make_shared<std::vector<RowEntry>>();
    auto sizes = std::make_shared<std::vector<platform::Size>>();
    entries->reserve(total_items_ + 2 * counts.size());
    sizes->reserve(entries->capacity());
    item_positions_.clear();
    item_positions_.reserve(total_items_);
    for (std::size_t section = 0; section < counts.size(); ++section) {
        std::size_t n = counts[section];
        // An empty section gets neither header nor footer. Counts of 2, 0, 1 give seven entries,
        // with the items at positions 1, 2 and 5.
        if (n == 0) continue;
        entries->push_back(RowEntry::SectionHeader(section));
        sizes->push_back(measured.header);
        for (std::size_t row = 0; row < n; ++row) {
            item_positions_.push_back(entries->size());
            entries->push_back(RowEntry::Entry({section, row, 0}));
            sizes->push_back(measured.item);
        }
        entries->push_back(RowEntry::SectionFooter(section));
        sizes->push_back(measured.footer);
    }
    entries_ = std::move(entries);
    sizes_ = std::move(sizes);
    return true;
}

std::optional<std::size_t> RowsCache::ordinal_of(base::IndexPath ix) const {
    // Item entries are in (section, row) order: a binary search over them.
    auto less = [&](std::size_t pos, const base::IndexPath& want) {
        const base::IndexPath& have = (*entries_)[pos].index;
        return have.section != want.section ? have.section < want.section : have.row < want.row;
    };
    auto it = std::lower_bound(item_positions_.begin(), item_positions_.end(), ix, less);
    if (it == item_positions_.end() || !((*entries_)[*it].index == ix)) return std::nullopt;
    return static_cast<std::size_t>(it - item_positions_.begin());
}

// The ordinal counts items only, the position counts headers and footers too: with counts 2, 0, 1
// the item at section 2, row 0 has ordinal 2 and position 5.
std::optional<std::size_t> RowsCache::position_of(base::IndexPath ix) const {
    auto k = ordinal_of(ix);
    if (!k) return std::nullopt;
    return item_positions_[*k];
}

base::IndexPath RowsCache::next(std::optional<base::IndexPath> selected) const {
    if (item_positions_.empty()) return {};
    if (!selected) return {};
    auto at = ordinal_of(*selected);
    // A selection that is no longer among the rows restarts at the first item.
    if (!at) return (*entries_)[item_positions_.front()].index;
    std::size_t k = *at + 1 < item_positions_.size() ? *at + 1 : 0;
    return (*entries_)[item_positions_[k]].index;
}

base::IndexPath RowsCache::prev(std::optional<base::IndexPath> selected) const {
    if (item_positions_.empty()) return {};
    auto at = ordinal_of(selected.value_or(base::IndexPath{}));
    std::size_t last = item_positions_.size() - 1;
    // The first item wraps to the last, and so does a path that is not found.
    if (!at || *at == 0) return (*entries_)[item_positions_[last]].index;
    return (*entries_)[item_positions_[*at - 1]].index;
}

}  // namespace component
