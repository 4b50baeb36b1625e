/*
 * Plans indent and outdent as lists of edits plus the selections that result, and works out the
 * whitespace that follows a line break. Planning leaves the text alone: offsets in a plan's edits
 * refer to the old text, while its selections refer to the new one. The edits come out in
 * ascending order, which `apply_edits` depends on. The functions for line breaks read the blanks
 * at the start of a row and adjust them by the language's rules.
 */
#include "base/input/editor/indent.hpp"

#include <algorithm>

#include "base/input/auto_close_rules.hpp"
#include "platform/unicode.hpp"

namespace input {

std::string TabSize::to_string() const { return hard_tabs ? std::string("\t") : std::string(tab_size, ' '); }

// A tab adds a full `tab_size` wherever it stands and is not rounded to a tab stop: with size 4,
// two spaces and a tab count as 6.
std::size_t TabSize::indent_count(std::string_view line) const {
    std::size_t columns = 0;
    for (char c : line) {
        if (c == '\t') {
            columns += tab_size;
        } else if (c == ' ') {
            columns += 1;
        } else {
            break;
        }
    }
    return columns;
}

namespace {

// Near the end of the text the slice is shorter than the unit and simply compares unequal. A row
// with less than one full unit in front therefore does not match and is not outdented.
bool row_begins_with(const Rope& text, std::size_t row_start, const std::string& unit) {
    return text.slice_string(row_start, std::min(row_start + unit.size(), text.len())) == unit;
}

IndentPlan plan_lines(const Rope& text, const std::vector<Selection>& selections, const std::string& unit, bool outdent) {
    const std::size_t u = unit.size();
    std::vector<std::size_t> rows;
    for (const auto& s : selections) {
        std::size_t first = offset_to_point(text, s.start).row, last = offset_to_point(text, s.end).row;
        for (std::size_t r = first; r <= last; ++r) rows.push_back(r);
    }
    // Selections can touch the same row, and it must be edited once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    IndentPlan plan;
    for (std::size_t row : rows) {
        std::size_t start = line_start_offset(text, row);
        if (!outdent) {
            plan.edits.push_back({{start, start}, unit});
        } else if (row_begins_with(text, start, unit)) {
            plan.edits.push_back({{start, start + u}, ""});
        }
    }
    // Carries an old offset to its new place. An insertion at the offset itself counts as before
    // it: with a unit of 4 and rows starting at 0 and 10, offset 0 goes to 4 and offset 12 to 20.
    auto map = [&](std::size_t p) {
        if (!outdent) {
            std::size_t before = 0;
            for (const auto& e : plan.edits) before += e.range.start <= p ? 1 : 0;
            return p + u * before;
        }
        std::size_t moved = p;
        for (const auto& e : plan.edits) {
            if (e.range.end <= p) {
                moved -= u;
            } else if (e.range.start < p) {
                // The offset lies inside the removed blanks, so it falls back to the row's start:
                // with 0 to 4 removed, 2 becomes 0.
                moved -= p - e.range.start;
            }
        }
        return moved;
    };
    for (const auto& s : selections) {
        Selection n = s;
        // The remembered column no longer fits once the row has shifted.
        n.preferred_column.reset();
        n.start = map(s.start);
        n.end = map(s.end);
        plan.selections.push_back(n);
    }
    return plan;
}

// Indenting inserts the unit at the cursor itself, while outdenting takes it from the start of the
// cursor's row.
IndentPlan plan_cursors(const Rope& text, const std::vector<Selection>& selections, const std::string& unit, bool outdent) {
    const std::size_t u = unit.size();
    std::vector<TextEdit> edits;
    for (const auto& s : selections) {
        std::size_t head = s.head();
        if (!outdent) {
            edits.push_back({{head, head}, unit});
            continue;
        }
        std::size_t start = line_start_offset(text, offset_to_point(text, head).row);
        if (row_begins_with(text, start, unit)) edits.push_back({{start, start + u}, ""});
    }
    // Cursors may come in any order, but both the duplicate check below and `apply_edits` need
    // ascending edits.
    std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.range.start < b.range.start; });
    IndentPlan plan;
    // Insertions are empty ranges, so the overlap check skips none of them and two cursors on one
    // row both insert.
    for (auto& e : edits) {
        // Two cursors on one row outdent it once.
        if (!plan.edits.empty() && e.range.start < plan.edits.back().range.end) continue;
        plan.edits.push_back(std::move(e));
    }
    for (const auto& s : selections) {
        std::size_t head = s.head(), moved = head;
        for (const auto& e : plan.edits) {
            if (!outdent) {
                moved += e.range.start <= head ? u : 0;
            } else {
                // Subtracts just the removed bytes that lie before the head. For a removal of 0 to
                // 4, a head at 9 moves to 5, a head at 2 moves to 0, and a removal further on
                // subtracts nothing.
                moved -= std::min(head, e.range.end) - std::min(head, e.range.start);
            }
        }
        plan.selections.push_back(Selection::cursor(s.id, moved));
    }
    return plan;
}

}  // namespace

