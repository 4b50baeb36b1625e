#pragma once
// Stepping arithmetic of the number input: a pure function on the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace number_input {

// The most digits a stepped value is written with after the point: enough for
// the shortest exact text of any double, so a text with a huge fraction never
// sets the precision.
inline constexpr std::size_t kMaxFractionDigits = 340;

// The text after one step up (`increment`) or down, clamped to the bounds,
// with as many decimals as the text, the step or a bound that was hit use;
// nothing when the value would not move in the asked direction. Unparsable
// text steps from 0.
std::optional<std::string> step_value(std::string_view text, bool increment, std::optional<double> min,
                                      std::optional<double> max, double step);

// Characters after the first "." up to a second one; 0 without a ".".
std::size_t fraction_digits(std::string_view text);
// Decimals of the shortest decimal text of `value` in fixed-point form.
std::size_t shortest_fraction_digits(double value);
// The whole text, without surrounding Unicode white space, as a double.
std::optional<double> parse_number(std::string_view text);

}  // namespace number_input
