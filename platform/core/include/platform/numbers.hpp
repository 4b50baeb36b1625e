#pragma once
// Locale-independent number reading and printing.
//
// Readers are strict: the whole text must be the number, with no white space.
//  - floats: optional sign, digits with an optional fraction ("1.", ".5", "1.5"),
//    an optional exponent ("1e5", "2.5E-3"), or "inf", "infinity", "nan" in any
//    letter case; no hex, no digit separators; a value beyond the type's range
//    reads as infinity and one too small for it as zero, as usual readers do;
//  - integers: optional sign (only "+" for unsigned), decimal digits; overflow
//    is a failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::numbers {

std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
std::optional<std::size_t> parse_usize(std::string_view text);

// Shortest text that reads back to the same value, in fixed notation (never an
// exponent): 3.0 -> "3", 0.1 -> "0.1", 1e21 -> "1000000000000000000000",
// 1e-7 -> "0.0000001", -0.0 -> "-0", NaN -> "NaN", infinities -> "inf" / "-inf".
std::string format_f64(double value);
std::string format_f32(float value);

// Exactly printf's "%.Nf" (the exact decimal value rounded half to even),
// with "NaN", "inf", "-inf" for the non-finite values.
std::string format_fixed(double value, int decimals);

// Saturating helpers for arithmetic on numbers read from text.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b);

}  // namespace platform::numbers
