// Strict, locale-independent number readers. The grammar is checked here;
// std::from_chars does the conversion (correctly rounded).
#include "platform/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform::numbers {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds only a to lower case, so b must already be lower case.
bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Digits, optional fraction (at least one digit on one side of the point) and
// an optional exponent: exactly the whole text.
bool is_decimal_float(std::string_view s) {
    std::size_t i = 0;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
    // Either side of the point may be empty: "5." and ".5" both pass, and the digit count below
    // refuses a lone ".".
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

// Whether a decimal text that from_chars found out of range is too large (as
// opposed to too small): the position of its first non-zero digit relative
// to the point, plus the exponent, is positive.
bool is_overflow(std::string_view s) {
    // Expects text that is_decimal_float has accepted, without a sign. The result means something
    // only for values far outside the range, where the decimal magnitude alone settles the
    // question.
    long long magnitude = 0;
    std::size_t i = 0;
    bool seen_nonzero = false;
    long long int_digits = 0, leading_frac_zeros = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        if (s[i] != '0') seen_nonzero = true;
        // Leading zeros don't count: "0012" has two digits.
        if (seen_nonzero) ++int_digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            // After the first non-zero digit, further fraction digits can't change the magnitude.
            if (seen_nonzero) continue;
            if (s[i] != '0') seen_nonzero = true;
            else ++leading_frac_zeros;
        }
    }
    // "0.001e400" gives -2 + 400 = 398, too large; "1e-400" gives 1 - 400 = -399, too small.
    magnitude = int_digits > 0 ? int_digits : -leading_frac_zeros;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        // Reading s[i] without a bounds check relies on the grammar check, which demands a digit
        // after the 'e'.
        if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
        for (; i < s.size(); ++i) {
            // Stops growing at ten digits, so a very long exponent can't overflow while its sign
            // still decides the result.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// Takes the sign off first, because from_chars accepts no '+'. A second sign, as in "+-1", then
// fails the grammar check.
template <class F>
std::optional<F> parse_float(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Multiplying by the sign at the end also keeps negative zero: "-0" reads as -0.0.
    const F sign = negative ? F(-1) : F(1);
    if (iequals_ascii(body, "inf") || iequals_ascii(body, "infinity"))
        return sign * std::numeric_limits<F>::infinity();
    // copysign sets the sign bit directly; multiplying a NaN by -1 need not change it.
    if (iequals_ascii(body, "nan")) return std::copysign(std::numeric_limits<F>::quiet_NaN(), sign);
    // Needed before from_chars, which would stop at the first unsuitable character and accept the
    // prefix.
    if (!is_decimal_float(body)) return std::nullopt;
    F value{};
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Like the usual readers: too large reads as infinity, too small as zero.
        value = is_overflow(body) ? std::numeric_limits<F>::infinity() : F(0);
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return sign * value;
}

// Unlike parse_float, gives nullopt for a number out of range: "4294967296" fails as a 32-bit
// unsigned integer.
template <class I>
std::optional<I> parse_int(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    bool negative = false;
    if (body[0] == '+') {
        // A '-' after the '+' stays in body with negative still false, so the digit check refuses
        // "+-5".
        body.remove_prefix(1);
    } else if (body[0] == '-') {
        // Unsigned types refuse any minus sign, even in "-0".
        if constexpr (!std::numeric_limits<I>::is_signed) return std::nullopt;
        negative = true;
    }
    // from_chars takes a '-' itself but no '+'; make sure only digits follow.
    const std::string_view digits = negative ? body.substr(1) : body;
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (!is_digit(c)) return std::nullopt;
    I value{};
    // body still carries its '-', so the lowest value can be read: "-9223372036854775808" fits a
    // signed 64-bit integer, but its digits alone would not.
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, 10);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_int<std::uint64_t>(text); }
std::optional<std::int64_t> parse_i64(std::string_view text) { return parse_int<std::int64_t>(text); }
std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_int<std::uint32_t>(text); }
std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_int<std::int32_t>(text); }
std::optional<std::size_t> parse_usize(std::string_view text) { return parse_int<std::size_t>(text); }

// The builtin returns true when the exact sum doesn't fit, leaving the wrapped sum in r; the
// maximum is returned in its place, so the maximum plus 1 stays at the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

// Same scheme for products: 2^32 times 2^32 would wrap to 0 and gives the maximum instead.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

}  // namespace platform::numbers
