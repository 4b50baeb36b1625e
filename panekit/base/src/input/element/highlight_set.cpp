#include "base/input/highlight_set.hpp"

#include <algorithm>
#include <bit>

#include "base/input/editor/editor_extras.hpp"

namespace input {

namespace {

// Entries longer than this stay out of the index, so that one long range does
// not widen every look-up.
constexpr std::size_t long_range_bytes = 4096;
// Past this many styles (each fade step adds its own) the table is rebuilt
// from the styles still in use.
constexpr std::size_t max_styles = 4096;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

std::uint64_t hash_of(const std::optional<platform::Hsla>& c) {
    if (!c) return 1;
    std::uint64_t h = 2;
    for (float v : {c->h, c->s, c->l, c->a}) h = mix(h, std::bit_cast<std::uint32_t>(v));
    return h;
}

std::uint64_t hash_of(const platform::HighlightStyle& s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = mix(h, hash_of(s.color));
    h = mix(h, s.font_weight ? std::bit_cast<std::uint32_t>(*s.font_weight) + 1ull : 0);
    h = mix(h, s.font_style ? static_cast<std::uint64_t>(*s.font_style) + 1 : 0);
    h = mix(h, hash_of(s.background_color));
    if (s.underline)
        h = mix(mix(mix(h, std::bit_cast<std::uint32_t>(s.underline->thickness)), hash_of(s.underline->color)),
                s.underline->wavy ? 3 : 2);
    if (s.strikethrough)
        h = mix(mix(h, std::bit_cast<std::uint32_t>(s.strikethrough->thickness)), hash_of(s.strikethrough->color));
    h = mix(h, s.fade_out ? std::bit_cast<std::uint32_t>(*s.fade_out) + 1ull : 0);
    return h;
}

// Where an entry goes through one edit: as `adjust_annotation_range` moves it,
// or, emptied, to where its start moves (so starts keep their order).
ByteRange moved_through(ByteRange range, ByteRange replaced, std::size_t new_len) {
    if (range.end < replaced.start) return range;
    if (auto moved = adjust_annotation_range(range, replaced, new_len)) return *moved;
    const std::size_t at = adjust_annotation_range({range.start, SIZE_MAX}, replaced, new_len)->start;
    return ByteRange{at, at};
}

// A position after the edit taken back to the text before it: `low` for a
// range's start (the first place that could move to it or past it), else for its end.
std::size_t before_edit(std::size_t p, ByteRange replaced, std::size_t new_len, bool low) {
    const std::size_t a = replaced.start, b = std::max(replaced.start, replaced.end);
    if (p <= a || p == SIZE_MAX) return p;
    if (p >= a + new_len) return p - new_len + (b - a);
    return low ? a : b;
}

}  // namespace

void HighlightSet::assign(const HighlightList& list) {
    ranges_.clear();
    styles_.clear();
    table_.clear();
    by_hash_.clear();
    pending_.clear();
    index_valid_ = false;
    ranges_.reserve(list.size());
    styles_.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        ranges_.push_back(list[i].range);
        // Neighbours mostly share their style (one pass adds one kind).
        const bool as_before = i > 0 && list[i].style == list[i - 1].style;
        styles_.push_back(as_before ? styles_.back() : style_id(list[i].style));
    }
}

std::uint32_t HighlightSet::style_id(const platform::HighlightStyle& style) {
    const std::uint64_t h = hash_of(style);
    auto [first, last] = by_hash_.equal_range(h);
    for (auto it = first; it != last; ++it)
        if (table_[it->second] == style) return it->second;
    if (table_.size() >= max_styles) compact_styles();
    const auto id = static_cast<std::uint32_t>(table_.size());
    table_.push_back(style);
    by_hash_.emplace(h, id);
    return id;
}

void HighlightSet::compact_styles() {
    std::vector<platform::HighlightStyle> old = std::move(table_);
    std::vector<std::uint32_t> renumbered(old.size(), UINT32_MAX);
    table_.clear();
    by_hash_.clear();
    for (auto& id : styles_) {
        if (renumbered[id] == UINT32_MAX) {
            renumbered[id] = static_cast<std::uint32_t>(table_.size());
            by_hash_.emplace(hash_of(old[id]), renumbered[id]);
            table_.push_back(old[id]);
        }
        id = renumbered[id];
    }
}

void HighlightSet::push_back(const HighlightEntry& e) {
    // The new entry is where it is now, not before the noted edits.
    apply_pending_edits();
    const std::uint32_t id = !styles_.empty() && table_[styles_.back()] == e.style ? styles_.back() : style_id(e.style);
    ranges_.push_back(e.range);
    styles_.push_back(id);
}

void HighlightSet::truncate(std::size_t n) {
    if (n >= size()) return;
    ranges_.resize(n);
    styles_.resize(n);
    if (index_valid_ && n < indexed_) {
        auto gone = [n](std::uint32_t i) { return i >= n; };
        by_start_.erase(std::remove_if(by_start_.begin(), by_start_.end(), gone), by_start_.end());
        long_.erase(std::remove_if(long_.begin(), long_.end(), gone), long_.end());
        indexed_ = n;
    }
}

