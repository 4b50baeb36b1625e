#pragma once
// The flattened rows of a sectioned list and their sizes, rebuilt only when a
// section's row count or a measured size changes. The lists are shared with
// the virtual list and its render callback, so a rebuild replaces them and
// never disturbs a frame that still holds the old ones.

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/styled.hpp"
#include "platform/geometry.hpp"

namespace component {

struct RowEntry {
    enum class Kind { Entry, SectionHeader, SectionFooter };
    Kind kind = Kind::Entry;
    base::IndexPath index;  // section header and footer: the section only

    static RowEntry Entry(base::IndexPath ix) { return {Kind::Entry, ix}; }
    static RowEntry SectionHeader(std::size_t section) { return {Kind::SectionHeader, {section, 0, 0}}; }
    static RowEntry SectionFooter(std::size_t section) { return {Kind::SectionFooter, {section, 0, 0}}; }
    bool is_entry() const { return kind == Kind::Entry; }
    bool operator==(const RowEntry&) const = default;
};

class RowsCache {
public:
    struct Measured {
        platform::Size item, header, footer;
        bool operator==(const Measured&) const = default;
    };

    // Rebuilds the entries and sizes when the counts or the measured sizes
    // differ from the last build; a section without rows adds no entries at
    // all. Answers whether it rebuilt.
    bool prepare_if_needed(const std::vector<std::size_t>& counts, const Measured& measured);

    // The row after `selected` among the item entries, wrapping; the first
    // when `selected` is none or not found; (0, 0, 0) without items.
    base::IndexPath next(std::optional<base::IndexPath> selected) const;
    // The row before, wrapping to the last; the last when not found; (0, 0, 0) without items.
    base::IndexPath prev(std::optional<base::IndexPath> selected) const;
    // The flat position of the item entry `ix`.
    std::optional<std::size_t> position_of(base::IndexPath ix) const;

    const std::shared_ptr<const std::vector<RowEntry>>& entries() const { return entries_; }
    const std::shared_ptr<const std::vector<platform::Size>>& entries_sizes() const { return sizes_; }
    const std::vector<std::size_t>& items_counts() const { return counts_; }
    std::size_t total_items() const { return total_items_; }
    const Measured& measured() const { return measured_; }

private:
    // The index of `ix` among the item entries.
    std::optional<std::size_t> ordinal_of(base::IndexPath ix) const;

    std::shared_ptr<const std::vector<RowEntry>> entries_ = std::make_shared<const std::vector<RowEntry>>();
    std::shared_ptr<const std::vector<platform::Size>> sizes_ = std::make_shared<const std::vector<platform::Size>>();
    std::vector<std::size_t> counts_;
    // Positions of the item entries in `entries_`, in order.
    std::vector<std::size_t> item_positions_;
    std::size_t total_items_ = 0;
    Measured measured_;
};

}  // namespace component
