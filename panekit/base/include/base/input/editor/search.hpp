#pragma once
// Find-and-replace matching: every literal, non-overlapping occurrence of the
// query in a snapshot of the text, and one current match that the find panel
// steps through (wrapping around at either end).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/rope_ext.hpp"

namespace input {

// One literal pattern; with ASCII case folding only A-Z and a-z fold, every
// other byte (the bytes of non-ASCII letters included) must match exactly.
class LiteralPattern {
public:
    LiteralPattern(std::string_view pattern, bool ascii_case_insensitive);
    // Non-overlapping matches, left to right; the search resumes at a match's end.
    std::vector<ByteRange> find_all(std::string_view haystack) const;
    const std::string& pattern() const { return pattern_; }

private:
    bool matches_at(std::string_view haystack, std::size_t at) const;
    std::string pattern_;  // folded to lower case when case-insensitive
    bool fold_;
};

using MatchList = std::shared_ptr<const std::vector<ByteRange>>;

class SearchMatcher {
public:
    SearchMatcher();

    // Builds or (for an empty query) clears the pattern, then recomputes.
    void update_query(std::string_view query, bool case_insensitive);
    void update_matches();
    // A new snapshot, recomputed unless the content is unchanged.
    void update(const Rope& text);

    std::optional<ByteRange> next();
    std::optional<ByteRange> next_back();
    std::optional<ByteRange> peek() const;
    void set_current_match_index(std::size_t index);
    // The first match that ends at or after the offset, else the last one.
    void update_cursor_by_offset(std::size_t offset);
    // "i/n", "0/0" without matches.
    std::string label() const;

    const MatchList& matches() const { return matches_; }
    std::size_t current_match_index() const { return current_match_index_; }
    std::optional<ByteRange> current_match() const;
    const Rope& text() const { return text_; }
    bool has_pattern() const { return pattern_ != nullptr; }
    void set_keep_current_match(bool keep) { keep_current_match_ = keep; }
    bool keep_current_match() const { return keep_current_match_; }

private:
    Rope text_;
    std::shared_ptr<const LiteralPattern> pattern_;
    MatchList matches_;
    std::size_t current_match_index_ = 0;
    bool keep_current_match_ = false;
};

// The find state of one input. Copies share the match list and the pattern.
struct SearchSession {
    std::optional<std::size_t> match_anchor;
    SearchMatcher matcher;
    std::string query;
    std::string replacement;  // carried along with the state, not read here
    bool open = false;
    bool replace_mode = false;
    bool case_insensitive = true;

    // Nothing when both are unchanged; otherwise the matcher is rebuilt and its
    // first match becomes current. The caller follows with matcher.update(text).
    void update_query(std::string_view new_query, bool new_case_insensitive);
};

// The text with every match replaced, from the last to the first so that the
// earlier ranges stay valid; one whole-text replacement for the edit path.
Rope replace_all_matches(const Rope& text, const std::vector<ByteRange>& matches, std::string_view replacement);

}  // namespace input
