#pragma once
// The highlights an owner keeps over a whole text (the Org editor's styles of
// a note), kept compactly and found by position.
//
// The entries keep their order, which is their precedence as in a
// HighlightList: a later entry is drawn over an earlier one. Each entry is its
// byte range and the number of its style in a table of the distinct styles,
// because a large note has a hundred thousand highlights in a few dozen styles
// and a frame or an edit should not walk the styles of all of them.
//
// `meeting` finds the entries that meet a range by bisection over an index of
// the entries sorted by start, built on the first call after the entries were
// replaced. Moving the entries through an edit moves every start the same
// monotone way, so the index stays sorted through edits; entries added at the
// end since the index was built are looked at one by one.
//
// An edit does not walk the entries: it is noted, and up to `max_pending_edits`
// noted edits are applied together, when an entry is read, the set compared or
// changed otherwise than by a restyle. `meeting` looks up the range the shown
// lines had before the noted edits and moves only what it finds, so typing
// costs a frame the shown entries, not those of the whole note.
//
// A value type; not safe for use from several threads at once (`meeting`
// builds its index lazily, and reading an entry may apply the noted edits).

#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "base/input/highlight_entry.hpp"

namespace input {

class HighlightSet {
public:
    HighlightSet() = default;
    HighlightSet(const HighlightList& list) { assign(list); }  // NOLINT: a list converts
    HighlightSet& operator=(const HighlightList& list) {
        assign(list);
        return *this;
    }

    // Edits noted before they are applied to every entry.
    static constexpr std::size_t max_pending_edits = 64;

    std::size_t size() const { return ranges_.size(); }
    bool empty() const { return ranges_.empty(); }
    ByteRange range(std::size_t i) const {
        apply_pending_edits();
        return ranges_[i];
    }
    const platform::HighlightStyle& style(std::size_t i) const { return table_[styles_[i]]; }
    HighlightEntry operator[](std::size_t i) const { return {range(i), style(i)}; }

    // A restyle leaves the noted edits pending.
    void set_style(std::size_t i, const platform::HighlightStyle& style) { styles_[i] = style_id(style); }
    // Entries in a row with one style (one pass adds one kind) share its
    // look-up, so building a note's set costs little more than its ranges.
    void push_back(const HighlightEntry& e);
    void reserve(std::size_t n) {
        ranges_.reserve(n);
        styles_.reserve(n);
    }
    // Keeps the first `n` entries.
    void truncate(std::size_t n);
    HighlightList to_list() const;

    // The entries meeting `r` (starting before its end and ending after its
    // start), in their order.
    HighlightList meeting(ByteRange r) const;

    // Moves every entry through the replacement of `replaced` by `new_len`
    // bytes, as `adjust_annotation_range` moves a range; an entry the edit
    // empties stays, empty, at the start of the replaced range (so the indices
    // of the entries stay valid), and an empty one moves as its start does.
    void move_through_edit(ByteRange replaced, std::size_t new_len);

    bool operator==(const HighlightSet& other) const;
    bool operator==(const HighlightList& list) const;

    // Iteration gives the entries by value, in order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HighlightEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = HighlightEntry;
        const_iterator() = default;
        const_iterator(const HighlightSet* set, std::size_t i) : set_(set), i_(i) {}
        HighlightEntry operator*() const { return (*set_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const HighlightSet* set_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    void assign(const HighlightList& list);
    std::uint32_t style_id(const platform::HighlightStyle& style);
    void compact_styles();
    void build_index() const;
    // Moves every entry through the noted edits.
    void apply_pending_edits() const;

    struct Edit {
        ByteRange replaced;
        std::size_t new_len = 0;
    };
    // Mutable: applying the noted edits changes the stored ranges, not what the set holds.
    mutable std::vector<ByteRange> ranges_;  // as of before pending_
    mutable std::vector<Edit> pending_;
    std::vector<std::uint32_t> styles_;  // per entry, into table_
    std::vector<platform::HighlightStyle> table_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash_;  // into table_

    // Entries [0, indexed_) sorted by start, save the long ones, which are
    // looked at one by one like the entries after indexed_.
    mutable std::vector<std::uint32_t> by_start_;
    mutable std::vector<std::uint32_t> long_;
    mutable std::size_t indexed_ = 0;
    mutable std::size_t longest_ = 0;  // no entry of by_start_ is longer
    mutable bool index_valid_ = false;
};

}  // namespace input
