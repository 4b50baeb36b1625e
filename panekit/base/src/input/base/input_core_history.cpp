/*
 * Carries out undo and redo, clearing, escape, the deletion commands and the clipboard. Most of
 * these pick a range or reshape the selections and then go through replace_text_in_range, so
 * normalization, history and host notices stay in one place. A command that must not merge with
 * typing sets undo_manager.pending_kind just before the replacement consumes it, and
 * silent_replace_text is raised where auto-closing and typing notices are unwanted. Undo and redo
 * replay stored changes while history recording is off.
 */
#include <algorithm>

#include "base/input/auto_close_rules.hpp"
#include "base/input/input_core.hpp"

namespace input {

// Expects recording to be switched off by undo or redo and switches it on again at the end, also
// when there was nothing to replay.
void InputCore::replay(const std::optional<Replay>& r, bool undoing) {
    if (r) {
        // Changes are applied in the order given, each range read against the text the one before
        // it left. Undo puts old_text over new_range, redo puts new_text over old_range.
        for (const Change& c : r->changes) {
            silent_replace_text = true;
            if (undoing) replace_text_in_range(range_to_utf16(c.new_range), c.old_text);
            else replace_text_in_range(range_to_utf16(c.old_range), c.new_text);
            silent_replace_text = false;
        }
        // Comes after the text changes, because each replacement places cursors of its own. The
        // clamp keeps a recorded selection inside the text.
        if (r->selections) {
            std::vector<Selection> list = *r->selections;
            for (Selection& s : list) {
                s.start = std::min(s.start, text.len());
                s.end = std::min(s.end, text.len());
            }
            selections.replace_all(std::move(list));
            selections.merge_overlapping();
        }
        // The replayed edits have shifted the tracked pairs, so the recorded set replaces them;
        // without one, no pair counts as tracked.
        auto_closed_pairs = is_editor() && r->auto_closed ? *r->auto_closed : AutoClosedPairs{};
        if (r->view) host().restore_view(*r->view);
    }
    undo_manager.set_ignoring(false);
}

void InputCore::undo() {
    // A disabled or read-only input cannot replay, so its history must not move.
    if (disabled || read_only) return;
    undo_manager.set_ignoring(true);
    replay(undo_manager.undo(), true);
}

void InputCore::redo() {
    if (disabled || read_only) return;
    undo_manager.set_ignoring(true);
    replay(undo_manager.redo(), false);
}

// Clears a disabled or read-only field as well. Recording stays on, so unlike set_value with an
// empty text it leaves the history in place.
void InputCore::clean() {
    bool d = disabled, r = read_only;
    disabled = read_only = false;
    undo_manager.pending_kind = UndoKind::NoMerge;
    silent_replace_text = true;
    replace_text_in_range(Utf16Range{0, text.utf16_len()}, "");
    silent_replace_text = false;
    host().reset_highlighter();
    disabled = d;
    read_only = r;
    selections.active_mut() = Selection::cursor(selections.active().id, 0);
    host().scroll_to(0, ScrollHint::None, false);
}

// Several cursors are reduced to one first, and that uses up the key. Ending a composition keeps
// its text and does not: the result is then true only if clean_on_escape also clears the field.
bool InputCore::escape() {
    if (selections.size() > 1) {
        undo_manager.break_transaction_coalescing();
        selections.keep_active();
        host().notify();
        return true;
    }
    if (marked_range) {
        marked_range.reset();
        undo_manager.commit_transaction();
    }
    if (clean_on_escape) {
        clean();
        return true;
    }
    return false;
}

void InputCore::select_all() {
    undo_manager.break_transaction_coalescing();
    selections.keep_active();
    Selection& a = selections.active_mut();
    a.start = 0;
    a.end = text.len();
    host().notify();
}

// ---------------------------------------------------------------- editing commands

bool InputCore::selection_affinity(const Selection& s) const {
    // The affinity flag belongs to the main cursor, so other selections are treated as having
    // none.
    return end_of_line_affinity && s.head() == cursor();
}

std::size_t InputCore::backspace_target(const Selection& s) const { return previous_boundary(s.head()); }
std::size_t InputCore::delete_target(const Selection& s) const { return next_boundary(s.head()); }
std::size_t InputCore::previous_word_target(const Selection& s) const {
    return previous_start_of_word_at(text, s.head(), masked);
}
std::size_t InputCore::next_word_target(const Selection& s) const { return next_end_of_word_at(text, s.head(), masked); }

std::size_t InputCore::line_start_target(const Selection& s) const {
    std::size_t h = s.head();
    if (is_single_line()) return 0;
    std::size_t start = line_start_for(h, selection_affinity(s));
    // Already at the line's start, it goes back one byte over the line break, so repeating the
    // command joins the line to the one above. At offset 0 it stays.
    return start == h && h > 0 ? h - 1 : start;
}

std::size_t InputCore::line_end_target(const Selection& s) const {
    std::size_t h = s.head();
    if (is_single_line()) return text.len();
    std::size_t end = line_end_for(h, selection_affinity(s));
    // At the line's end it takes the line break after it, limited by the end of the text.
    return end == h ? std::min(h + 1, text.len()) : end;
}

// Stretches each bare cursor to its target and then deletes all selections with an empty
// replacement. A cursor at 5 with target 4 becomes 4..5. Selections that already hold text are
// deleted as they are, and one of them is enough to make the kind NoMerge.
void InputCore::delete_with(std::size_t (InputCore::*target)(const Selection&) const, UndoKind empty_kind,
                            bool silent) {
    if (disabled || read_only) return;
    std::vector<Selection> before = selections.all();
    bool all_empty = std::all_of(before.begin(), before.end(), [](const Selection& s) { return s.is_empty(); });
    UndoKind kind = all_empty ? empty_kind : UndoKind::NoMerge;
    std::vector<Selection> expanded;
    for (const Selection& s : before) {
        if (!s.is_empty()) {
            expanded.push_back(s);
            continue;
        }
        std::size_t h = s.head();
        // A target can be a plain byte step, such as h - 1, and may fall inside a character.
        std::size_t t = text.clip_offset((this->*target)(s), Bias::Left);
        Selection e = s;
        e.start = std::min(h, t);
        e.end = std::max(h, t);
        expanded.push_back(e);
    }
    undo_manager.begin_transaction_with(kind);
    // Recorded while before still holds the user's own cursors, so that undo does not bring back
    // the stretched selections.
    undo_manager.record_selections(before, before);
    selections.replace_all(std::move(expanded));
    undo_manager.pending_kind = kind;
    bool saved = silent_replace_text;
    silent_replace_text = silent;
    replace_text_in_range(std::nullopt, "");
    silent_replace_text = saved;
    undo_manager.record_selections(before, selections.all());
    undo_manager.commit_transaction();
    host().pause_blink();
}

bool InputCore::backspace() {
    // False tells the caller that a lone cursor stood at the start of the text, with nothing
    // before it to delete.
    if (selections.size() == 1 && selections.active().is_empty() && cursor() == 0) return false;
    if (has_editor_auto_close() && selections.size() == 1 && selections.active().is_empty() && !disabled &&
        !read_only) {
        // With "()" at 5..7 and the cursor at 6, both characters go in one edit.
        if (auto pair = pair_deletion_range(text, *language_config, auto_closed_pairs, cursor(), syntax_context())) {
            silent_replace_text = true;
            replace_text_in_range(range_to_utf16(*pair), "");
            silent_replace_text = false;
            return true;
        }
    }
    delete_with(&InputCore::backspace_target, UndoKind::Backspace, false);
    return true;
}

void InputCore::delete_forward() { delete_with(&InputCore::delete_target, UndoKind::Delete, false); }
void InputCore::delete_previous_word() { delete_with(&InputCore::previous_word_target, UndoKind::NoMerge, true); }
void InputCore::delete_next_word() { delete_with(&InputCore::next_word_target, UndoKind::NoMerge, true); }
void InputCore::delete_to_beginning_of_line() { delete_with(&InputCore::line_start_target, UndoKind::NoMerge, true); }
void InputCore::delete_to_end_of_line() { delete_with(&InputCore::line_end_target, UndoKind::NoMerge, true); }

void InputCore::copy() {
    if (masked) return;
    auto texts = selected_texts(text, selections);
    if (texts.empty()) return;
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // One line per selection, the form paste splits again when the counts agree.
        if (i) joined += '\n';
        joined += texts[i];
    }
    host().write_clipboard(std::move(joined));
}

