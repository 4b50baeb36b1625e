#include "base/input/selection.hpp"

#include <algorithm>

#include "platform/unicode.hpp"

namespace input {

Selection Selection::with_head(std::size_t h) const {
    Selection s = *this;
    std::size_t a = anchor();
    s.start = std::min(h, a);
    s.end = std::max(h, a);
    if (h != a) s.reversed = h < a;
    return s;
}

void Selections::replace_all(std::vector<Selection> list) {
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
    if (it != merged.end()) std::iter_swap(merged.begin(), it);
    list_ = std::move(merged);
}

std::size_t clip_cursor(const Rope& text, std::size_t offset) {
    std::size_t o = text.clip_offset(offset, Bias::Left);
    if (o > 0 && o < text.len() && text.byte_at(o) == '\n' && text.byte_at(o - 1) == '\r') --o;
    return o;
}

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

namespace {

enum class CharClass { Word, LineBreak, Space, Other };

// Word characters of double-click selection: Latin, combining marks and Cyrillic
// ranges besides ASCII letters, digits and the underscore.
CharClass classify(char32_t c) {
    if (c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
        (c >= 0xC0 && c <= 0x24F) || (c >= 0x300 && c <= 0x36F) || (c >= 0x400 && c <= 0x4FF) ||
        (c >= 0x1E00 && c <= 0x1EFF))
        return CharClass::Word;
    if (c == U'\n' || c == U'\r') return CharClass::LineBreak;
    if (c == U' ' || c == U'\t' || c == 0x0B || c == 0x0C || platform::unicode::is_white_space(c))
        return CharClass::Space;
    return CharClass::Other;
}

constexpr std::size_t kMaxWordReach = 128;

}  // namespace

std::optional<ByteRange> word_range_at(const Rope& text, std::size_t offset) {
    std::size_t o = text.clip_offset(offset, Bias::Left);
    auto cursor = text.char_cursor(o);
    auto c = cursor.next();
    if (!c) return std::nullopt;
    std::size_t end = cursor.offset();
    CharClass cls = classify(*c);
    if (cls == CharClass::LineBreak || cls == CharClass::Other) return ByteRange{o, end};
    std::size_t start = o;
    auto back = text.char_cursor(o);
    for (std::size_t i = 0; i < kMaxWordReach; ++i) {
        auto p = back.prev();
        if (!p || classify(*p) != cls) break;
        start = back.offset();
    }
    for (std::size_t i = 0; i < kMaxWordReach; ++i) {
        auto n = cursor.next();
        if (!n || classify(*n) != cls) break;
        end = cursor.offset();
    }
    return ByteRange{start, end};
}

ByteRange line_range_at(const Rope& text, std::size_t offset) {
    std::size_t row = offset_to_point(text, offset).row;
    return {line_start_offset(text, row), line_end_offset(text, row)};
}

}  // namespace input
