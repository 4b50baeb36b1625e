/*
 * Replaces an editor's text through undoable edits while holding folds, scroll position and cursor
 * steady, and runs the short fold and swap animations. A new value is first reduced to one changed
 * byte span; the folds and the top visible line are carried across that span, the edit is applied,
 * and the carried folds are put back before any new height is summed. The view's display map, its
 * pending scroll and the core's undo manager are the shared state. Selections and views go to the
 * undo manager after the edit, because they describe its result. Animations store a start time and
 * line numbers, and their values are worked out from the `now` passed in.
 */
#include "base/input/editor/extensions.hpp"

#include <algorithm>
#include <cstring>

namespace input {

namespace {

// A duration of zero or less counts as finished, which also avoids the division. A `now` before
// the start gives 0; 75 ms into 150 ms gives 0.5.
float progress(Instant started, std::chrono::milliseconds duration, Instant now) {
    float elapsed = std::chrono::duration<float>(now - started).count();
    float total = std::chrono::duration<float>(duration).count();
    return total <= 0 ? 1.0f : std::clamp(elapsed / total, 0.0f, 1.0f);
}

// Continuation bytes have the form 10xxxxxx, so the top two bits decide: in C3 A9 the first byte
// masks to C0 and starts a character, the second masks to 80 and continues it.
bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes `a` and `b` share at their start (block-wise memcmp, then the block that differs).
std::size_t common_prefix(const char* a, const char* b, std::size_t n) {
    constexpr std::size_t block = 64;
    // With n = 100 and the first difference at byte 70, one block passes, a second no longer fits,
    // and the byte loop walks from 64 to 70.
    std::size_t i = 0;
    while (i + block <= n && std::memcmp(a + i, b + i, block) == 0) i += block;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Bytes the `n` bytes before `a_end` and before `b_end` share at their end.
std::size_t common_suffix(const char* a_end, const char* b_end, std::size_t n) {
    constexpr std::size_t block = 64;
    // Here `i` counts backwards from both ends, so the caller must guarantee that `n` readable
    // bytes lie before each of them.
    std::size_t i = 0;
    while (i + block <= n && std::memcmp(a_end - i - block, b_end - i - block, block) == 0) i += block;
    while (i < n && a_end[-1 - std::ptrdiff_t(i)] == b_end[-1 - std::ptrdiff_t(i)]) ++i;
    return i;
}

// A line with no visible wrap rows gets height 0, and a running fold animation scales the lines in
// its range. Scroll sums built on this therefore follow the animated layout at `now`.
float line_height_of(const EditorView& view, float row_height, std::size_t line, Instant now) {
    float factor = view.fold_animation ? view.fold_animation->height_factor(line, now) : 1.0f;
    return row_height * float(view.display_map->visible_wrap_row_count_for_line(line)) * factor;
}

// The top of the view moved just enough that the row of `offset` shows, a
// row of room kept above and below it when the viewport has room for that.
float top_showing(const EditorView& view, const Rope& text, std::size_t offset, float row_height, float top) {
    const float viewport = view.scroll_handle.bounds().size.height;
    // With no viewport height yet there is nothing to fit the row into, so the top stays as it
    // was.
    if (viewport <= 0) return top;
    const DisplayMap& map = *view.display_map;
    const std::size_t line = text.offset_to_line(offset);
    float row_y = row_height * float(map.buffer_line_to_display_row(line));
    // An unprepared map cannot say which wrapped row holds the offset, so the line's first row
    // stands in for it.
    if (map.is_prepared()) row_y += row_height * float(map.wrapper().offset_to_display_point(offset).local_row);
    // Three rows is the least that holds the row itself plus one above and one below. With 20-high
    // rows, a viewport of 100, top 0 and the row at 200, the lower edge with margin is 240, so the
    // top becomes 140.
    const float margin = viewport >= 3 * row_height ? row_height : 0;
    if (row_y - margin < top) return std::max(0.0f, row_y - margin);
    if (row_y + row_height + margin > top + viewport) return row_y + row_height + margin - viewport;
    return top;
}

}  // namespace

// Lines outside the inclusive range keep full height. Inside it the change is fast at first and
// slows down: at half time an opening line has 1 - 0.5 * 0.5 = 0.75 of its height and a closing
// one 0.25.
float FoldAnimation::height_factor(std::size_t line, Instant now) const {
    if (line < first_line || line > last_line) return 1.0f;
    float t = progress(started, duration, now);
    float eased = 1.0f - (1.0f - t) * (1.0f - t);
    return opening ? eased : 1.0f - eased;
}

// The offset starts at the full distance and shrinks with the square of the time left: a distance
// of 2 rows is 0.5 at half time and 0 at the end. Lines that moved down get it negated, so they
// slide from their former place into the new one. The result is in rows, not pixels.
float SwapAnimation::y_offset(std::size_t line, Instant now) const {
    float t = progress(started, duration, now);
    float d = distance_rows * (1.0f - t) * (1.0f - t);
    if (std::find(lines_moved_down.begin(), lines_moved_down.end(), line) != lines_moved_down.end()) return -d;
    if (std::find(lines_moved_up.begin(), lines_moved_up.end(), line) != lines_moved_up.end()) return d;
    return 0.0f;
}

// Finds the shared start first and then the shared end in what is left, so a repeated character is
// not counted twice. From "aa" to "aaa" the prefix takes 2, no room remains for a suffix, and the
// result {2, 2, 3} is an insertion at byte 2. Equal texts give three equal numbers.
ChangedSpan changed_span(std::string_view old_text, std::string_view new_text) {
    std::size_t limit = std::min(old_text.size(), new_text.size());
    std::size_t prefix = common_prefix(old_text.data(), new_text.data(), limit);
    // Whole characters only: back off to the start of a character both texts share.
    while (prefix > 0 && ((prefix < old_text.size() && is_utf8_continuation(old_text[prefix])) ||
                          (prefix < new_text.size() && is_utf8_continuation(new_text[prefix]))))
        --prefix;
    std::size_t suffix = 0, room = std::min(old_text.size(), new_text.size()) - prefix;
    // Two different characters can end in the same byte, as C3 A9 and C4 A9 do. The loop below
    // shortens such a suffix until it begins at a character start, so the span does not split a
    // character.
    suffix = common_suffix(old_text.data() + old_text.size(), new_text.data() + new_text.size(), room);
    while (suffix > 0 && is_utf8_continuation(old_text[old_text.size() - suffix])) --suffix;
    return {prefix, old_text.size() - suffix, new_text.size() - suffix};
}

// Gives the same result as the overload above, but walks the rope chunk by chunk instead of
// joining it into one string.
ChangedSpan changed_span(const Rope& old_text, std::string_view new_text) {
    const std::size_t old_len = old_text.len();
    const std::size_t limit = std::min(old_len, new_text.size());
    std::size_t prefix = 0;
    if (limit > 0) {
        auto chunks = old_text.chunk_cursor(0);
        do {
            // The chunk is cut at the shorter text's length, so the comparison cannot read past
            // the end of `new_text`.
            std::string_view chunk = chunks.chunk().substr(0, limit - prefix);
            const std::size_t same = common_prefix(chunk.data(), new_text.data() + prefix, chunk.size());
            prefix += same;
            // A short match means a difference inside this chunk. A full match says nothing about
            // the following chunk, so the walk goes on until the limit.
            if (same < chunk.size() || prefix >= limit) break;
        } while (chunks.next());
    }
    auto old_byte = [&](std::size_t i) { return old_text.byte_at(i); };
    // Whole characters only: back off to the start of a character both texts share.
    while (prefix > 0 && ((prefix < old_len && is_utf8_continuation(old_byte(prefix))) ||
                          (prefix < new_text.size() && is_utf8_continuation(new_text[prefix]))))
        --prefix;
    const std::size_t room = limit - prefix;
    std::size_t suffix = 0;
    // Room above zero also proves that the old text is not empty, which `old_len - 1` below relies
    // on.
    if (room > 0) {
        auto chunks = old_text.chunk_cursor(old_len - 1);
        for (;;) {
            // Drops the part of the chunk already counted in the suffix or past it. With 100 bytes
            // and a last chunk starting at 60, the first pass sees 40 bytes; if all match, the
            // chunk before it is cut to end at byte 60.
            std::string_view chunk = chunks.chunk().substr(0, old_len - suffix - chunks.start());
            const std::size_t n = std::min(chunk.size(), room - suffix);
            const std::size_t same =
                common_suffix(chunk.data() + chunk.size(), new_text.data() + new_text.size() - suffix, n);
            suffix += same;
            // `same` also falls short of the chunk when `room` capped the comparison, so both a
            // difference and a used-up room end the walk.
            if (suffix >= room || same < chunk.size() || !chunks.prev()) break;
        }
    }
    while (suffix > 0 && is_utf8_continuation(old_byte(old_len - suffix))) --suffix;
    return {prefix, old_len - suffix, new_text.size() - suffix};
}

// A pending scroll wins over the handle's offset, so an edit that follows another starts from the
// position the first one asked for.
ScrollOffset current_scroll(const EditorView& view) {
    if (view.pending_scroll) return *view.pending_scroll;
    const platform::Point at = view.scroll_handle.offset();
    return {at.x, at.y};
}

std::vector<FoldedLines> to_folded_lines(const std::vector<FoldRange>& folds) {
    std::vector<FoldedLines> out;
    out.reserve(folds.size());
    for (const auto& f : folds) out.push_back({f.start_line, f.end_line});
    return out;
}

// Puts back folds and scroll as an undo record holds them. Ranges whose start lies after their end
// are left out before the map sees them.
void restore_view(EditorView& view, const UndoView& saved) {
    std::vector<FoldRange> folds;
    for (const auto& f : saved.folds) {
        if (f.start_line <= f.end_line) folds.push_back({f.start_line, f.end_line});
    }
    view.display_map->restore_folds(std::move(folds));
    view.pending_scroll = saved.scroll_offset;
    view.keep_scroll_position = true;
}

// A closing fold is entered in the map here, at the end, because its lines must stay visible while
// they shrink. An opening one was already unfolded when it started.
void end_fold_animation(EditorView& view) {
    if (!view.fold_animation) return;
    FoldAnimation a = *view.fold_animation;
    view.fold_animation.reset();
    if (!a.opening) view.display_map->set_folded(a.fold_line, true);
}

bool open_folds_hiding(EditorView& view, std::size_t first_line, std::size_t last_line) {
    // A fold hides the lines after its start line, up to its end line.
    std::vector<std::size_t> hiding;
    for (const FoldRange& f : view.display_map->fold_map().folded())
        if (f.start_line < last_line && first_line < f.end_line && f.end_line > f.start_line + 1)
            hiding.push_back(f.start_line);
    // The start lines are gathered before anything is unfolded, so the walk above does not run
    // over a fold list that is changing.
    if (hiding.empty()) return false;
    end_fold_animation(view);
    for (std::size_t start : hiding) view.display_map->set_folded(start, false);
    return true;
}

namespace {

// Shared body of the whole-value setters. `place` is called with the text as it stands after the
// edit and returns the cursor's byte offset there; the setters differ in how they choose it. A
// disabled or read-only core is left untouched.
template <class Place>
void replace_value_undoable(InputCore& core, InputHost& host, EditorView& view, std::string_view value, Instant now,
                            Place&& place) {
    if (core.disabled || core.read_only) return;
    DisplayMap& map = *view.display_map;
    const float row_height = view.line_height.value_or(24.0f);
    const ScrollOffset scroll = current_scroll(view);
    // The scroll offset grows negative as the view moves down, so its negation is the distance
    // from the start of the content to the top of the view.
    const float top = -scroll.y;
    const std::vector<FoldRange> folds_before = map.save_folds();
    const Rope old_rope = core.text;
    const std::size_t old_lines = old_rope.line_count();

    // The first line still visible at the top, and how far into it the view starts.
    std::size_t anchor_line = 0;
    float anchor_top = 0, acc = 0;
    for (std::size_t line = 0; line < old_lines; ++line) {
        float h = line_height_of(view, row_height, line, now);
        if (h > 0 && acc + h > top) {
            anchor_line = line;
            anchor_top = acc;
            break;
        }
        acc += h;
    }
    const float inside = top - anchor_top;

    // Compared chunk by chunk: a whole-text command on a large note copies nothing.
    const ChangedSpan span = changed_span(old_rope, value);
    // Signed, because the new text may be shorter.
    const auto delta = std::ptrdiff_t(span.new_end) - std::ptrdiff_t(span.old_end);
    std::size_t anchor_offset = old_rope.line_to_offset(anchor_line);
    // A top line at or behind the replaced bytes moves with the text, and one inside them falls
    // back to the span's start. If bytes 10 to 14 become a single byte, the delta is -3: an anchor
    // at 20 goes to 17, one at 12 to 10, and one at 5 stays.
    anchor_offset = anchor_offset >= span.old_end ? std::size_t(std::ptrdiff_t(anchor_offset) + delta)
                                                  : std::min(anchor_offset, span.prefix);

    // Folds travel with their lines; one whose lines the edit rewrote is dropped.
    // Everything is said in lines of the old text against the changed span, so
    // thousands of folds cost no lookups in the rope.
    const std::size_t prefix_line = old_rope.offset_to_line(span.prefix);
    const bool prefix_at_line_start = old_rope.line_to_offset(prefix_line) == span.prefix;
    const std::size_t old_end_line = old_rope.offset_to_line(span.old_end);
    const bool old_end_at_line_start = old_rope.line_to_offset(old_end_line) == span.old_end;
    const std::string_view inserted = value.substr(span.prefix, span.new_end - span.prefix);
    // Line feeds put in minus line feeds taken out: a span crossing three of them, replaced by
    // text with one, gives -2.
    const auto line_delta = std::ptrdiff_t(std::count(inserted.begin(), inserted.end(), '\n')) -
                            std::ptrdiff_t(old_end_line - prefix_line);
    // The start of line `l` lies at or after the span's end / after its start.
    auto starts_after_span = [&](std::size_t l) {
        // When the span ends exactly at a line's start, that line is untouched and merely moves.
        return l > old_end_line || (l == old_end_line && old_end_at_line_start);
    };
    // The line holding the span's start is excluded, since it begins at or before the first
    // changed byte.
    auto starts_in_span = [&](std::size_t l) { return l > prefix_line && !starts_after_span(l); };
    struct Carried {
        std::size_t start, end;
        bool to_end;
    };
    std::vector<Carried> carried;
    for (const auto& f : folds_before) {
        // A line feed between the first line's start and the span's end: the edit rewrote that line.
        const bool start_at_or_in_span =
            (f.start_line == prefix_line && prefix_at_line_start) || starts_in_span(f.start_line);
        if (start_at_or_in_span && !starts_after_span(f.start_line) && old_end_line > f.start_line) continue;
        bool dropped = false;
        // Lines before the span keep their number, lines after it shift by the line delta, and a
        // line that began inside it has no counterpart, which drops the whole fold.
        auto map_line = [&](std::size_t l) {
            if (starts_after_span(l)) return std::size_t(std::ptrdiff_t(l) + line_delta);
            if (starts_in_span(l)) dropped = true;
            return l;
        };
        // A fold reaching the end of the text is flagged instead of mapped, so that it still
        // reaches the end when the number of lines changes.
        const bool to_end = f.end_line >= old_lines;
        const std::size_t ns = map_line(f.start_line), ne = to_end ? f.end_line : map_line(f.end_line);
        if (!dropped) carried.push_back({ns, ne, to_end});
    }
    const std::vector<Selection> selections_before = core.selections.all();
    view.keep_scroll_position = true;
    // For equal texts there is no edit and no undo record, but the cursor, the scroll and the
    // notification below still happen.
    const bool changed = !(span.prefix == span.old_end && span.prefix == span.new_end);

    if (changed) {
        // Both animations hold line numbers of the old text, which would point at the wrong lines
        // after the edit.
        view.fold_animation.reset();
        view.swap_animation.reset();
        // The kind has to be in place before the edit it applies to.
        core.undo_manager.pending_kind = UndoKind::NoMerge;
        core.replace_text_in_ranges(
            {{{span.prefix, span.old_end}, std::string(value.substr(span.prefix, span.new_end - span.prefix))}});
        const Rope& text = core.text;
        std::vector<FoldRange> kept;
        const std::size_t last_line = text.line_count() - 1;
        for (const auto& c : carried) {
            const std::size_t start_line = std::min(c.start, last_line);
            const std::size_t end_line = c.to_end ? text.line_count() : std::min(c.end, last_line);
            // A fold hides the lines strictly between its ends, so one from 4 to 5 would hide
            // nothing and is left out.
            if (end_line >= start_line + 2) kept.push_back(FoldRange::make(start_line, end_line));
        }
        map.restore_folds(std::move(kept));
        // The anchor was carried as a byte offset; its line number can be read only now that the
        // new text is in place.
        anchor_line = text.offset_to_line(std::min(anchor_offset, text.len()));
    }

    std::size_t offset = std::min(place(core.text), core.text.len());
    core.set_selected_range({offset, offset});
    // Recorded after the cursor is set, so that the state after the edit holds the placed cursor
    // and not whatever selection the replacement left.
    if (changed) core.undo_manager.record_selections(selections_before, core.selections.all());
    host.pause_blink();

    float new_top = 0;
    std::size_t counted = std::min(anchor_line, core.text.line_count() - 1);
    // Needs the restored folds: lines they hide must add no height, or the anchor line would jump.
    for (std::size_t line = 0; line < counted; ++line) new_top += line_height_of(view, row_height, line, now);
    // The first visible line keeps its place unless that leaves the cursor out of sight.
    ScrollOffset new_scroll{scroll.x, -top_showing(view, core.text, offset, row_height, new_top + inside)};
    view.pending_scroll = new_scroll;
    if (changed) {
        // Comes last because it pairs the folds and scroll from before the edit with the folds the
        // map now holds and the final scroll.
        core.undo_manager.record_view(UndoView{to_folded_lines(folds_before), scroll},
                                      UndoView{to_folded_lines(map.save_folds()), new_scroll});
    }
    host.notify();
}

}  // namespace

// The cursor is a line and column resolved in the new text, so it keeps its place even when the
// bytes before it change in number.
void set_value_undoable_and_reposition(InputCore& core, InputHost& host, EditorView& view, std::string_view value,
                                       Position cursor, Instant now) {
    replace_value_undoable(core, host, view, value, now, [&](const Rope& text) { return position_to_offset(text, cursor); });
}

void set_value_undoable_at_offset(InputCore& core, InputHost& host, EditorView& view, std::string_view value,
                                  std::size_t cursor, Instant now) {
    replace_value_undoable(core, host, view, value, now, [&](const Rope& text) {
        // The offset may lie past the end or inside a character of the new text; it is capped at
        // the length and then clipped to the left.
        return text.clip_offset(std::min(cursor, text.len()), Rope::Bias::Left);
    });
}

void set_value_undoable(InputCore& core, InputHost& host, EditorView& view, std::string_view value, Instant now) {
    const Selection& active = core.selections.active();
    // While text is marked, the end of the marked range stands for the cursor. The offset is
    // turned into a position against the old text, before the edit makes it stale.
    std::size_t offset = core.marked_range ? core.marked_range->end : active.head();
    set_value_undoable_and_reposition(core, host, view, value, offset_to_position(core.text, offset), now);
}

// The edits must neither add nor remove a line feed, since folds and scroll are put back exactly
// as they were. The selection collapses to a single cursor.
void replace_within_lines_undoable(InputCore& core, InputHost& host, EditorView& view, std::vector<EditItem> edits) {
    if (edits.empty() || core.disabled || core.read_only) return;
    DisplayMap& map = *view.display_map;
    const ScrollOffset scroll = current_scroll(view);
    const std::vector<FoldRange> folds = map.save_folds();
    const std::vector<Selection> selections_before = core.selections.all();
    // Kept as a position, because edits before the cursor can change its byte offset without
    // moving it to another line.
    const Position cursor = offset_to_position(core.text, core.cursor());
    view.fold_animation.reset();
    view.swap_animation.reset();
    core.undo_manager.pending_kind = UndoKind::NoMerge;
    core.replace_text_in_ranges(std::move(edits));
    // No line came or went: the folds of before fit the new text as they are,
    // including one whose first line an edit rewrote.
    map.restore_folds(folds);
    core.set_selected_range({position_to_offset(core.text, cursor), position_to_offset(core.text, cursor)});
    core.undo_manager.record_selections(selections_before, core.selections.all());
    view.pending_scroll = scroll;
    view.keep_scroll_position = true;
    // The same view serves as before and after, so undoing or redoing this edit leaves folds and
    // scroll where they are.
    const UndoView kept{to_folded_lines(folds), scroll};
    core.undo_manager.record_view(kept, kept);
    host.pause_blink();
    host.notify();
}

// Corrects the after-state of the view already recorded with the undo manager, so it belongs after
// an edit. The folds are read back from the map, so the record holds what the map really kept and
// not what was passed in.
void restore_folds_after_edit(InputCore& core, EditorView& view, std::vector<FoldRange> folds) {
    view.display_map->restore_folds(std::move(folds));
    core.undo_manager.update_view_after(
        UndoView{to_folded_lines(view.display_map->save_folds()), current_scroll(view)});
}

void toggle_fold_at_line(EditorView& view, std::size_t line, Instant now) {
    if (!view.folding) return;
    DisplayMap& map = *view.display_map;
    auto candidate = map.fold_candidate_at(line);
    if (!candidate) return;
    // A running animation is completed before the fold state is read. Toggling a line that is
    // still closing thus finds it folded and opens it again.
    end_fold_animation(view);
    if (view.animations && candidate->hides_rows()) {
        bool was_folded = map.fold_map().is_folded_at(line);
        // Opening unfolds at once so that the lines are there to grow. Closing leaves the map
        // alone until `end_fold_animation` folds it. For a fold from 3 to 7 the animated lines are
        // 4 to 6.
        if (was_folded) map.set_folded(line, false);
        view.fold_animation = FoldAnimation{now, std::chrono::milliseconds(150), candidate->start_line + 1,
                                            candidate->end_line - 1, candidate->start_line, was_folded};
    } else {
        map.toggle_fold(line);
    }
}

void set_animations_value(EditorView& view, bool enabled) {
    view.animations = enabled;
    if (!enabled) {
        // Switching animations off in the middle of a closing fold must still leave that fold
        // closed.
        end_fold_animation(view);
        view.swap_animation.reset();
    }
}

void start_swap_animation(EditorView& view, std::vector<std::size_t> lines_moved_down,
                          std::vector<std::size_t> lines_moved_up, float distance_rows, Instant now) {
    if (!view.animations) return;
    view.swap_animation = SwapAnimation{std::move(lines_moved_down), std::move(lines_moved_up), now,
                                        std::chrono::milliseconds(120), distance_rows};
}

float swap_y_offset(const EditorView& view, std::size_t line, Instant now) {
    return view.swap_animation ? view.swap_animation->y_offset(line, now) : 0.0f;
}

// Swaps the caller's own fold ranges for a new set while other candidates and their folded state
// stay. Folds are saved before the candidates change and restored after, and an equal list returns
// early without touching the map.
void set_extra_fold_ranges(EditorView& view, std::vector<FoldRange> ranges) {
    if (ranges == view.extra_fold_ranges) return;
    DisplayMap& map = *view.display_map;
    auto in = [](const std::vector<FoldRange>& list, const FoldRange& f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    };
    std::vector<FoldRange> saved;
    for (const auto& f : map.save_folds()) {
        // Forgets a fold only when its range was an old extra and is not in the new list. Going
        // from {2-5, 8-12} to {8-12} drops a fold on 2-5 and keeps 8-12 folded.
        if (!(in(view.extra_fold_ranges, f) && !in(ranges, f))) saved.push_back(f);
    }
    std::vector<FoldRange> candidates;
    for (const auto& c : map.fold_map().candidates()) {
        // Without this filter the previous extras would stay among the candidates and pile up with
        // each call.
        if (!in(view.extra_fold_ranges, c)) candidates.push_back(c);
    }
    candidates.insert(candidates.end(), ranges.begin(), ranges.end());
    map.set_fold_candidates(std::move(candidates));
    map.restore_folds(std::move(saved));
    // Updated last, because both filters above compare against the previous list.
    view.extra_fold_ranges = std::move(ranges);
}

}  // namespace input
