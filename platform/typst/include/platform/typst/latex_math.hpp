#pragma once
// LaTeX mathematics as Typst math markup, our own converter.
//
// It takes the math between the delimiters (or an environment's body) and
// gives the Typst that goes between "$" signs. What it covers: scripts and
// primes, groups, Greek letters and the common symbols, operators, relations
// and arrows, fractions, roots, binomials, big operators with their limits,
// named functions and \operatorname, \left…\right with \middle, accents,
// math alphabets, \text and its styled forms, colours, cancels, braces with
// annotations, spacing commands, escaped characters, style switches, and the
// matrix, array, cases and align-style bodies ("&", "\\"). An unknown command
// or environment, unbalanced braces or a missing \right or \end is an error
// naming it: the converter never guesses.
//
// The output calls a few functions of its own: put MATH_PRELUDE before any
// converted math (once per document). Pure; safe on any thread.

#include "platform/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::typst {

Result<std::string> latex_to_typst(std::string_view latex);

// The commands a document defines for its formulas ("\newcommand{\R}{\mathbb{R}}",
// with up to nine arguments and a default first one; "\renewcommand",
// "\providecommand", "\def\name{…}", "\DeclareMathOperator"), kept in
// document order. One per document; not shared between threads.
class LatexMacros {
public:
    // The formula without its definitions, which are kept for it and the
    // formulas after it.
    std::string take_definitions(std::string_view latex);
    // The formula with every use of a kept command replaced by its body (in
    // braces, the arguments put in); a command that keeps growing the formula
    // (one that uses itself) leaves the formula as it was.
    std::string expand(std::string_view latex) const;
    bool empty() const { return definitions_.empty(); }

private:
    struct Definition {
        int arguments = 0;
        std::optional<std::string> default_first;
        std::string body;
    };
    std::unordered_map<std::string, Definition> definitions_;
};

// Typst definitions of the functions `latex_to_typst` emits (colour names,
// the text styles, upright bold). Starts and ends with a line feed.
extern const std::string_view MATH_PRELUDE;

}  // namespace platform::typst