HighlightList HighlightSet::to_list() const {
    apply_pending_edits();
    HighlightList out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
}

void HighlightSet::build_index() const {
    by_start_.clear();
    long_.clear();
    longest_ = 0;
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        const std::size_t len = ranges_[i].len();
        if (len > long_range_bytes) {
            long_.push_back(static_cast<std::uint32_t>(i));
        } else {
            by_start_.push_back(static_cast<std::uint32_t>(i));
            longest_ = std::max(longest_, len);
        }
    }
    std::stable_sort(by_start_.begin(), by_start_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return ranges_[a].start < ranges_[b].start; });
    indexed_ = ranges_.size();
    index_valid_ = true;
}

HighlightList HighlightSet::meeting(ByteRange wanted) const {
    // The index pays for itself once the entries are more than a frame's worth.
    if (!index_valid_ || (size() - indexed_ > 256 && size() - indexed_ > indexed_ / 8)) build_index();
    // The entries are stored as before the noted edits: they are looked for in
    // a range that holds every place that moves into `wanted` (one byte wider
    // each side, for a range whose end or start sat at an edit's bounds), and
    // what is found is moved through the edits and checked again.
    ByteRange r = wanted;
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        const std::size_t lo = before_edit(r.start, it->replaced, it->new_len, true);
        const std::size_t hi = before_edit(r.end, it->replaced, it->new_len, false);
        r = ByteRange{lo == 0 ? 0 : lo - 1, hi == SIZE_MAX ? hi : hi + 1};
    }
    auto meets = [&](std::size_t i) { return ranges_[i].start < r.end && ranges_[i].end > r.start; };
    std::vector<std::uint32_t> found;
    // The indexed entries that start before the range ends, back to the first
    // that could still reach into it.
    auto upper = std::partition_point(by_start_.begin(), by_start_.end(),
                                      [&](std::uint32_t i) { return ranges_[i].start < r.end; });
    for (auto it = upper; it != by_start_.begin();) {
        --it;
        if (r.start > longest_ && ranges_[*it].start <= r.start - longest_) break;
        if (meets(*it)) found.push_back(*it);
    }
    for (std::uint32_t i : long_)
        if (meets(i)) found.push_back(i);
    for (std::size_t i = indexed_; i < size(); ++i)
        if (meets(i)) found.push_back(static_cast<std::uint32_t>(i));
    std::sort(found.begin(), found.end());
    HighlightList out;
    out.reserve(found.size());
    for (std::uint32_t i : found) {
        ByteRange at = ranges_[i];
        for (const Edit& e : pending_) at = moved_through(at, e.replaced, e.new_len);
        if (pending_.empty() || (at.start < wanted.end && at.end > wanted.start)) out.push_back({at, style(i)});
    }
    return out;
}

void HighlightSet::move_through_edit(ByteRange replaced, std::size_t new_len) {
    if (pending_.size() >= max_pending_edits) apply_pending_edits();
    pending_.push_back({replaced, new_len});
}

void HighlightSet::apply_pending_edits() const {
    if (pending_.empty()) return;
    // Most entries lie before every edit (they stay) or after all of them
    // (they shift by the edits' sum): only those between take the edits one
    // by one. `before` is the first place any edit touched, `after` the last
    // place one did, both as before the edits.
    std::size_t before = SIZE_MAX, after = 0;
    std::ptrdiff_t shift = 0;
    for (std::size_t j = 0; j < pending_.size(); ++j) {
        const Edit& e = pending_[j];
        before = std::min(before, e.replaced.start);
        std::size_t end = std::max(e.replaced.start, e.replaced.end);
        for (std::size_t i = j; i-- > 0;) end = before_edit(end, pending_[i].replaced, pending_[i].new_len, false);
        after = std::max(after, end);
        shift += static_cast<std::ptrdiff_t>(e.new_len) - static_cast<std::ptrdiff_t>(e.replaced.len());
    }
    // Far from the largest offset, where moves saturate.
    constexpr std::size_t plain = SIZE_MAX / 4;
    for (auto& range : ranges_) {
        if (range.end < before) continue;
        if (range.start > after && range.end < plain && after < plain) {
            range = ByteRange{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(range.start) + shift),
                              static_cast<std::size_t>(static_cast<std::ptrdiff_t>(range.end) + shift)};
            continue;
        }
        const std::size_t old_len = range.len();
        for (const Edit& e : pending_) range = moved_through(range, e.replaced, e.new_len);
        // A range of the index the edits grew widens the look-ups (one longer
        // than every indexed range is one of the long ones).
        const std::size_t len = range.len();
        if (len > old_len && old_len <= longest_) longest_ = std::max(longest_, len);
    }
    pending_.clear();
}

bool HighlightSet::operator==(const HighlightSet& other) const {
    apply_pending_edits();
    other.apply_pending_edits();
    if (ranges_ != other.ranges_) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!(style(i) == other.style(i))) return false;
    return true;
}

bool HighlightSet::operator==(const HighlightList& list) const {
    apply_pending_edits();
    if (list.size() != size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!(ranges_[i] == list[i].range) || !(style(i) == list[i].style)) return false;
    return true;
}

}  // namespace input
