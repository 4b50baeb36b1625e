/*
 * Moves and extends the cursors of a text input and applies the edits of an input method. Plain
 * moves build a new list of cursors from the current selections, and selection commands build one
 * in which the heads have moved; both swap the list in, merge overlaps, scroll to the active
 * cursor and notify the host. `end_of_line_affinity` is one flag for the whole input that tells
 * which row a cursor at a soft wrap belongs to. Vertical steps aim at a remembered column.
 * Composed text is tracked in `marked_range`, and its undo transaction stays open from the first
 * marked edit until the mark goes.
 */
#include <algorithm>
#include <unordered_set>

#include "base/input/input_core.hpp"

namespace input {

std::size_t InputCore::next_boundary(std::size_t offset) const {
    return input::next_boundary(text, offset, host().boundary_context());
}

std::size_t InputCore::previous_boundary(std::size_t offset) const {
    return input::previous_boundary(text, offset, host().boundary_context());
}

// A single-line input is one line from 0 to the end of the text. The editor works with display
// rows, so a soft-wrapped line stops at the wrap; other inputs use the row of the text itself and
// ignore `affinity`.
std::size_t InputCore::line_start_for(std::size_t head, bool affinity) const {
    if (is_single_line()) return 0;
    if (is_editor()) return start_of_line_at(text, head, affinity, host().row_layout(), soft_wrap);
    return line_start_offset(text, offset_to_point(text, head).row);
}

std::size_t InputCore::line_end_for(std::size_t head, bool affinity) const {
    if (is_single_line()) return text.len();
    if (is_editor()) return end_of_line_at(text, head, affinity, host().row_layout(), soft_wrap);
    return line_end_offset(text, offset_to_point(text, head).row);
}

// Call this once both the cursor and `end_of_line_affinity` have their final values, since the
// column is measured from the two together.
void InputCore::update_preferred_column() {
    selections.active_mut().preferred_column =
        preferred_column_at(text, host().row_layout(), cursor(), end_of_line_affinity);
}

void InputCore::move_each(const std::function<std::size_t(const Selection&)>& target, bool affinity_after,
                          ScrollHint hint, bool padding) {
    // Typing after a move then starts its own undo step instead of joining the one before it.
    undo_manager.break_transaction_coalescing();
    std::vector<Selection> next;
    for (const Selection& s : selections.all()) {
        // `target` sees the selections as they were before the move, because the live list is
        // replaced only after the loop. No result depends on a cursor that has already moved.
        std::size_t o = clip_cursor(text, target(s));
        Selection c = Selection::cursor(s.id, o);
        c.preferred_column = preferred_column_at(text, host().row_layout(), o, false);
        next.push_back(c);
    }
    end_of_line_affinity = affinity_after;
    selections.replace_all(std::move(next));
    // Cursors can meet, as when Home is pressed with two cursors in one line. The merge comes
    // before the scroll so that `cursor()` reads the selection that is left.
    selections.merge_overlapping();
    host().scroll_to(cursor(), hint, padding && is_editor());
    host().pause_blink();
    host().after_movement();
    host().notify();
}

bool InputCore::left() {
    // False is returned only when there is nothing to do at all: one empty cursor at offset 0. A
    // selection still collapses and other cursors may still move, so those cases count as handled.
    if (selections.size() == 1 && selections.active().is_empty() && cursor() == 0) return false;
    // A selection collapses to its edge without a further step: with 3..7 selected, left() puts
    // the cursor at 3 and right() puts it at 7.
    move_each([&](const Selection& s) { return s.is_empty() ? previous_boundary(s.head()) : s.start; }, false,
              ScrollHint::None, false);
    return true;
}

bool InputCore::right() {
    if (selections.size() == 1 && selections.active().is_empty() && cursor() >= text.len()) return false;
    move_each([&](const Selection& s) { return s.is_empty() ? next_boundary(s.head()) : s.end; }, false,
              ScrollHint::None, false);
    return true;
}

void InputCore::home() {
    move_each([&](const Selection& s) { return line_start_for(s.head(), selection_affinity(s)); }, false,
              ScrollHint::TowardsStart, true);
}

// At a soft wrap the end of one row and the start of the next are the same offset. The affinity of
// true keeps the cursor on the row it was on, where home() passes false.
void InputCore::end() {
    move_each([&](const Selection& s) { return line_end_for(s.head(), selection_affinity(s)); }, true,
              ScrollHint::TowardsEnd, true);
}

// Starts from the head even when text is selected, unlike left(), which goes to the edge of the
// selection.
void InputCore::move_to_previous_word() {
    move_each([&](const Selection& s) { return previous_start_of_word_at(text, s.head(), masked); }, false,
              ScrollHint::None, false);
}

void InputCore::move_to_next_word() {
    move_each([&](const Selection& s) { return next_end_of_word_at(text, s.head(), masked); }, false,
              ScrollHint::None, false);
}

// Moves each cursor by `delta` rows, up when negative. With `collapse`, a selection starts from
// the edge on the side of the move: 4..9 goes up from 4 and down from 9, with a column measured at
// that edge.
void InputCore::move_vertical(long delta, bool collapse) {
    host().pause_blink();
    undo_manager.break_transaction_coalescing();
    const RowLayout* layout = host().row_layout();
    std::vector<Selection> next;
    bool active_affinity = false;
    for (const Selection& s : selections.all()) {
        std::size_t from;
        std::optional<PreferredColumn> pc;
        bool affinity;
        if (!s.is_empty() && collapse) {
            from = delta < 0 ? s.start : s.end;
            pc = preferred_column_at(text, layout, from, false);
            affinity = false;
        } else {
            from = s.head();
            pc = s.preferred_column;
            affinity = selection_affinity(s);
        }
        VerticalTarget t = vertical_target(text, layout, from, pc, affinity, delta);
        Selection c = Selection::cursor(s.id, clip_cursor(text, t.offset));
        // The column aimed at is carried on and not measured again where the cursor landed. A
        // cursor that crosses a short row can so return to its old column on a longer one.
        c.preferred_column = pc;
        // The active selection is recognised by its address, so the loop has to run over
        // references into the live list. With copies the test would never match and the affinity
        // would stay false.
        if (&s == &selections.active()) active_affinity = t.affinity;
        next.push_back(c);
    }
    end_of_line_affinity = active_affinity;
    selections.replace_all(std::move(next));
    selections.merge_overlapping();
    host().scroll_to(cursor(), delta < 0 ? ScrollHint::TowardsStart : ScrollHint::TowardsEnd, is_editor());
    host().pause_blink();
    host().after_movement();
    host().notify();
}

// Leaves a single cursor, which keeps the id of the active selection. The offset is clipped, so
// callers may pass a raw one.
void InputCore::move_to_with_affinity(std::size_t offset, bool affinity) {
    undo_manager.break_transaction_coalescing();
    selections.keep_active();
    std::size_t o = clip_cursor(text, offset);
    end_of_line_affinity = affinity;
    selections.active_mut() = Selection::cursor(selections.active().id, o);
    host().scroll_to(o, ScrollHint::None, false);
    host().pause_blink();
    // Comes after the new cursor and the affinity are stored, because the measurement reads both.
    update_preferred_column();
    host().after_movement();
    host().notify();
}

// ---------------------------------------------------------------- selection

void InputCore::select_each(const std::function<std::size_t(const Selection&)>& head_target) {
    undo_manager.break_transaction_coalescing();
    host().pause_blink();
    std::vector<Selection> next;
    for (const Selection& s : selections.all()) next.push_back(s.with_head(clip_cursor(text, head_target(s))));
    // Cleared only after the heads are computed: the targets ask for the affinity as it was before
    // the command.
    end_of_line_affinity = false;
    selections.replace_all(std::move(next));
    selections.merge_overlapping();
    if (selections.active().is_empty()) update_preferred_column();
    host().scroll_to(cursor(), ScrollHint::None, false);
    host().notify();
}

void InputCore::select_left() {
    select_each([&](const Selection& s) { return previous_boundary(s.head()); });
}

void InputCore::select_right() {
    select_each([&](const Selection& s) { return next_boundary(s.head()); });
}

// Shift-Up and Shift-Down extend each selection one display row at its
// preferred column, as Up and Down move a cursor; the first row extends to the
// start of the text and the last row to its end. Without a painted layout the
// byte column of the head stands in for the preferred column.
std::size_t InputCore::vertical_head(const Selection& s, long delta) const {
    const RowLayout* layout = host().row_layout();
    std::size_t head = s.head();
    bool affinity = selection_affinity(s);
    if (!layout) {
        Point p = offset_to_point(text, head);
        if (delta < 0 && p.row == 0) return 0;
        // Rows count from 0: in a text of 5 lines, row 4 gives 4 + 1 >= 5 and is the last.
        if (delta > 0 && p.row + 1 >= lines_len(text)) return text.len();
        std::size_t row = delta < 0 ? p.row - 1 : p.row + 1;
        std::size_t start = line_start_offset(text, row);
        // The column is cut to the length of the target line, so column 12 over a line of 5 bytes
        // lands at `start + 5` and not in the line after it. select_each() clips the result once
        // more.
        return start + std::min(p.column, line_end_offset(text, row) - start);
    }
    std::size_t row = layout->display_row(head, affinity);
    if (delta < 0 && row == 0) return 0;
    if (delta > 0 && row + 1 >= layout->display_row_count()) return text.len();
    auto pc = s.preferred_column ? s.preferred_column : preferred_column_at(text, layout, head, affinity);
    return vertical_target(text, layout, head, pc, affinity, delta).offset;
}

// Stores a column for each head that has none, before the head moves. Columns already stored are
// left alone, so repeated steps keep aiming at the first one.
void InputCore::keep_preferred_columns() {
    const RowLayout* layout = host().row_layout();
    if (!layout) return;
    std::vector<Selection> list = selections.all();
    for (Selection& s : list)
        if (!s.preferred_column) s.preferred_column = preferred_column_at(text, layout, s.head(), selection_affinity(s));
    selections.replace_all(std::move(list));
}

void InputCore::select_up() {
    if (is_single_line()) return;
    keep_preferred_columns();
    select_each([&](const Selection& s) { return vertical_head(s, -1); });
}

void InputCore::select_down() {
    if (is_single_line()) return;
    keep_preferred_columns();
    select_each([&](const Selection& s) { return vertical_head(s, 1); });
}

void InputCore::select_to_start() {
    select_each([](const Selection&) { return std::size_t{0}; });
}

void InputCore::select_to_end() {
    select_each([&](const Selection&) { return text.len(); });
}

void InputCore::select_to_start_of_line() {
    select_each([&](const Selection& s) { return line_start_for(s.head(), selection_affinity(s)); });
}

void InputCore::select_to_end_of_line() {
    select_each([&](const Selection& s) { return line_end_for(s.head(), selection_affinity(s)); });
    // select_each() has just cleared the flag, so it can only be set afterwards.
    end_of_line_affinity = true;
}

void InputCore::select_to_previous_word() {
    select_each([&](const Selection& s) { return previous_start_of_word_at(text, s.head(), masked); });
}

void InputCore::select_to_next_word() {
    select_each([&](const Selection& s) { return next_end_of_word_at(text, s.head(), masked); });
}

void InputCore::set_selected_range(ByteRange range) {
    std::size_t a = text.clip_offset(range.start, Bias::Left);
    // The ends are clipped outwards, so a range that touches part of a character takes it whole.
    // An empty range clips both ends to the left; otherwise an offset inside a character would
    // turn a cursor into a selection of that character.
    std::size_t b = text.clip_offset(range.end, range.start == range.end ? Bias::Left : Bias::Right);
    // Drops the other cursors and places the anchor at `a`; the head is then moved to `b`.
    move_to_with_affinity(a, false);
    end_of_line_affinity = false;
    Selection& s = selections.active_mut();
    s.reversed = false;
    s = s.with_head(clip_cursor(text, b));
    if (s.is_empty()) update_preferred_column();
    host().notify();
}

void InputCore::set_cursor_position(Position position) {
    move_to_with_affinity(position_to_offset(text, position), false);
    update_preferred_column();
}

void InputCore::add_cursor_vertical(int direction) {
    if (!multi_cursor || is_single_line()) return;
    host().pause_blink();
    undo_manager.break_transaction_coalescing();
    const RowLayout* layout = host().row_layout();
    struct Snap {
        std::size_t head;
        std::optional<PreferredColumn> pc;
        bool affinity;
    };
    // The loop below adds to `selections`, so it walks a snapshot. Over the live list it would
    // also reach the cursors it has just added.
    std::vector<Snap> snaps;
    std::unordered_set<std::size_t> occupied;
    for (const Selection& s : selections.all()) {
        snaps.push_back({s.head(), s.preferred_column, selection_affinity(s)});
        occupied.insert(s.head());
    }
    std::optional<std::size_t> last_added;
    for (const Snap& snap : snaps) {
        auto pc = snap.pc ? snap.pc : preferred_column_at(text, layout, snap.head, snap.affinity);
        std::size_t target = clip_cursor(text, vertical_target(text, layout, snap.head, pc, snap.affinity, direction).offset);
        // A cursor that cannot go further gets its own offset back, and a place that has a head
        // needs no second one. With cursors in one column on rows 2 and 3, adding below finds row
        // 3 taken and adds only row 4.
        if (target == snap.head || occupied.count(target)) continue;
        occupied.insert(target);
        Selection c = Selection::cursor(selections.take_id(), target);
        c.preferred_column = pc;
        selections.add(c);
        last_added = target;
    }
    if (last_added) host().scroll_to(*last_added, ScrollHint::None, false);
    host().notify();
}

// ---------------------------------------------------------------- input method

std::string InputCore::text_for_range(Utf16Range range, Utf16Range* adjusted) const {
    ByteRange bytes = range_from_utf16(range);
    if (bytes.start > bytes.end) std::swap(bytes.start, bytes.end);
    // `adjusted` may be null. It receives the range really read, with its ends in order, converted
    // back from bytes to UTF-16 units.
    if (adjusted) *adjusted = range_to_utf16(bytes);
    return text.slice_string(bytes.start, bytes.end);
}

Utf16Range InputCore::selected_text_range() const { return range_to_utf16(selections.active().range()); }

std::optional<Utf16Range> InputCore::marked_text_range() const {
    if (!marked_range) return std::nullopt;
    return range_to_utf16(marked_range->range());
}

// The composed text stays in place and only its mark goes. The commit closes the transaction that
// the first marked edit opened.
void InputCore::unmark_text() {
    marked_range.reset();
    undo_manager.commit_transaction();
}

void InputCore::replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view new_text,
                                               std::optional<Utf16Range> selected) {
    // Taken before the early return, so that a kind left pending by a refused edit does not reach
    // the next one.
    std::optional<UndoKind> kind = undo_manager.take_pending_kind();
    if (disabled || read_only) return;
    Selection before_sel = selections.active();
    bool opened = false;
    // With a mark present, the transaction of this composition is already open. `opened` remembers
    // whether a rejected edit has to close the one begun here.
    if (!marked_range) {
        undo_manager.begin_transaction();
        opened = true;
    }
    selections.keep_active();
    std::string t = is_single_line()           ? normalize_input(new_text)
                    : mask_pattern.is_number() ? normalize_number_input(std::string(new_text))
                                               : std::string(new_text);
    ByteRange target = typing_target(range);
    target.start = text.clip_offset(target.start, Bias::Left);
    // Keeps the end from falling before the start: a range of 8..5 becomes the empty range 8..8.
    target.end = std::max(target.start, text.clip_offset(target.end, Bias::Right));
    AutoClosedPairs pairs_before = auto_closed_pairs;
    Rope before = text;
    if (is_editor()) auto_closed_pairs.adjust(target, t.size());
    replace(text, target, t);
    // Only an edit that turns valid text into invalid text is taken back. Text that was invalid
    // before can still be edited, or it could never be corrected.
    if (is_single_line() && !is_valid_input(text.to_string()) && is_valid_input(before.to_string())) {
        text = before;
        auto_closed_pairs = pairs_before;
        if (opened) undo_manager.commit_transaction();
        return;
    }
    host().on_composition_edit(before, target, t, text);
    Selection& active = selections.active_mut();
    if (!t.empty()) {
        marked_range = Selection::cursor(0, target.start);
        marked_range->end = target.start + t.size();
        if (selected) {
            Rope composed(t);
            // `selected` counts UTF-16 units from the start of the composed text, and a position
            // past its end becomes its end. For "é" at offset 10, unit 1 is byte 2, which gives
            // offset 12.
            auto inner = [&](std::size_t w) {
                return w > composed.utf16_len() ? composed.len() : composed.utf16_to_offset(w);
            };
            std::size_t a = inner(selected->start), b = inner(selected->end);
            if (a > b) std::swap(a, b);
            active.start = target.start + a;
            active.end = target.start + b;
        } else {
            active.start = active.end = marked_range->end;
        }
    } else {
        marked_range.reset();
        active = Selection::cursor(active.id, target.start);
    }
    if (push_history(undo_manager, before, target, t, kind, before_sel, selections.active())) {
        undo_manager.record_selections({before_sel}, {selections.active()});
        undo_manager.record_auto_closed_pairs(pairs_before, auto_closed_pairs);
    }
    // Empty text ends the composition without unmark_text(), so the transaction is closed here.
    if (t.empty()) undo_manager.commit_transaction();
    host().notify();
}

}  // namespace input
