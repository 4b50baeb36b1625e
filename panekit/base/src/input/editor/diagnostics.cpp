/*
 * Keeps diagnostics sorted by start offset and finds those that overlap a byte range.
 */
#include "base/input/editor/diagnostics.hpp"

#include <algorithm>

namespace input {

void DiagnosticSet::reset(Rope text) {
    text_ = std::move(text);
    entries_.clear();
    max_end_.clear();
}

void DiagnosticSet::set_entries(std::vector<DiagnosticEntry> entries) {
    for (auto& e : entries) {
        // Positions are resolved against text_, so reset must have supplied the matching text
        // beforehand.
        std::size_t start = position_to_offset(text_, e.lsp_range.start);
        std::size_t end = position_to_offset(text_, e.lsp_range.end);
        e.range = {std::min(start, end), std::max(start, end)};
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiagnosticEntry& a, const DiagnosticEntry& b) { return a.range.start < b.range.start; });
    entries_ = std::move(entries);
    max_end_.resize(entries_.size());
    std::size_t running = 0;
    // Running maximum of the ends: it never falls, which lets range() search it by halving
    // although the ends themselves are unsorted. Ranges {0,10}, {2,3}, {5,6} give 10, 10, 10, so a
    // query for {4,6} starts at the first, skips the second and returns the third too.
    for (std::size_t i = 0; i < entries_.size(); ++i) max_end_[i] = running = std::max(running, entries_[i].range.end);
}

std::vector<const DiagnosticEntry*> DiagnosticSet::range(ByteRange r) const {
    std::vector<const DiagnosticEntry*> out;
    // The first entry whose range, or an earlier one's, reaches past r.start.
    auto first = std::upper_bound(max_end_.begin(), max_end_.end(), r.start);
    for (auto i = std::size_t(first - max_end_.begin()); i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        if (e.range.start >= r.end) break;
        // The pointers refer into entries_ and hold only until the next reset or set_entries.
        if (e.range.end > r.start) out.push_back(&e);
    }
    return out;
}

const DiagnosticEntry* DiagnosticSet::for_offset(std::size_t offset) const {
    auto found = range({offset, offset + 1});
    // Among overlapping entries the one with the lowest start wins; on a tie the stable sort keeps
    // the order given.
    return found.empty() ? nullptr : found.front();
}

}  // namespace input
