/*
 * Decides, from the text around the cursor and a language's closing pairs, whether a typed
 * character brings its closer along, steps over a closer already there, or whether a deletion
 * takes both halves of a pair. The functions only read the rope and return an answer; making the
 * edit is left to the caller. Pairs are tried in the order of config.closing_pairs() and the first
 * that passes wins, so that order settles overlaps. An empty context callback switches the syntax
 * tests off.
 */
#include "base/input/auto_close_rules.hpp"

#include "platform/unicode.hpp"

namespace input {

namespace u = platform::unicode;

bool text_before_matches(const Rope& text, std::size_t offset, std::string_view s) {
    // The size test comes before the subtraction, which would wrap around for an offset smaller
    // than s. The boundary test keeps the slice from starting inside a multi-byte character.
    if (offset > text.len() || offset < s.size() || !text.is_char_boundary(offset - s.size())) return false;
    return text.slice_string(offset - s.size(), offset) == s;
}

bool text_after_matches(const Rope& text, std::size_t offset, std::string_view s) {
    // Written as a subtraction so that offset + s.size() cannot overflow; the first test makes
    // that subtraction valid.
    if (offset > text.len() || s.size() > text.len() - offset || !text.is_char_boundary(offset + s.size()))
        return false;
    return text.slice_string(offset, offset + s.size()) == s;
}

// An odd run of backslashes before offset escapes what follows, an even run is only escaped
// backslashes: two give false, three give true.
bool is_escaped_at(const Rope& text, std::size_t offset) {
    std::size_t n = 0;
    std::size_t o = std::min(offset, text.len());
    while (o > 0 && text.byte_at(o - 1) == '\\') {
        ++n;
        --o;
    }
    return n % 2 == 1;
}

namespace {

bool contains_char(std::string_view set, char32_t c) {
    for (std::size_t i = 0; i < set.size();) {
        auto d = u::decode_at(set, i);
        if (d.code_point == c) return true;
        // A decoded length of 0 still moves on by one byte, or the loop would not end.
        i += d.length ? d.length : 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> auto_close_target(const Rope& text, const LanguageConfig& config,
                                             std::string_view typed, std::size_t cursor,
                                             const SyntaxContextAt& context) {
    auto pair = auto_close_pair(text, config, typed, cursor, context);
    if (!pair) return std::nullopt;
    return pair->close;
}

std::optional<AutoClosingPair> auto_close_pair(const Rope& text, const LanguageConfig& config, std::string_view typed,
                                               std::size_t cursor, const SyntaxContextAt& context) {
    if (u::char_count(typed) != 1) return std::nullopt;
    if (auto next = char_at(text, cursor)) {
        if (!u::is_white_space(*next) && !contains_char(config.auto_close_before, *next)) return std::nullopt;
    } else if (cursor < text.len()) {
        return std::nullopt;  // inside a character
    }
    for (const auto& pair : config.closing_pairs()) {
        if (!std::string_view(pair.open).ends_with(typed)) continue;
        std::string_view rest = std::string_view(pair.open).substr(0, pair.open.size() - typed.size());
        if (!text_before_matches(text, cursor, rest)) continue;
        std::size_t open_start = cursor - rest.size();
        // With equal opener and closer, a quote after a letter, digit or underscore is taken for
        // an apostrophe or an ending: ' typed after "don" adds nothing.
        if (pair.open == pair.close) {
            if (is_escaped_at(text, open_start)) continue;
            if (auto before = char_before(text, open_start); before && (u::is_alphanumeric(*before) || *before == U'_'))
                continue;
        }
        if (context && !pair.closes_in(context(open_start))) continue;
        return pair;
    }
    return std::nullopt;
}

std::optional<std::size_t> skip_over_target(const Rope& text, const LanguageConfig& config,
                                            const AutoClosedPairs& pairs, std::string_view typed,
                                            std::size_t cursor, const SyntaxContextAt& context) {
    if (u::char_count(typed) != 1) return std::nullopt;
    for (const auto& pair : config.closing_pairs()) {
        std::string_view close = pair.close;
        for (std::size_t k = 0; k < close.size(); k = u::next_char(close, k)) {
            std::string_view after = close.substr(k);
            if (!after.starts_with(typed)) continue;
            if (!text_before_matches(text, cursor, close.substr(0, k)) || !text_after_matches(text, cursor, after))
                continue;
            // A tracked closer is stepped over in whatever syntax context; others must pass the
            // context test.
            if (!pairs.contains_closer(cursor, k, close.size()) && context) {
                SyntaxContext here = context(cursor);
                bool quote_in_string = pair.open == pair.close && here == SyntaxContext::String;
                if (!pair.closes_in(here) && !quote_in_string) continue;
            }
            if (is_escaped_at(text, cursor - k)) continue;
            return cursor + typed.size();
        }
    }
    return std::nullopt;
}

std::optional<ByteRange> pair_deletion_range(const Rope& text, const LanguageConfig& config,
                                             const AutoClosedPairs& pairs, std::size_t cursor,
                                             const SyntaxContextAt& context) {
    for (const auto& pair : config.closing_pairs()) {
        if (!text_before_matches(text, cursor, pair.open) || !text_after_matches(text, cursor, pair.close)) continue;
        std::size_t open_start = cursor - pair.open.size();
        if (is_escaped_at(text, open_start)) continue;
        std::size_t close_end = cursor + pair.close.size();
        if (pairs.contains(open_start, cursor, cursor, close_end) || !context ||
            pair.closes_in(context(open_start)))
            return ByteRange{open_start, close_end};
    }
    return std::nullopt;
}

}  // namespace input
