#pragma once
// Arithmetic expressions over doubles, with every name answered by the caller.
//
// Grammar, from the loosest binding to the tightest:
//   sum      := product (("+" | "-") product)*        left-associative
//   product  := unary (("*" | "/" | "%") unary)*       left-associative
//   unary    := ("-" | "+") unary | power
//   power    := primary ("^" unary)?                   right-associative
//   primary  := number | name | name "(" [sum ("," sum)*] ")" | "(" sum ")"
// so that
//   - unary minus binds looser than "^": -2^2 is -4, while 2^-2 is 0.25;
//   - "^" groups to the right: 2^3^2 is 2^9 = 512;
//   - "%" is the floating-point remainder (fmod: the sign follows the dividend)
//     and shares the level of "*" and "/": 7 % 4 * 2 is 6, 1 + 7 % 4 is 4.
// Arithmetic is IEEE: 1/0 is inf, 0/0 and 5 % 0 are NaN; none of them fails.
//
// Numbers are decimal: digits with an optional fraction ("2", "2.", ".5", "2.5")
// and an optional exponent ("1e3", "2.5E-2"). Names are an ASCII letter or "_"
// followed by ASCII letters, digits and "_". The evaluator knows no names of its
// own: a bare name is looked up with no arguments, a call name(a, b, ...) with
// its arguments evaluated left to right; a name the lookup does not answer makes
// the evaluation fail. Blanks (space, tab, line ends) may separate tokens.
//
// Nothing is kept between calls; a NameLookup may be called from any thread
// that calls evaluate.

#include "platform/result.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace platform::expr {

// Returns the value of `name` applied to `args`, or absent when it does not know
// the name or the arguments do not fit.
using NameLookup = std::function<std::optional<double>(std::string_view name,
                                                       std::span<const double> args)>;

// Evaluates the whole text; trailing text, unbalanced parentheses, an empty
// expression, unknown names and nesting deeper than 200 levels are failures
// whose message says what went wrong and at which byte offset.
Result<double> evaluate(std::string_view expression, const NameLookup& lookup);

}  // namespace platform::expr
