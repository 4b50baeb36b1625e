/*
 * Turns text such as 1.2.3-beta.1+b7 into a SemanticVersion and back, and orders two of them.
 * Parsing cuts the text from the right: the build part goes first, then the pre-release, and what
 * is left must be three dotted numbers. Identifiers stay text, and compare_precedence relies on
 * the parser having refused leading zeros in the numeric ones.
 */
#include "org_update/version.hpp"

#include <charconv>

#include <fmt/format.h>

namespace update {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool identifier_chars(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// "0" passes and "01" does not. from_chars reports a value beyond 64 bits, so 99999999999999999999
// is a failure and not a wrapped number.
bool read_number(std::string_view s, std::uint64_t& out) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::vector<std::string_view> split_dots(std::string_view s) {
    // Empty pieces are kept: "a..b" gives three and "" gives one, which the callers' character
    // checks then refuse. The views point into s.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ".") + p;
    return out;
}

}  // namespace

std::string SemanticVersion::text() const {
    std::string out = fmt::format("{}.{}.{}", major, minor, patch);
    if (!pre_release.empty()) out += "-" + join(pre_release);
    if (!build.empty()) out += "+" + join(build);
    return out;
}

platform::Result<SemanticVersion> parse_version(std::string_view text) {
    const auto bad = [&] { return platform::Error(fmt::format("Not a semantic version: \"{}\"", text)); };
    std::string_view rest = text;
    SemanticVersion v;
    // The build part is cut first because it may hold a '-': in 1.0.0+a-b that dash must not start
    // a pre-release.
    if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        for (std::string_view id : split_dots(rest.substr(plus + 1))) {
            if (!identifier_chars(id)) return bad();
            v.build.emplace_back(id);
        }
        rest = rest.substr(0, plus);
    }
    // The first dash ends the numbers. Later ones belong to the identifiers, so 1.0.0-a-b has the
    // one identifier a-b.
    if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        for (std::string_view id : split_dots(rest.substr(dash + 1))) {
            // A numeric identifier has no leading zero.
            if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return bad();
            v.pre_release.emplace_back(id);
        }
        rest = rest.substr(0, dash);
    }
    std::vector<std::string_view> numbers = split_dots(rest);
    if (numbers.size() != 3 || !read_number(numbers[0], v.major) || !read_number(numbers[1], v.minor) ||
        !read_number(numbers[2], v.patch))
        return bad();
    return v;
}

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() <=> b.pre_release.empty();  // without one is higher
    const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = a.pre_release[i];
        const std::string& y = b.pre_release[i];
        const bool xn = all_digits(x), yn = all_digits(y);
        // Digits are compared as text, so their length has no overflow limit: "2" is below "11" by
        // size, "11" below "12" by characters.
        if (xn && yn) {
            // No leading zeros: the longer number is the larger.
            if (auto c = x.size() <=> y.size(); c != 0) return c;
            if (auto c = x <=> y; c != 0) return c;
        } else if (xn != yn) {
            // A numeric identifier ranks below any other: alpha.1 comes before alpha.beta.
            return xn ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // The shared identifiers are all equal, so the longer list is higher: alpha comes before
    // alpha.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace update
