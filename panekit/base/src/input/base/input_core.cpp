/*
 * Holds the text, selections and undo history of an input field and turns typed text, input method
 * ranges and values set by code into edits. Text enters through replace_text_in_range: a
 * single-line field normalizes, validates and masks it in replace_single_line, other kinds handle
 * auto-closing and several cursors in replace_multi_line and end in replace_text_in_ranges. These
 * take the pending undo kind at their start, so a caller sets undo_manager.pending_kind just
 * before the call. The host hears of each edited item, then of the end of the edits, then of the
 * change.
 */
#include "base/input/input_core.hpp"

#include <algorithm>

#include "base/input/auto_close_rules.hpp"
#include "platform/unicode.hpp"

namespace input {

namespace u = platform::unicode;

InputCore::InputCore(FieldKind kind, InputHost* host) : kind_(kind), host_(host) {}

void InputCore::set_host(InputHost* host) { host_ = host; }

std::size_t InputCore::cursor() const {
    // During a composition the selection's head is not the place to draw or scroll to; the end of
    // the marked range is.
    if (marked_range) return marked_range->end;
    return selections.active().head();
}

Utf16Range InputCore::range_to_utf16(ByteRange range) const {
    // An offset past the end maps to the end, so an outdated range is clamped.
    auto one = [&](std::size_t b) { return b > text.len() ? text.utf16_len() : text.offset_to_utf16(b); };
    return {one(range.start), one(range.end)};
}

ByteRange InputCore::range_from_utf16(Utf16Range range) const {
    auto one = [&](std::size_t w) { return w > text.utf16_len() ? text.len() : text.utf16_to_offset(w); };
    return {one(range.start), one(range.end)};
}

SyntaxContextAt InputCore::syntax_context() const {
    // The callback captures this and reads text when it is called, so it must not outlive this
    // object and sees the text as it is at that moment.
    return [this](std::size_t offset) { return host().syntax_context_at(text, offset); };
}

bool InputCore::has_editor_auto_close() const { return is_editor() && auto_close && language_config != nullptr; }

void InputCore::emit_change() {
    if (emit_change_events) host().emit(InputEvent::change());
}

// ---------------------------------------------------------------- ranged replacement

namespace {

// One edit, its text moved in: a braced list would copy the text twice, which
// for a whole note set as the value is megabytes.
std::vector<EditItem> single_edit(ByteRange range, std::string text) {
    std::vector<EditItem> items;
    items.push_back(EditItem{range, std::move(text)});
    return items;
}

}  // namespace

// Item ranges all refer to the text before the first edit and must not overlap. Afterwards the
// selections are cursors at the end of each inserted text.
void InputCore::replace_text_in_ranges(std::vector<EditItem> items) {
    if (items.empty() || disabled || read_only) return;
    // Highest start first, so that every item's offsets still hold when its turn comes.
    std::stable_sort(items.begin(), items.end(),
                     [](const EditItem& a, const EditItem& b) { return a.range.start > b.range.start; });
    std::optional<UndoKind> kind = undo_manager.take_pending_kind();
    Selection active_before = selections.active();
    std::vector<Selection> list_before = selections.all();
    std::vector<Selection> before = list_before;
    // delete_with has stretched the cursors over the text to delete, so the list kept for undo is
    // collapsed to where they stood: for 4..5, Backspace records a cursor at 5 and Delete one at
    // 4.
    if (kind == UndoKind::Backspace || kind == UndoKind::Delete) {
        for (Selection& s : before)
            s = Selection::cursor(s.id, *kind == UndoKind::Backspace ? s.end : s.start);
    }
    bool several = items.size() > 1;
    if (several) undo_manager.begin_transaction();
    AutoClosedPairs pairs_before = auto_closed_pairs;
    bool recorded = false;
    for (EditItem& item : items) {
        // Callers never pass a reversed range; treat one as empty at its start.
        if (item.range.end < item.range.start) item.range.end = item.range.start;
        // The history entry and the host both need the text as it was before this one item, not
        // before the whole batch.
        Rope snapshot = text;
        if (is_editor()) auto_closed_pairs.adjust(item.range, item.text.size());
        replace(text, item.range, item.text);
        recorded |= push_history(undo_manager, snapshot, item.range, item.text, kind, active_before, std::nullopt);
        host().on_item_edited(snapshot, item.range, item.text, text);
    }
    if (several) undo_manager.commit_transaction();
    host().on_edits_done(text);

    // Where each item's inserted text ends in the new text, in ascending order.
    struct Entry {
        std::size_t start, end, position;
        bool claimed = false;
    };
    std::vector<Entry> entries;
    entries.reserve(items.size());
    {
        std::vector<const EditItem*> ascending;
        for (const EditItem& item : items) ascending.push_back(&item);
        std::stable_sort(ascending.begin(), ascending.end(),
                         [](const EditItem* a, const EditItem* b) { return a->range.start < b->range.start; });
        // Items of equal start were given in this order before the descending sort.
        long long delta = 0;
        for (const EditItem* item : ascending) {
            // Items 2..3 and 5..5 that each insert two bytes: the first ends at 2 + 0 + 2 = 4 and
            // delta becomes 4 - 3 = 1, the second ends at 5 + 1 + 2 = 8. Signed arithmetic is
            // needed because deletions make delta negative.
            long long p = static_cast<long long>(item->range.start) + delta + static_cast<long long>(item->text.size());
            std::size_t pos = std::min(static_cast<std::size_t>(std::max(0LL, p)), text.len());
            entries.push_back({item->range.start, item->range.end, pos});
            delta = p - static_cast<long long>(item->range.end);
        }
    }
    std::vector<Selection> next;
    for (const Selection& s : list_before) {
        // A selection whose range equals that of an item keeps its id and becomes the cursor after
        // that item. The claimed flag stops two equal selections from taking the same item.
        auto it = std::lower_bound(entries.begin(), entries.end(), s.start,
                                   [](const Entry& e, std::size_t start) { return e.start < start; });
        for (; it != entries.end() && it->start == s.start; ++it) {
            if (it->end == s.end && !it->claimed) {
                it->claimed = true;
                next.push_back(Selection::cursor(s.id, it->position));
                break;
            }
        }
    }
    // Items that match no selection get a cursor with a new id. Selections that match no item are
    // dropped, since only next survives.
    for (Entry& e : entries)
        if (!e.claimed) next.push_back(Selection::cursor(selections.take_id(), e.position));
    selections.replace_all(std::move(next));
    selections.merge_overlapping();

    if (recorded) {
        undo_manager.record_auto_closed_pairs(pairs_before, auto_closed_pairs);
        undo_manager.record_selections(before, selections.all());
    }
    marked_range.reset();
    update_preferred_column();
    emit_change();
    host().notify();
}

// An explicit range comes first, then the marked range of a composition, then the active
// selection.
ByteRange InputCore::typing_target(std::optional<Utf16Range> range) const {
    if (range) {
        // Ranges from the input method are put in order and clamped to the text.
        ByteRange r = range_from_utf16(*range);
        if (r.start > r.end) std::swap(r.start, r.end);
        return r;
    }
    // The round trip through UTF-16 clamps a marked range that reaches past the end of the text.
    if (marked_range) return range_from_utf16(range_to_utf16(marked_range->range()));
    return selections.active().range();
}

void InputCore::replace_text_in_range(std::optional<Utf16Range> range, std::string_view typed) {
    if (is_single_line()) replace_single_line(range, typed);
    else replace_multi_line(range, typed);
}

// In replace_multi_line the flag turns off stepping over closers, auto-closing and on_text_typed;
// replace_single_line does not read it.
void InputCore::replace_text_in_range_silent(std::optional<Utf16Range> range, std::string_view typed) {
    silent_replace_text = true;
    replace_text_in_range(range, typed);
    silent_replace_text = false;
}

void InputCore::replace_multi_line(std::optional<Utf16Range> range, std::string_view typed) {
    // Taken before the disabled check, so that a refused edit does not leave its kind to the next
    // one.
    std::optional<UndoKind> kind = undo_manager.take_pending_kind();
    if (disabled || read_only) return;
    Selection active_before = selections.active();
    bool composing = marked_range.has_value();
    host().pause_blink();
    std::string t = mask_pattern.is_number() ? normalize_number_input(std::string(typed)) : std::string(typed);
    const bool silent = silent_replace_text;
    ByteRange target = typing_target(range);
    // An explicit range still counts as plain typing if it is empty and sits at the cursor.
    bool at_single_cursor = !composing && !silent && selections.size() == 1 &&
                            selections.active().is_empty() && target.empty() &&
                            target.start == selections.active().head();

    if (at_single_cursor && has_editor_auto_close()) {
        // Stepping over a closer changes no text, so this returns without a history entry, a
        // change event or on_text_typed.
        if (auto to = skip_over_target(text, *language_config, auto_closed_pairs, t, target.start, syntax_context())) {
            selections.active_mut() = Selection::cursor(selections.active().id, *to);
            update_preferred_column();
            host().notify();
            return;
        }
    }

    if (!range && !composing && selections.size() > 1) {
        // Overlapping ranges would break the rule of replace_text_in_ranges that item offsets stay
        // valid.
        selections.merge_overlapping();
        std::vector<EditItem> items;
        bool any_selected = false;
        for (const Selection& s : selections.all()) {
            items.push_back({s.range(), t});
            any_selected |= !s.is_empty();
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const EditItem& a, const EditItem& b) { return a.range.start < b.range.start; });
        // Without a kind from the caller, only plain text at bare cursors counts as Typing: "a" at
        // three cursors does, while a line break, an empty text or one non-empty selection gives
        // NoMerge.
        UndoKind k = kind ? *kind
                          : (t.empty() || t.find_first_of("\r\n") != std::string::npos || any_selected)
                                ? UndoKind::NoMerge
                                : UndoKind::Typing;
        undo_manager.begin_transaction_with(k);
        // The kind was taken at the top, and replace_text_in_ranges takes it again for its history
        // entries, so it has to be put back.
        undo_manager.pending_kind = k;
        replace_text_in_ranges(std::move(items));
        undo_manager.commit_transaction();
    } else {
        // An explicit range names one place, so the other selections are given up.
        if (range) selections.keep_active();
        if (kind) undo_manager.pending_kind = kind;
        std::optional<AutoClosingPair> pair;
        if (at_single_cursor && has_editor_auto_close())
            pair = auto_close_pair(text, *language_config, t, target.start, syntax_context());
        if (pair) {
            replace_text_in_ranges(single_edit(target, t + pair->close));
            // Typing "(" at 5 inserts "()" over 5..7, so e = 6. The pair is tracked as 5..6 and
            // 6..7, and the cursor goes back from 7 to 6, between the two.
            std::size_t e = target.start + t.size();
            auto_closed_pairs.track(e - std::min(e, pair->open.size()), e, e, e + pair->close.size());
            // replace_text_in_ranges recorded the pairs before this one was tracked, so the state
            // after the edit is recorded again, and likewise the selections below.
            undo_manager.record_auto_closed_pairs_after(auto_closed_pairs);
            selections.active_mut() = Selection::cursor(selections.active().id, e);
            update_preferred_column();
            undo_manager.record_selections({active_before}, selections.all());
        } else {
            // A silent replacement (a whole note set as the value) needs the text no more.
            replace_text_in_ranges(single_edit(target, silent ? std::move(t) : t));
        }
    }
    if (composing) undo_manager.commit_transaction();
    if (!silent) host().on_text_typed(target, t);
}

