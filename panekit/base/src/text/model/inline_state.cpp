/*
 * Holds a piece of displayed text with its selection and the ranges left out of copies, behind one
 * mutex that each accessor takes. Texts are shared immutable strings, so a reader keeps the string
 * it got even after another one is set. Null texts are replaced by one shared empty string on the
 * way in.
 */
#include "base/text/inline_state.hpp"

#include <algorithm>

namespace base {

SharedText share_text(std::string text) {
    if (text.empty()) return empty_text();
    return std::make_shared<const std::string>(std::move(text));
}

const SharedText& empty_text() {
    static const SharedText empty = std::make_shared<const std::string>();
    return empty;
}

// Equal pointers settle it without comparing bytes; null equals only null, not an empty text.
bool same_text(const SharedText& a, const SharedText& b) {
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

InlineState::InlineState(SharedText text) { fields_.text = text ? std::move(text) : empty_text(); }

std::optional<ByteRange> InlineState::selection() const {
    const std::lock_guard lock(mutex_);
    return fields_.selection;
}

void InlineState::set_selection(std::optional<ByteRange> selection) {
    const std::lock_guard lock(mutex_);
    fields_.selection = selection;
}

SharedText InlineState::text() const {
    const std::lock_guard lock(mutex_);
    return fields_.text;
}

void InlineState::set_text(SharedText text) {
    const std::lock_guard lock(mutex_);
    fields_.text = text ? std::move(text) : empty_text();
}

std::vector<ByteRange> InlineState::excluded() const {
    const std::lock_guard lock(mutex_);
    return fields_.excluded;
}

void InlineState::set_excluded(std::vector<ByteRange> excluded) {
    const std::lock_guard lock(mutex_);
    fields_.excluded = std::move(excluded);
}

// Copies [start, end) minus the excluded ranges, which must be sorted by start because the loop
// stops at the first one past end. Copying 1 to 9 with [0,3) and [5,8) excluded yields bytes 3 to
// 5 and then 8 to 9.
std::string InlineState::text_for_copy(std::size_t start, std::size_t end) const {
    const std::lock_guard lock(mutex_);
    const std::string& text = *fields_.text;
    end = std::min(end, text.size());
    std::string out;
    if (start >= end) return out;
    std::size_t from = start;
    for (const ByteRange& excluded : fields_.excluded) {
        if (excluded.end <= from) continue;
        if (excluded.start >= end) break;
        if (excluded.start > from) out.append(text, from, excluded.start - from);
        from = std::max(from, excluded.end);
        if (from >= end) return out;
    }
    out.append(text, from, end - from);
    return out;
}

}  // namespace base