// One non-empty selection is enough to switch every cursor to whole-row indentation; `block`
// forces it even without one.
IndentPlan plan_indent(const Rope& text, const std::vector<Selection>& selections, TabSize tab, bool outdent, bool block) {
    const std::string unit = tab.to_string();
    bool lines = block || std::any_of(selections.begin(), selections.end(), [](const Selection& s) { return !s.is_empty(); });
    return lines ? plan_lines(text, selections, unit, outdent) : plan_cursors(text, selections, unit, outdent);
}

// Runs from the last edit to the first, so a replacement does not shift the offsets still to come.
// The edits must be ascending and must not overlap.
void apply_edits(Rope& text, const std::vector<TextEdit>& edits) {
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) text.replace(it->range.start, it->range.end, it->text);
}

std::string leading_blank_run(const Rope& text, std::size_t offset) {
    auto cursor = text.char_cursor(offset);
    std::size_t start = cursor.offset();
    while (auto c = cursor.next()) {
        if (*c == U'\n' || *c == U'\r' || !platform::unicode::is_white_space(*c)) {
            // The cursor has already passed the character that ended the run, so it steps back to
            // keep that character out of the slice.
            cursor.prev();
            break;
        }
    }
    return text.slice_string(start, cursor.offset());
}

// Starts from the row's own blanks, unless the run at `row_end` is longer in bytes, in which case
// that one wins. With rules, an opener before the offset adds a unit; otherwise a closer after it
// removes one.
std::string indent_of_next_line(const Rope& text, std::size_t offset, std::size_t row_start, std::size_t row_end,
                                TabSize tab, const LanguageConfig* rules) {
    std::string a = leading_blank_run(text, row_start);
    std::string b = leading_blank_run(text, row_end);
    if (b.size() > a.size()) return b;
    if (!rules) return a;
    // The inner maximum keeps the bounds in order, since `std::clamp` is undefined when the upper
    // one is smaller.
    offset = std::clamp(offset, row_start, std::max(row_start, row_end));
    std::string before = text.slice_string(row_start, offset);
    // Blanks after an opening bracket must not hide it from the rule.
    before.resize(platform::unicode::trim_end(before).size());
    if (rules->opens_indent(before)) return a + tab.to_string();
    if (rules->closes_indent(text.slice_string(offset, row_end))) {
        // Removes one tab, or at most `tab_size` spaces: six spaces with size 4 leave two.
        if (!a.empty() && a.back() == '\t') {
            a.pop_back();
        } else {
            for (std::size_t i = 0; i < tab.tab_size && !a.empty() && a.back() == ' '; ++i) a.pop_back();
        }
    }
    return a;
}

std::optional<BracketEnter> enter_between_brackets(const Rope& text, std::size_t cursor, std::size_t row_start,
                                                   TabSize tab, const LanguageConfig& config) {
    for (const auto& pair : config.brackets) {
        // With equal ends, an opener cannot be told from a closer.
        if (pair.open.empty() || pair.close.empty() || pair.open == pair.close) continue;
        if (!text_before_matches(text, cursor, pair.open) || !text_after_matches(text, cursor, pair.close)) continue;
        std::string outer = leading_blank_run(text, row_start);
        std::string inner = outer + tab.to_string();
        // The closing bracket ends up on its own row at the outer indent, with the cursor on the
        // row between. For a cursor at 10, an outer indent of 4 and a unit of 4, it lands at 10 +
        // 1 + 8 = 19.
        return BracketEnter{"\n" + inner + "\n" + outer, cursor + 1 + inner.size()};
    }
    return std::nullopt;
}

}  // namespace input
