/*
 * Turns a JSON value into indented text and holds the number, string and UTF-8 helpers that this
 * needs. write_pretty starts a PrettyWriter, which walks the value recursively and appends to one
 * output string. The first failure stores a message and makes the enclosing levels return false,
 * so the caller gets an Error and never the partial text. float_value belongs to the step before:
 * it prepares a float so that format_float later prints it with few digits.
 */
#include "json/tape.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::json {

namespace detail {

// Shortest round-trip digits laid out the way the common JSON serializers do:
// plain decimals with ".0" for whole values while the exponent is moderate
// (1.0, 0.1, 1000000000000000.0, 0.00001), exponent notation beyond (1e16,
// 1.5e-7), never a "+" in the exponent.
std::string format_float(double value) {
    // Neither NaN nor an infinity has digits to lay out. PrettyWriter comes here with them only to
    // name the number in its error.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    std::string out;
    if (!text.empty() && text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    // Splits the scientific form into bare digits and exponent: 1234.5 arrives as "1.2345e+03" and
    // gives digits "12345", exponent 3, kk 4 and k -1. Zero arrives as "0e+00", so kk is 1, k is 0
    // and the result is "0.0".
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // atoi accepts the explicit sign and the leading zero that to_chars writes, so "+03" is 3 and
    // "-07" is -7.
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int n = static_cast<int>(digits.size());
    const int kk = exponent + 1;  // value = 0.digits * 10^kk
    const int k = kk - n;         // value = digits * 10^k
    // A whole number: k zeros fill up to the point. 1e15 has kk 16 and k 15 and stays plain; 1e16
    // has kk 17 and falls through to the exponent form.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: with kk 4, "12345" becomes "1234.5".
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Below one: 0.00001 has kk -4, so four zeros go between the point and the 1. One decade
        // smaller, kk is -5 and the exponent form takes over.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

// Appends the text quoted and escaped. Bytes from 0x80 up are copied as they are, so the output is
// valid UTF-8 only if the text was; PrettyWriter checks that first.
void append_escaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // The bytes must be unsigned: as a negative char, a UTF-8 byte would pass the c < 0x20 test
    // and index hex out of bounds.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Only the second byte's range depends on the lead byte. The narrowed ranges refuse
        // overlong forms (after E0 and F0) and code points above U+10FFFF (after F4); C0 and C1
        // could only begin overlong forms, so they are no lead bytes at all.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }  // no surrogates
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }
        else return false;
        // Refuses a sequence cut off by the end of the text, which also keeps the loop below
        // inside it.
        if (i + length > n) return false;
        for (std::size_t j = 1; j < length; ++j) {
            const unsigned char b = static_cast<unsigned char>(text[i + j]);
            if (j == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace detail

namespace {

// As deep as the reader accepts, so that whatever is written reads back.
constexpr int max_depth = 127;

// Holds the state of one run. After write returns false, out keeps whatever was appended up to
// that point and must not be used; error then says why.
class PrettyWriter {
public:
    explicit PrettyWriter(const WriteOptions& options) : options_(options) {}

    // Appends v at the current position; the caller has already indented. depth counts the
    // enclosing containers: in {"a": [1]} the array is written at depth 1, its item is indented by
    // four spaces and its closing bracket by two.
    bool write(const Value& v, int depth) {
        switch (v.type()) {
            case Value::value_t::null: out += "null"; return true;
            case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return true;
            case Value::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return true;
            case Value::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return true;
            case Value::value_t::number_float: {
                const double f = v.get<double>();
                if (!std::isfinite(f)) {
                    if (options_.non_finite == NonFinite::null) {
                        out += "null";
                        return true;
                    }
                    return fail(fmt::format("cannot write the non-finite number {}", detail::format_float(f)));
                }
                out += detail::format_float(f);
                return true;
            }
            case Value::value_t::string: return string(v.get_ref<const std::string&>());
            case Value::value_t::array: {
                // Checked before the empty case, so an empty container counts as a level too.
                // Containers at depths 0 to 126 pass, which allows 127 nested ones; a scalar may
                // still sit at depth 127.
                if (depth >= max_depth) return fail("recursion limit exceeded");
                if (v.empty()) {
                    out += "[]";
                    return true;
                }
                out += "[\n";
                bool first = true;
                for (const Value& item : v) {
                    if (!first) out += ",\n";
                    first = false;
                    indent(depth + 1);
                    if (!write(item, depth + 1)) return false;
                }
                out += '\n';
                indent(depth);
                out += ']';
                return true;
            }
            case Value::value_t::object: {
                if (depth >= max_depth) return fail("recursion limit exceeded");
                if (v.empty()) {
                    out += "{}";
                    return true;
                }
                out += "{\n";
                bool first = true;
                for (const auto& [key, item] : v.items()) {
                    if (!first) out += ",\n";
                    first = false;
                    indent(depth + 1);
                    // Keys go through the same UTF-8 check as string values, so a bad key fails
                    // the whole write.
                    if (!string(key)) return false;
                    out += ": ";
                    if (!write(item, depth + 1)) return false;
                }
                out += '\n';
                indent(depth);
                out += '}';
                return true;
            }
            default: return fail("cannot write a value with no JSON form");
        }
    }

    std::string out;
    std::string error;

private:
    bool string(const std::string& s) {
        if (!detail::valid_utf8(s)) return fail("cannot write a string that is not valid UTF-8");
        detail::append_escaped(out, s);
        return true;
    }
    void indent(int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Only a reference, so the options must outlive the writer.
    const WriteOptions& options_;
};

}  // namespace

// Exceptions thrown while writing, such as a failed allocation, also come back as an Error.
Result<std::string> write_pretty(const Value& value, const WriteOptions& options) {
    try {
        PrettyWriter writer(options);
        if (!writer.write(value, 0)) return Error(writer.error);
        if (options.final_newline) writer.out += '\n';
        // The move is needed because out is a member of writer and not a local variable, so a
        // plain return would copy the text.
        return std::move(writer.out);
    } catch (const std::exception& e) {
        return Error(std::string("cannot write: ") + e.what());
    }
}

// Goes through the float's shortest decimal text. Widening 0.1f directly gives
// 0.10000000149011612, whereas its text "0.1" read as a double prints as 0.1 again.
Value float_value(float value) {
    if (!std::isfinite(value)) return Value(static_cast<double>(value));
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The plain widening stays as the result if to_chars fails.
    double d = static_cast<double>(value);
    if (ec == std::errc()) std::from_chars(buffer, end, d);
    return Value(d);
}

}  // namespace platform::json