void InputCore::cut() {
    // A masked input copies nothing, so it must not delete what it did not copy.
    if (masked || selected_texts(text, selections).empty()) return;
    copy();
    undo_manager.pending_kind = UndoKind::NoMerge;
    silent_replace_text = true;
    replace_text_in_range(std::nullopt, "");
    silent_replace_text = false;
}

void InputCore::paste_primary_at(std::size_t offset) {
    if (disabled || read_only) return;
    std::optional<std::string> t = host().read_primary_selection();
    if (!t || t->empty()) return;
    if (is_single_line()) std::erase(*t, '\n');
    // The cursor moves only once there is text to insert, because the replacement below goes to
    // the current selection.
    move_to_with_affinity(clip_cursor(text, std::min(offset, text.len())), false);
    undo_manager.pending_kind = UndoKind::NoMerge;
    silent_replace_text = true;
    replace_text_in_range(std::nullopt, *t);
    silent_replace_text = false;
    host().scroll_to(cursor(), ScrollHint::None, false);
}

void InputCore::paste() {
    if (disabled || read_only) return;
    auto item = host().read_clipboard();
    // No item, or an item that carries no text: the selection stays as it is.
    if (!item || !item->text) return;
    std::string t = *item->text;
    undo_manager.pending_kind = UndoKind::NoMerge;
    if (is_single_line()) {
        std::erase(t, '\n');
        silent_replace_text = true;
        replace_text_in_range(std::nullopt, t);
        silent_replace_text = false;
    } else {
        // Merged before counting, so that the comparison with pieces uses the ranges that will
        // really be replaced.
        if (selections.size() > 1) selections.merge_overlapping();
        std::vector<std::string> pieces;
        // Splits at each line feed and keeps empty pieces: "a\nb" gives two, and "a\n" gives "a"
        // and an empty one.
        for (std::size_t start = 0;;) {
            std::size_t lf = t.find('\n', start);
            pieces.push_back(t.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
        // Three copied lines pasted at three cursors give one line to each, from the top down,
        // hence the sort by start. With other counts each selection receives the whole text.
        if (selections.size() > 1 && selections.size() == pieces.size()) {
            std::vector<Selection> sorted = selections.all();
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Selection& a, const Selection& b) { return a.start < b.start; });
            std::vector<EditItem> items;
            for (std::size_t i = 0; i < sorted.size(); ++i) items.push_back({sorted[i].range(), pieces[i]});
            replace_text_in_ranges(std::move(items));
        } else {
            silent_replace_text = true;
            replace_text_in_range(std::nullopt, t);
            silent_replace_text = false;
        }
    }
    host().scroll_to(cursor(), ScrollHint::None, false);
}

}  // namespace input
