/*
 * Does the arithmetic and text handling behind a number field's steps. step_value parses the
 * current text, adds or subtracts the step, limits the result, and formats it with as many
 * decimals as its inputs need. White space is recognised by decoded character, so multi-byte
 * spaces are trimmed as well.
 */
#include "base/number_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace number_input {

namespace {

// Decodes one UTF-8 character at `i`; returns its length (1 for a bad byte).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    // Keeps the payload bits of the lead byte: for the bytes C2 A0, C2 & 1F is 2, and adding the
    // low six bits of A0 gives A0, the no-break space.
    cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

// This is Unicode's White_Space set, wider than the ASCII spaces that isspace knows in the default
// locale.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        char32_t cp;
        std::size_t n = decode(s, start, cp);
        if (!is_white_space(cp)) break;
        start += n;
    }
    // Scan forward for the end so multi-byte spaces are found whole.
    std::size_t end = start, i = start;
    while (i < s.size()) {
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        i += n;
        // Only a non-space moves the end, so inner spaces stay; all-space text gives an empty
        // view.
        if (!is_white_space(cp)) end = i;
    }
    return s.substr(start, end - start);
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
    std::string_view t = trim(text);
    // from_chars accepts no leading plus, so one is removed here; a second one makes the text
    // invalid.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars leaves value untouched when out of range, so strtod works it out again from a
    // null-terminated copy.
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as an infinity, underflow as zero, like a float parser does.
        value = std::strtod(std::string(t).c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // Leftover characters reject the text as a whole: "12px" is not 12.
    if (end != t.data() + t.size()) return std::nullopt;
    return value;
}

// Counts the characters between the first dot and the next one or the end: "1.25" gives 2, "1.2.3"
// gives 1.
std::size_t fraction_digits(std::string_view text) {
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    std::size_t stop = text.find('.', dot + 1);
    std::string_view frac = text.substr(dot + 1, stop == std::string_view::npos ? std::string_view::npos : stop - dot - 1);
    std::size_t count = 0;
    for (std::size_t i = 0; i < frac.size();) {
        char32_t cp;
        i += decode(frac, i, cp);
        ++count;
    }
    return count;
}

std::size_t shortest_fraction_digits(double value) {
    if (!std::isfinite(value)) return 0;
    std::string s = fmt::format("{}", value);
    std::size_t e = s.find_first_of("eE");
    std::string_view mantissa(s.data(), e == std::string::npos ? s.size() : e);
    long long digits = static_cast<long long>(fraction_digits(mantissa));
    // The exponent shifts the decimal point: "2.5e-07" has one mantissa digit and needs 1 + 7 = 8
    // decimals, while "1e+20" is held at 0.
    long long exponent = e == std::string::npos ? 0 : std::atoll(s.c_str() + e + 1);
    return static_cast<std::size_t>(std::max(0LL, digits - exponent));
}

std::optional<std::string> step_value(std::string_view text, bool increment, std::optional<double> min,
                                      std::optional<double> max, double step) {
    std::optional<double> current = parse_number(text);
    // Text that is no number counts as 0. The fixed decimals below hide binary rounding: "0.1"
    // plus 0.2 comes out as "0.3".
    double next = current.value_or(0.0) + (increment ? step : -step);
    std::size_t decimals = std::max(fraction_digits(text), shortest_fraction_digits(step));
    if (min && *min > next) {
        next = *min;
        // A limit may need more decimals than text and step: "3" less 1 with a minimum of 2.5 must
        // show "2.5".
        decimals = std::max(decimals, shortest_fraction_digits(*min));
    }
    if (max && *max < next) {
        next = *max;
        decimals = std::max(decimals, shortest_fraction_digits(*max));
    }
    // A NaN or infinite result is no number a field should show.
    if (!std::isfinite(next)) return std::nullopt;
    // A step must go in its own direction: at "20" with a maximum of 10, an increment is limited
    // to 10 and dropped, while a decrement gives "10".
    bool moved = !current || (increment ? next > *current : next < *current);
    if (!moved) return std::nullopt;
    decimals = std::min(decimals, kMaxFractionDigits);
    return fmt::format("{:.{}f}", next, decimals);
}

}  // namespace number_input
