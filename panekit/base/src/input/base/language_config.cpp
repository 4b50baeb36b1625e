/*
 * Holds what an editor needs to know about a language's brackets, self-closing pairs and
 * indentation, and answers questions about single lines. A configuration starts from the defaults
 * and is adjusted through the with_ methods, which work on a temporary and move it onward so that
 * calls can be chained. The queries prefer the explicit settings, and two of them fall back to the
 * plain brackets when those are absent.
 */
#include "base/input/language_config.hpp"

#include <algorithm>

#include "platform/unicode.hpp"

namespace input {

// The list names the contexts where the pair stays open, so an empty list means it closes
// everywhere.
bool AutoClosingPair::closes_in(SyntaxContext context) const {
    return std::find(not_in.begin(), not_in.end(), context) == not_in.end();
}

// The patterns are stored as shared constants, so copies of the rules share one regex object. A
// pattern not given stays null, which the queries below test for.
IndentationRules IndentationRules::make(std::optional<platform::regex::Regex> increase,
                                        std::optional<platform::regex::Regex> decrease) {
    IndentationRules rules;
    if (increase) rules.increase_indent_pattern = std::make_shared<const platform::regex::Regex>(*increase);
    if (decrease) rules.decrease_indent_pattern = std::make_shared<const platform::regex::Regex>(*decrease);
    return rules;
}

LanguageConfig LanguageConfig::make_default() {
    LanguageConfig c;
    c.brackets = {{"(", ")"}, {"[", "]"}, {"{", "}"}};
    // No pair closes itself inside a string or a comment, where a lone opener is usually meant.
    std::vector<SyntaxContext> not_in{SyntaxContext::String, SyntaxContext::Comment};
    c.auto_closing_pairs = std::vector<AutoClosingPair>{
        {"(", ")", not_in}, {"[", "]", not_in}, {"{", "}", not_in}, {"\"", "\"", not_in}, {"'", "'", not_in}};
    c.auto_close_before = ";:.,=}])>";
    return c;
}

// Replaces the brackets alone. The defaults also set auto_closing_pairs, so closing_pairs keeps
// returning those until they are replaced too.
LanguageConfig LanguageConfig::with_brackets(std::vector<BracketPair> pairs) && {
    brackets = std::move(pairs);
    return std::move(*this);
}

LanguageConfig LanguageConfig::with_auto_closing_pairs(std::vector<AutoClosingPair> pairs) && {
    auto_closing_pairs = std::move(pairs);
    return std::move(*this);
}

LanguageConfig LanguageConfig::with_indentation_rules(IndentationRules rules) && {
    indentation_rules = std::move(rules);
    return std::move(*this);
}

// A list that is set but empty turns self-closing off; only an unset one falls back to the
// brackets, which then close in every context. Pairs with an empty side are dropped.
std::vector<AutoClosingPair> LanguageConfig::closing_pairs() const {
    std::vector<AutoClosingPair> out;
    if (auto_closing_pairs) {
        for (const auto& p : *auto_closing_pairs)
            if (!p.open.empty() && !p.close.empty()) out.push_back(p);
    } else {
        for (const auto& b : brackets)
            if (!b.open.empty() && !b.close.empty()) out.push_back({b.open, b.close, {}});
    }
    return out;
}

// An increase pattern decides alone: when it does not match, the brackets are not tried.
bool LanguageConfig::opens_indent(std::string_view line) const {
    if (indentation_rules && indentation_rules->increase_indent_pattern)
        return indentation_rules->increase_indent_pattern->is_match(line);
    // Trailing white space must go first, so that "if (x) {  " still ends with "{". An empty
    // opener is skipped because every line ends with the empty string.
    std::string_view trimmed = platform::unicode::trim_end(line);
    for (const auto& b : brackets)
        if (!b.open.empty() && trimmed.ends_with(b.open)) return true;
    return false;
}

// There is no bracket fallback here: without a decrease pattern the answer is false.
bool LanguageConfig::closes_indent(std::string_view line) const {
    return indentation_rules && indentation_rules->decrease_indent_pattern &&
           indentation_rules->decrease_indent_pattern->is_match(line);
}

}  // namespace input
