#pragma once
// Regular expressions with one fixed meaning everywhere in the program:
//  - alternatives are tried in order and the first that lets the whole pattern
//    match wins (leftmost-first);
//  - successive matches run left to right and never overlap: each search resumes
//    at the end of the previous match (context characters included); an empty
//    match where the previous match ended is not reported and the search moves
//    one character further (x* over "axxb" gives [0,0) [1,3) [4,4));
//  - \s, \w, \d and \b are Unicode classes; bracketed POSIX classes such as
//    [[:alnum:]] are ASCII only;
//  - without (?m), $ matches only at the very end of the text; with (?m) it also
//    matches before a line feed (never before a carriage return), and ^ at the
//    start and after every line feed, a final one included;
//  - named groups (?P<name>...) and (?<name>...), inline flags (?i) (?m) (?s) (?x);
//  - a search from an offset sees the whole text, so ^, \b and the like look at
//    the characters before the offset.
// Texts are UTF-8; offsets are byte offsets into the searched text.
//
// Built-in patterns live in function-local statics (`static const Regex re(...)`),
// compiled once even when two threads get there together; a Regex is immutable
// and may be shared by any number of threads (match state is per call).
//
// Patterns that come from a user or a file are compiled with `Limits::Limited`:
// matching has match and depth limits and a search that reaches them counts as
// no match (a walk over all matches also stops after a time limit, so nothing
// hangs); look-around, back-references, recursion, conditional groups, callouts
// and control verbs are refused at compile time.

#include "platform/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::regex {

class CapturesBuilder;  // fills Captures from a match (implementation only)

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

// The groups of one match. Group 0 is the whole match. Views point into the
// searched text, which must outlive the Captures.
class Captures {
public:
    std::size_t start() const { return spans_[0]->start; }
    std::size_t end() const { return spans_[0]->end; }
    Span span() const { return *spans_[0]; }
    std::string_view str() const { return get(0); }

    // Number of groups including group 0.
    std::size_t size() const { return spans_.size(); }
    // Whether group i took part in the match.
    bool has(std::size_t i) const { return i < spans_.size() && spans_[i].has_value(); }
    std::optional<Span> span(std::size_t i) const;
    // The group's text, empty when the group did not take part.
    std::string_view get(std::size_t i) const;

    bool has(std::string_view name) const;
    std::optional<Span> span(std::string_view name) const;
    std::string_view get(std::string_view name) const;

private:
    friend class CapturesBuilder;
    std::string_view text_;
    std::vector<std::optional<Span>> spans_;
    std::shared_ptr<const std::vector<std::pair<std::string, std::size_t>>> names_;
};

enum class Limits { Unlimited, Limited };

class Regex {
public:
    // Compiles a pattern; the error text says what is wrong and where.
    static Result<Regex> compile(std::string_view pattern, Limits limits = Limits::Unlimited);

    // For the program's own patterns: a pattern that does not compile is a
    // programming error and ends the program with the compiler's message.
    explicit Regex(std::string_view pattern);

    const std::string& pattern() const;
    bool limited() const;

    bool is_match(std::string_view text, std::size_t from = 0) const;
    std::optional<Span> find(std::string_view text, std::size_t from = 0) const;
    std::optional<Captures> captures(std::string_view text, std::size_t from = 0) const;

    // Every non-overlapping match, left to right.
    std::vector<Span> find_all(std::string_view text) const;
    std::vector<Captures> captures_all(std::string_view text) const;
    // Calls `each` for every match in order; returning false stops the walk.
    void for_each(std::string_view text, const std::function<bool(const Captures&)>& each) const;

    // Replaces every match with what `replacement` returns for it.
    std::string replace_all(std::string_view text,
                            const std::function<std::string(const Captures&)>& replacement) const;
    // Replaces every match with a fixed text (no group references are expanded).
    std::string replace_all_literal(std::string_view text, std::string_view replacement) const;

    // Group index of a named group.
    std::optional<std::size_t> group_index(std::string_view name) const;
    std::size_t group_count() const;  // including group 0

    struct Compiled;

private:
    explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

// A pattern that matches `literal` and nothing else.
std::string escape(std::string_view literal);

}  // namespace platform::regex
