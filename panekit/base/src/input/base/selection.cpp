/*
 * Maintains the list of selections and answers what they cover: the selected texts, and the word
 * or line at an offset. The first entry of the list is the active selection, so operations that
 * reorder the list must put it back in front. Work that needs text order sorts a copy by start and
 * leaves the stored order alone.
 */
#include "base/input/selection.hpp"

#include <algorithm>

#include "base/text/selection/word_boundary.hpp"
#include "platform/unicode.hpp"

namespace input {

// Keeps the anchor and moves the other end: anchor 5 with head 2 gives 2..5 reversed. A head that
// lands on the anchor keeps the old direction.
Selection Selection::with_head(std::size_t h) const {
    Selection s = *this;
    std::size_t a = anchor();
    s.start = std::min(h, a);
    s.end = std::max(h, a);
    if (h != a) s.reversed = h < a;
    return s;
}

void Selections::replace_all(std::vector<Selection> list) {
    // An empty list is refused, because the active selection is read from the first entry.
    if (list.empty()) return;
    list_ = std::move(list);
}

void Selections::keep_active() { list_.resize(1); }

void Selections::merge_overlapping() {
    if (list_.size() < 2) return;
    std::size_t active_id = list_.front().id;
    std::vector<Selection> sorted = list_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Selection& a, const Selection& b) { return a.start < b.start; });
    std::vector<Selection> merged;
    merged.reserve(sorted.size());
    for (const Selection& s : sorted) {
        // Touching ranges merge too: 2..5 and 5..8 become 2..8. The active id survives the merge
        // with its own direction, and the preferred column is kept only when both ranges were the
        // same.
        if (!merged.empty() && s.start <= merged.back().end) {
            Selection& kept = merged.back();
            bool identical = kept.start == s.start && kept.end == s.end;
            kept.end = std::max(kept.end, s.end);
            if (s.id == active_id) {
                kept.id = active_id;
                kept.reversed = s.reversed;
            }
            if (!identical) kept.preferred_column.reset();
        } else {
            merged.push_back(s);
        }
    }
    auto it = std::find_if(merged.begin(), merged.end(),
                           [&](const Selection& s) { return s.id == active_id; });
    // Puts the active selection back in front after the sort. The remaining entries may therefore
    // be out of text order.
    if (it != merged.end()) std::iter_swap(merged.begin(), it);
    list_ = std::move(merged);
}

// Keeps a caret from landing between "\r" and "\n": in "a\r\n" offset 2 becomes 1.
std::size_t clip_cursor(const Rope& text, std::size_t offset) {
    std::size_t o = text.clip_offset(offset, Bias::Left);
    if (o > 0 && o < text.len() && text.byte_at(o) == '\n' && text.byte_at(o - 1) == '\r') --o;
    return o;
}

// Texts come in document order, not in list order, and carets add nothing, so there can be fewer
// texts than selections.
std::vector<std::string> selected_texts(const Rope& text, const Selections& selections) {
    std::vector<Selection> ranges;
    for (const Selection& s : selections.all())
        if (!s.is_empty()) ranges.push_back(s);
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Selection& a, const Selection& b) { return a.start < b.start; });
    std::vector<std::string> out;
    out.reserve(ranges.size());
    for (const Selection& s : ranges) out.push_back(text.slice_string(s.start, s.end));
    return out;
}

std::optional<ByteRange> word_range_at(const Rope& text, std::size_t offset) {
    std::size_t o = text.clip_offset(offset, Bias::Left);
    auto cursor = text.char_cursor(o);
    auto c = cursor.next();
    if (!c) return std::nullopt;
    // Starts before the character at the offset, while the other cursor has already read past it.
    // The two can then walk outwards without meeting that character again.
    auto back = text.char_cursor(o);
    // Byte lengths from the cursor offsets, so they always match the rope.
    auto step = [](Rope::CharCursor& cur, bool forward) -> std::optional<platform::unicode::Decoded> {
        std::size_t from = cur.offset();
        auto ch = forward ? cur.next() : cur.prev();
        if (!ch) return std::nullopt;
        return platform::unicode::Decoded{*ch, forward ? cur.offset() - from : from - cur.offset()};
    };
    return text_boundary::word_range_from_chars(
        o, {*c, cursor.offset() - o}, [&] { return step(back, false); }, [&] { return step(cursor, true); });
}

ByteRange line_range_at(const Rope& text, std::size_t offset) {
    std::size_t row = offset_to_point(text, offset).row;
    return {line_start_offset(text, row), line_end_offset(text, row)};
}

}  // namespace input
