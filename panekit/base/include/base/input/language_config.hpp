#pragma once
// The editing configuration of a language: its brackets, the pairs that close
// themselves as they are typed, the characters before which an opener may
// close, and the patterns that open and close indentation levels. Built by a
// language provider, then shared read-only by every editor of the language.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/syntax_context.hpp"
#include "platform/regex.hpp"

namespace input {

struct BracketPair {
    std::string open;
    std::string close;
};

struct AutoClosingPair {
    std::string open;
    std::string close;
    std::vector<SyntaxContext> not_in;  // contexts in which the pair does not close
    bool closes_in(SyntaxContext context) const;
};

struct IndentationRules {
    std::shared_ptr<const platform::regex::Regex> increase_indent_pattern;
    std::shared_ptr<const platform::regex::Regex> decrease_indent_pattern;
    static IndentationRules make(std::optional<platform::regex::Regex> increase,
                                 std::optional<platform::regex::Regex> decrease);
};

struct LanguageConfig {
    std::vector<BracketPair> brackets;
    std::optional<std::vector<AutoClosingPair>> auto_closing_pairs;
    std::string auto_close_before;
    std::optional<IndentationRules> indentation_rules;

    static LanguageConfig make_default();
    // Builders.
    LanguageConfig with_brackets(std::vector<BracketPair> pairs) &&;
    LanguageConfig with_auto_closing_pairs(std::vector<AutoClosingPair> pairs) &&;
    LanguageConfig with_indentation_rules(IndentationRules rules) &&;

    // The pairs that close: the auto-closing pairs when present (even empty),
    // else the brackets; pairs with an empty side are left out.
    std::vector<AutoClosingPair> closing_pairs() const;
    bool opens_indent(std::string_view line) const;
    bool closes_indent(std::string_view line) const;
};

}  // namespace input
