// Number printing: shortest round-trip digits from std::to_chars, laid out in
// fixed notation; exact fixed-precision printing without the C locale.
#include "platform/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::numbers {

namespace {

// Rewrites to_chars' shortest scientific form ("-1.25e-07") in fixed notation.
std::string scientific_to_fixed(std::string_view sci) {
    std::string out;
    if (!sci.empty() && sci[0] == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    const std::string_view mantissa = sci.substr(0, e);
    const int exponent = e == std::string_view::npos ? 0 : std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    // The value is 0.digits * 10^(exponent + 1).
    const int point = exponent + 1;
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
    return out;
}

template <class F>
std::string format_shortest(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return scientific_to_fixed(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

std::string format_f64(double value) { return format_shortest(value); }
std::string format_f32(float value) { return format_shortest(value); }

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    decimals = std::max(decimals, 0);
    // A double has at most 1074 significant fraction digits; beyond that the
    // exact expansion only adds zeros.
    const int exact = std::min(decimals, 1100);
    std::string out(static_cast<std::size_t>(exact) + 330, '\0');
    const auto result = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, exact);
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
    out.append(static_cast<std::size_t>(decimals - exact), '0');
    return out;
}

}  // namespace platform::numbers