void InputCore::replace_single_line(std::optional<Utf16Range> range, std::string_view typed) {
    std::optional<UndoKind> kind = undo_manager.take_pending_kind();
    if (disabled || read_only) return;
    Selection active_before = selections.active();
    bool composing = marked_range.has_value();
    host().pause_blink();
    std::string t = normalize_input(typed);
    ByteRange target = typing_target(range);
    // Widened to whole characters, the start to the left and the end to the right; max keeps the
    // range from being reversed.
    target.start = text.clip_offset(target.start, Bias::Left);
    target.end = std::max(target.start, text.clip_offset(target.end, Bias::Right));
    Rope before = text;
    replace(text, target, t);
    std::size_t c = std::min(target.start + t.size(), text.len());
    std::string value = text.to_string();
    // Only a step from valid to invalid is rolled back. If the value was invalid already, edits go
    // through, or the user could not repair it. The rollback comes before any history entry or
    // edit notice.
    if (!is_valid_input(value) && is_valid_input(before.to_string())) {
        text = before;
        return;
    }
    bool mask_changed = false;
    if (mask_pattern.is_number() || (mask_pattern.kind() == MaskPattern::Kind::Pattern && !mask_pattern.is_empty_pattern())) {
        std::string m = mask_pattern.mask(value);
        if (m != value) {
            mask_changed = true;
            // Typing 4 after 123 gives 1234, which a number mask may turn into 1,234: grown is 1 +
            // 5 - 4 = 2 and the cursor lands at 3 + 2 = 5. If the mask drops more than was typed,
            // grown is held at 0.
            long long grown = static_cast<long long>(t.size()) + static_cast<long long>(m.size()) -
                              static_cast<long long>(value.size());
            c = std::min(m.size(), target.start + static_cast<std::size_t>(std::max(0LL, grown)));
            text = Rope(m);
            c = text.clip_offset(c, Bias::Left);
        }
    }
    if (mask_changed) {
        // The mask can alter text far from the typed place, so the entry swaps the whole old value
        // for the whole new one.
        push_history(undo_manager, before, {0, before.len()}, text.to_string(), UndoKind::NoMerge, active_before,
                     Selection::cursor(0, c));
        host().on_item_edited(before, {0, before.len()}, text.to_string(), text);
    } else {
        push_history(undo_manager, before, target, t, kind, active_before, std::nullopt);
        host().on_item_edited(before, target, t, text);
    }
    // A single line edits one place: other selections would point past the new value.
    selections.keep_active();
    selections.active_mut() = Selection::cursor(selections.active().id, c);
    marked_range.reset();
    if (composing) {
        undo_manager.record_selections({active_before}, {selections.active()});
        undo_manager.commit_transaction();
    }
    update_preferred_column();
    host().on_edits_done(text);
    emit_change();
    host().notify();
}

