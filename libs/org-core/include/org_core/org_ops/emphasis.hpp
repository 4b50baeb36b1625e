#pragma once
// Emphasis toggling and the "#+LAST_MODIFIED:" stamp.

#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace org_ops {

// A selection as byte offsets; an empty one counts as none.
struct Selection {
    std::size_t start = 0;
    std::size_t end = 0;
};

// With a selection: removes the kind's markers at its ends or just around it,
// else wraps it. Without one: removes the pair of the span of that kind around
// the cursor, else inserts an empty pair at the cursor. Always applies.
EditResult toggle_emphasis(std::string_view text, std::size_t cursor, std::optional<Selection> selection,
                           EmphasisKind kind);

// "<2025-03-14 Fri>" for the given local time (English weekday names).
std::string last_modified_stamp(const std::tm& local_time);

// The text with the first "#+LAST_MODIFIED:" line (any letter case, at the
// line's start) set to today's stamp; absent when there is no such line.
std::optional<std::string> update_last_modified(std::string_view text);
// The same with an explicit local time.
std::optional<std::string> update_last_modified(std::string_view text, const std::tm& local_time);

}  // namespace org_ops
