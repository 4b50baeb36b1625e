#pragma once
// Selections and multiple cursors. A selection is a byte range with a direction
// (anchor and head) and an identity that survives movement and merging; a
// cursor is an empty selection. An input always holds at least one selection,
// and the first one is the active selection.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/input/rope_ext.hpp"

namespace input {

// Where vertical movement aims on the next row: the head's pixel x within its
// laid-out line and its byte column within its buffer line when it was taken.
struct PreferredColumn {
    float x = 0;
    std::size_t column = 0;
    bool operator==(const PreferredColumn&) const = default;
};

struct Selection {
    std::optional<PreferredColumn> preferred_column;
    std::size_t id = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool reversed = false;

    static Selection cursor(std::size_t id, std::size_t offset) {
        return Selection{std::nullopt, id, offset, offset, false};
    }
    std::size_t head() const { return reversed ? start : end; }
    std::size_t anchor() const { return reversed ? end : start; }
    bool is_empty() const { return start == end; }
    ByteRange range() const { return {start, end}; }
    // The selection with its head moved to `head`; the anchor stays, the id and the
    // preferred column are kept, and the direction is kept when head meets anchor.
    Selection with_head(std::size_t head) const;
    bool operator==(const Selection&) const = default;
};

// The ordered selection list; never empty.
class Selections {
public:
    Selections() : list_{Selection::cursor(0, 0)} {}

    const Selection& active() const { return list_.front(); }
    Selection& active_mut() { return list_.front(); }
    const std::vector<Selection>& all() const { return list_; }
    std::size_t size() const { return list_.size(); }

    void add(Selection selection) { list_.push_back(selection); }
    // An empty list is ignored: the old list stays.
    void replace_all(std::vector<Selection> list);
    // Keeps only the active selection.
    void keep_active();
    // Sorts by start and merges overlapping or touching ranges (equal cursors
    // too); the active selection keeps its id and stays first.
    void merge_overlapping();

    std::size_t next_selection_id() const { return next_id_; }
    // Takes a fresh id.
    std::size_t take_id() { return next_id_++; }

private:
    std::vector<Selection> list_;
    std::size_t next_id_ = 1;
};

// An offset made into a selection end: clipped to a character boundary towards
// the start, and moved before the CR when it falls between a CR and its LF.
std::size_t clip_cursor(const Rope& text, std::size_t offset);

// The texts of the non-empty selections in document order.
std::vector<std::string> selected_texts(const Rope& text, const Selections& selections);

// The word of a double click: the clicked character grouped with neighbours of
// its class (word characters or white space), at most 128 characters each way;
// a line break or another character alone. None at the end of the text.
std::optional<ByteRange> word_range_at(const Rope& text, std::size_t offset);
// The line of a triple click, without its LF.
ByteRange line_range_at(const Rope& text, std::size_t offset);

}  // namespace input