// Works on a disabled or read-only field too, by lifting both flags for the edit. The range is
// empty, so selected text is not replaced.
void InputCore::insert(std::string_view t) {
    bool d = disabled, r = read_only;
    disabled = read_only = false;
    undo_manager.pending_kind = UndoKind::NoMerge;
    std::size_t at = marked_range ? marked_range->end : selections.active().head();
    replace_text_in_range_silent(range_to_utf16({at, at}), t);
    Selection& a = selections.active_mut();
    a = Selection::cursor(a.id, a.end);
    disabled = d;
    read_only = r;
}

// Unlike set_value, this leaves history recording and change events as they are, so the
// replacement can be undone.
void InputCore::replace_text(std::string_view t) {
    bool d = disabled, r = read_only;
    disabled = read_only = false;
    undo_manager.pending_kind = UndoKind::NoMerge;
    replace_text_in_range_silent(Utf16Range{0, text.utf16_len()}, t);
    host().reset_highlighter();
    disabled = d;
    read_only = r;
}

// Recording and change events are off during the replacement and the history is cleared after it,
// so undo cannot go back past a set value. The cursor ends at the start in an editor and at the
// end otherwise.
void InputCore::set_value(std::string_view value) {
    undo_manager.set_ignoring(true);
    emit_change_events = false;
    bool d = disabled, r = read_only;
    disabled = read_only = false;
    undo_manager.pending_kind = UndoKind::NoMerge;
    replace_text_in_range_silent(Utf16Range{0, text.utf16_len()}, value);
    host().reset_highlighter();
    disabled = d;
    read_only = r;
    undo_manager.set_ignoring(false);
    emit_change_events = true;
    selections.keep_active();
    std::size_t at = is_editor() ? 0 : text.len();
    selections.active_mut() = Selection::cursor(selections.active().id, at);
    undo_manager.clear();
    host().notify();
}

// Writes the text directly: no validation, mask, history entry or host notice, and the selections
// stay as they were.
void InputCore::default_value(std::string_view value) {
    text = Rope(is_single_line() ? normalize_input(value) : std::string(value));
}

bool InputCore::is_valid_input(std::string_view t) const {
    // Empty text passes before the validator, mask and pattern are asked, so a field can be
    // cleared whatever they demand.
    if (t.empty()) return true;
    if (validate && !validate(t)) return false;
    if (!mask_pattern.is_valid(t)) return false;
    if (pattern) return pattern->is_match(t);
    return true;
}

std::string InputCore::normalize_input(std::string_view t) const {
    std::string s = mask_pattern.is_number() ? normalize_number_input(std::string(t)) : std::string(t);
    // Line breaks are removed, not turned into spaces: "a\r\nb" becomes "ab".
    if (s.find_first_of("\r\n") != std::string::npos) std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

std::string InputCore::unmask_value() const { return mask_pattern.unmask(text.to_string()); }

}  // namespace input
