// Column summaries: sums, extremes, means, checkbox counts, durations, ranges.
#include "org_core/properties.hpp"
#include "platform/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace properties {

namespace {

using platform::numbers::parse_f64;

// Entries that do not parse are dropped, so they count neither in a sum nor in the divisor of a
// mean.
std::vector<double> numbers_of(const std::vector<std::string>& values) {
    std::vector<double> out;
    for (const std::string& v : values) {
        if (auto d = parse_f64(v)) out.push_back(*d);
    }
    return out;
}

std::string print_number(double value) {
    // Negative zero also equals 0, so this keeps a minus sign off the result.
    if (value == 0) return "0";
    // Infinity equals its own truncation and would pass for a whole number without the isfinite
    // test.
    if (std::isfinite(value) && std::trunc(value) == value) return platform::numbers::format_fixed(value, 0);
    return platform::numbers::format_f64(value);
}

// A whole value as an integer, anything else with one decimal.
std::string print_one_decimal(double value) {
    if (value == 0) return "0";
    if (std::isfinite(value) && std::trunc(value) == value) return platform::numbers::format_fixed(value, 0);
    return platform::numbers::format_fixed(value, 1);
}

double sum_of(const std::vector<double>& ns) {
    double s = 0;
    for (double n : ns) s += n;
    return s;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // Signed overflow is undefined in C++, hence the builtin. A sum can overflow only when both
    // operands have the same sign, so the sign of b alone tells which limit to return.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                       : std::numeric_limits<std::int64_t>::min();
    return r;
}

// Hours are not wrapped into days, and minutes are padded to two digits: 125 splits into 2 and 5
// and prints as "2:05", while 1500 prints as "25:00".
std::string print_duration(std::int64_t minutes) {
    const std::int64_t rest = minutes % 60;
    std::string out = std::to_string(minutes / 60);
    out += ':';
    const std::int64_t m = rest < 0 ? -rest : rest;
    if (m < 10) out += '0';
    out += std::to_string(m);
    return out;
}

// The N of a "%.Nf" format; absent for any other format.
std::optional<int> fixed_decimals(std::string_view format) {
    // Four characters is the shortest form that leaves room for a digit: in "%.2f" the part
    // between "%." and "f" is "2".
    if (format.size() < 4 || format.substr(0, 2) != "%." || format.back() != 'f') return std::nullopt;
    const auto n = platform::numbers::parse_u32(format.substr(2, format.size() - 3));
    // Far beyond any real format; keeps a stray setting from building huge texts.
    if (!n || *n > 65535 || format[2] == '+') return std::nullopt;
    return static_cast<int>(*n);
}

std::string currency(double sum) {
    // Rounds to hundredths before choosing a form, so 3.14159 becomes 314 / 100 and prints as
    // "3.14". A sum that is whole after rounding goes to print_number and shows no decimals.
    const double s = std::round(sum * 100) / 100;
    if (!std::isfinite(s) || std::trunc(s) == s) return print_number(s);
    // Two decimals are printed, then trailing zeros are taken off: 2.5 becomes "2.50" and ends as
    // "2.5".
    std::string out = platform::numbers::format_fixed(s, 2);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

std::string time_summary(const std::vector<std::string>& values, SummaryType::Kind kind) {
    std::vector<std::int64_t> minutes;
    for (const std::string& v : values) {
        // Values that are not times are left out of the count as well: "1:00", "x" and "2:00" have
        // a mean of 180 / 2 = 90 minutes, printed as "1:30".
        if (auto m = parse_time_minutes(v)) minutes.push_back(*m);
    }
    std::int64_t result = 0;
    // With no valid time the result stays 0 and prints as "0:00"; the smallest, the largest and
    // the mean all need at least one element.
    if (!minutes.empty()) {
        switch (kind) {
            case SummaryType::TimeMin: result = *std::min_element(minutes.begin(), minutes.end()); break;
            case SummaryType::TimeMax: result = *std::max_element(minutes.begin(), minutes.end()); break;
            default: {
                // Time and TimeMean share this sum. The division for the mean is on integers and
                // drops the fraction: 121 minutes over 2 values give 60.
                for (std::int64_t m : minutes) result = saturating_add(result, m);
                if (kind == SummaryType::TimeMean) result /= static_cast<std::int64_t>(minutes.size());
            }
        }
    }
    return print_duration(result);
}

// Adds the low ends and the high ends separately, so "2-4" and "3-6" give "5-10".
std::string estimate(const std::vector<std::string>& values) {
    double low = 0;
    double high = 0;
    for (const std::string& v : values) {
        const std::size_t dash = v.find('-');
        // Exactly one dash is accepted, which leaves out plain numbers and also ranges with a
        // negative end such as "-1-4".
        if (dash == std::string::npos || v.find('-', dash + 1) != std::string::npos) continue;
        const auto a = parse_f64(std::string_view(v).substr(0, dash));
        const auto b = parse_f64(std::string_view(v).substr(dash + 1));
        // Both ends are checked before either is added, so a half-readable range changes neither
        // total.
        if (!a || !b) continue;
        low += *a;
        high += *b;
    }
    return print_number(low) + "-" + print_number(high);
}

}  // namespace

// Reads "H:MM" as total minutes: "1:30" gives 1 * 60 + 30 = 90. Exactly one colon is allowed, so
// "1:30:00" is refused. Minutes are not held below 60; "1:90" gives 150.
std::optional<std::int64_t> parse_time_minutes(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    const auto hours = platform::numbers::parse_i64(text.substr(0, colon));
    const auto minutes = platform::numbers::parse_i64(text.substr(colon + 1));
    if (!hours || !minutes) return std::nullopt;
    std::int64_t total = 0;
    // A total that does not fit in 64 bits is refused rather than wrapped, and time_summary then
    // skips that value.
    if (__builtin_mul_overflow(*hours, std::int64_t{60}, &total) || __builtin_add_overflow(total, *minutes, &total)) {
        return std::nullopt;
    }
    return total;
}

std::string compute_summary(const std::vector<std::string>& values, const SummaryType& summary) {
    using K = SummaryType;
    const K::Kind kind = summary.kind;
    // Settled before the main switch because the code there counts on having values: all_of over
    // an empty list is true and would show a ticked box, and the percentage would divide by zero.
    if (values.empty()) {
        switch (kind) {
            case K::Time: case K::TimeMin: case K::TimeMax: case K::TimeMean: return "0:00";
            case K::Checkbox: case K::CheckboxFraction: case K::CheckboxPercent: return "";
            case K::Estimate: return "0-0";
            default: return "0";
        }
    }
    switch (kind) {
        case K::Sum: return print_number(sum_of(numbers_of(values)));
        case K::SumFormat: {
            const double sum = sum_of(numbers_of(values));
            // Any format other than "%.Nf" falls back to the plain number form.
            if (auto n = fixed_decimals(summary.format)) return platform::numbers::format_fixed(sum, *n);
            return print_number(sum);
        }
        case K::Currency: return currency(sum_of(numbers_of(values)));
        case K::Min: case K::Max: case K::Mean: case K::AtMin: case K::AtMax: case K::AtMean: {
            const auto ns = numbers_of(values);
            // The list can have values and still hold no number; min_element and max_element would
            // then return an end iterator that must not be dereferenced.
            if (ns.empty()) return "0";
            double r = 0;
            if (kind == K::Min || kind == K::AtMin) r = *std::min_element(ns.begin(), ns.end());
            else if (kind == K::Max || kind == K::AtMax) r = *std::max_element(ns.begin(), ns.end());
            else r = sum_of(ns) / static_cast<double>(ns.size());
            // The At kinds compute the same result as their plain counterparts and differ only in
            // printing: a mean of 5 / 3 shows as "1.7" for AtMean, while Mean uses the general
            // number form.
            return (kind == K::AtMin || kind == K::AtMax || kind == K::AtMean) ? print_one_decimal(r) : print_number(r);
        }
        case K::Checkbox: {
            // The mark may stand anywhere in the value, but must be a capital X. A single value
            // without it turns the whole summary into "[ ]".
            const bool all = std::all_of(values.begin(), values.end(),
                                         [](const std::string& v) { return v.find("[X]") != std::string::npos; });
            return all ? "[X]" : "[ ]";
        }
        case K::CheckboxFraction: case K::CheckboxPercent: {
            // Values without a checkbox still count in the total. One ticked value out of three
            // gives "[1/3]", or 33.33 rounded to "[33%]".
            const auto ticked = static_cast<std::size_t>(std::count_if(
                values.begin(), values.end(), [](const std::string& v) { return v.find("[X]") != std::string::npos; }));
            if (kind == K::CheckboxFraction) {
                return "[" + std::to_string(ticked) + "/" + std::to_string(values.size()) + "]";
            }
            const double percent =
                std::round(static_cast<double>(ticked) / static_cast<double>(values.size()) * 100.0);
            return "[" + platform::numbers::format_fixed(percent, 0) + "%]";
        }
        case K::Time: case K::TimeMin: case K::TimeMax: case K::TimeMean: return time_summary(values, kind);
        case K::Estimate: return estimate(values);
    }
    return "0";
}

}  // namespace properties
