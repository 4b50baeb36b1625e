/*
 * Finds occurrences of a literal text in a rope, left to right without overlap, and steps through
 * them. A new query builds a pattern and a changed text replaces the stored rope; both then rescan
 * the whole text and publish a fresh match list. Navigation only moves an index over that list,
 * wrapping at both ends. SearchSession passes a query on only when it or its case flag differs.
 * Replacing is separate: it copies the text once, around the matches it is given.
 */
#include "base/input/editor/search.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace input {

namespace {
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

LiteralPattern::LiteralPattern(std::string_view pattern, bool ascii_case_insensitive)
    : pattern_(pattern), fold_(ascii_case_insensitive) {
    // The pattern is folded once here, so matches_at has to fold only the haystack's bytes.
    if (fold_) std::transform(pattern_.begin(), pattern_.end(), pattern_.begin(), ascii_lower);
}

// Does no bounds check: the pattern placed at `at` must fit in the haystack, which find_all
// ensures through last_start.
bool LiteralPattern::matches_at(std::string_view haystack, std::size_t at) const {
    if (!fold_) return std::memcmp(haystack.data() + at, pattern_.data(), pattern_.size()) == 0;
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        if (ascii_lower(haystack[at + i]) != pattern_[i]) return false;
    }
    return true;
}

// Jumps between possible first bytes and compares the whole pattern there. A match is skipped over
// entirely: "aa" in "aaaa" gives {0,2} and {2,4}, in "aaa" only {0,2}.
std::vector<ByteRange> LiteralPattern::find_all(std::string_view haystack) const {
    std::vector<ByteRange> found;
    const std::size_t n = pattern_.size();
    if (n == 0 || haystack.size() < n) return found;
    const char first = pattern_[0];
    const bool first_folds = fold_ && first >= 'a' && first <= 'z';
    const char first_upper = first_folds ? char(first - 'a' + 'A') : first;
    const std::size_t last_start = haystack.size() - n;
    std::size_t at = 0;
    while (at <= last_start) {
        // Skip quickly to the next possible first byte.
        const char* base = haystack.data();
        const void* hit = std::memchr(base + at, first, last_start - at + 1);
        std::size_t pos = hit ? std::size_t(static_cast<const char*>(hit) - base) : std::string_view::npos;
        if (first_folds) {
            // Only bytes before the lower-case hit are searched, so an upper-case hit is the
            // earlier of the two and may replace pos.
            const void* hit_upper = std::memchr(base + at, first_upper, (pos == std::string_view::npos ? last_start + 1 : pos) - at);
            if (hit_upper) pos = std::size_t(static_cast<const char*>(hit_upper) - base);
        }
        if (pos == std::string_view::npos) break;
        if (matches_at(haystack, pos)) {
            found.push_back({pos, pos + n});
            at = pos + n;
        } else {
            // Moves on by one byte only, as a match may begin inside the failed candidate: "aab"
            // in "aaab" fails at 0 and matches at 1.
            at = pos + 1;
        }
    }
    return found;
}

SearchMatcher::SearchMatcher() : matches_(std::make_shared<const std::vector<ByteRange>>()) {}

void SearchMatcher::update_query(std::string_view query, bool case_insensitive) {
    if (query.empty()) {
        pattern_.reset();
    } else {
        pattern_ = std::make_shared<const LiteralPattern>(query, case_insensitive);
    }
    update_matches();
}

void SearchMatcher::update_matches() {
    std::vector<ByteRange> found;
    if (pattern_) {
        // The chunks are joined first because a match may cross a chunk boundary.
        std::string flat;
        flat.reserve(text_.len());
        if (!text_.empty()) {
            auto chunks = text_.chunk_cursor(0);
            do flat.append(chunks.chunk());
            while (chunks.next());
        }
        found = pattern_->find_all(flat);
    }
    std::size_t n = found.size();
    matches_ = std::make_shared<const std::vector<ByteRange>>(std::move(found));
    // When the index is kept it is clamped to the new list: index 7 with 3 matches becomes 2. The
    // keep flag lasts for one scan.
    current_match_index_ = keep_current_match_ && n > 0 ? std::min(current_match_index_, n - 1) : 0;
    keep_current_match_ = false;
}

void SearchMatcher::update(const Rope& text) {
    // Equal text leaves the matches valid. The flag is still cleared, or it would carry over to a
    // later, unrelated scan.
    if (text == text_) {
        keep_current_match_ = false;
        return;
    }
    text_ = text;
    update_matches();
}

std::optional<ByteRange> SearchMatcher::current_match() const {
    if (current_match_index_ >= matches_->size()) return std::nullopt;
    return (*matches_)[current_match_index_];
}

std::optional<ByteRange> SearchMatcher::next() {
    std::size_t n = matches_->size();
    if (n == 0) return std::nullopt;
    current_match_index_ = current_match_index_ + 1 < n ? current_match_index_ + 1 : 0;
    return (*matches_)[current_match_index_];
}

std::optional<ByteRange> SearchMatcher::next_back() {
    std::size_t n = matches_->size();
    if (n == 0) return std::nullopt;
    current_match_index_ = current_match_index_ > 0 && current_match_index_ <= n - 1 ? current_match_index_ - 1 : n - 1;
    return (*matches_)[current_match_index_];
}

std::optional<ByteRange> SearchMatcher::peek() const {
    std::size_t n = matches_->size();
    if (n == 0) return std::nullopt;
    return (*matches_)[current_match_index_ + 1 < n ? current_match_index_ + 1 : 0];
}

void SearchMatcher::set_current_match_index(std::size_t index) {
    std::size_t n = matches_->size();
    current_match_index_ = n == 0 ? 0 : std::min(index, n - 1);
}

// Picks the first match ending at or after the offset, else the last one. With {0,2} and {5,7},
// offset 2 gives index 0, while 3 and 9 give index 1. The binary search relies on ascending ends,
// as find_all produces them.
void SearchMatcher::update_cursor_by_offset(std::size_t offset) {
    const auto& m = *matches_;
    if (m.empty()) return;
    auto it = std::lower_bound(m.begin(), m.end(), offset, [](const ByteRange& r, std::size_t o) { return r.end < o; });
    current_match_index_ = it == m.end() ? m.size() - 1 : std::size_t(it - m.begin());
}

std::string SearchMatcher::label() const {
    if (matches_->empty()) return "0/0";
    return fmt::format("{}/{}", current_match_index_ + 1, matches_->size());
}

void SearchSession::update_query(std::string_view new_query, bool new_case_insensitive) {
    if (new_query == query && new_case_insensitive == case_insensitive) return;
    query = std::string(new_query);
    case_insensitive = new_case_insensitive;
    matcher.update_query(query, case_insensitive);
}

Rope replace_all_matches(const Rope& text, const std::vector<ByteRange>& matches, std::string_view replacement) {
    // Rebuilt in one pass: ten thousand rope edits would cost far more than one copy.
    std::string out;
    out.reserve(text.len() + matches.size() * replacement.size());
    std::size_t pos = 0;
    for (const auto& m : matches) {
        // Leaves out a match that starts before the end of one already replaced, or that runs past
        // the text. Matches must therefore come in ascending order to be replaced.
        if (m.start < pos || m.end > text.len()) continue;
        out += text.slice_string(pos, m.start);
        out += replacement;
        pos = m.end;
    }
    out += text.slice_string(pos, text.len());
    return Rope(out);
}

}  // namespace input
