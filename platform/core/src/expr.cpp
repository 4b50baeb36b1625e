/*
 * Evaluates an arithmetic expression straight from its text, computing each value as it is parsed
 * and building no tree. Control descends by precedence through sum, product, unary, power and
 * primary, and primary re-enters sum for a parenthesis or a call argument. These methods share one
 * read position, one nesting counter and the first error met. After a failure they return
 * placeholder numbers, which run discards in favour of the error. Names and calls are resolved by
 * the caller's lookup, so no constants or functions are built in.
 */
#include "platform/expr.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace platform::expr {
namespace {

// Deep enough for any hand-written formula, shallow enough for the stack.
constexpr int kMaxDepth = 200;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// A recursive-descent parser that evaluates as it goes; the first failure is
// kept in `error_` and unwinds every level.
class Parser {
public:
    // Keeps a view of the text and a reference to the lookup, so both must outlive the parser;
    // evaluate meets this by running it within a single expression.
    Parser(std::string_view text, const NameLookup& lookup) : text_(text), lookup_(lookup) {}

    Result<double> run() {
        skip_blanks();
        if (pos_ == text_.size()) return Error("Empty expression");
        double value = sum();
        // The last at() in sum has already skipped trailing blanks, so anything left is a real
        // leftover: "1 2" gives "Unexpected '2' at 2".
        if (!error_ && pos_ < text_.size()) fail_here("Unexpected");
        if (error_) return *error_;
        return value;
    }

private:
    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }
    // Skips blanks even when the answer is false, but leaves the character itself for the caller
    // to step over.
    bool at(char c) {
        skip_blanks();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    void fail(std::string message) {
        // Only the first failure is kept, since later ones are consequences of it met while
        // unwinding.
        if (!error_) error_ = Error(std::move(message));
    }
    // Positions in messages are zero-based byte offsets into the text.
    void fail_here(std::string_view what) {
        if (pos_ >= text_.size()) {
            fail(fmt::format("Unexpected end of expression at {}", pos_));
        } else {
            fail(fmt::format("{} '{}' at {}", what, text_[pos_], pos_));
        }
    }

    // Looping rather than recursing makes operators group to the left: 10-4-3 is (10-4)-3, which
    // is 3.
    double sum() {
        double left = product();
        while (!error_) {
            if (at('+')) {
                ++pos_;
                left = left + product();
            } else if (at('-')) {
                ++pos_;
                left = left - product();
            } else {
                break;
            }
        }
        return left;
    }

    double product() {
        double left = unary();
        while (!error_) {
            if (at('*')) {
                ++pos_;
                left = left * unary();
            } else if (at('/')) {
                ++pos_;
                // A zero divisor is not reported as an error; the floating-point result passes
                // through.
                left = left / unary();
            } else if (at('%')) {
                ++pos_;
                // fmod takes the sign of the left operand, so -7 % 3 gives -1, not 2.
                left = std::fmod(left, unary());
            } else {
                break;
            }
        }
        return left;
    }

    // Every level of nesting, whether by sign, exponent, parenthesis or argument, passes through
    // here, so this is the one place where depth is counted. A sign binds looser than '^': -2^2 is
    // -(2^2), which is -4.
    double unary() {
        // enter has already taken back its increment when it refuses, so this return must not
        // decrement again.
        if (!enter()) return 0;
        double value;
        if (at('-')) {
            ++pos_;
            value = -unary();
        } else if (at('+')) {
            ++pos_;
            value = unary();
        } else {
            value = power();
        }
        --depth_;
        return value;
    }

    double power() {
        double base = primary();
        if (!error_ && at('^')) {
            ++pos_;
            // The exponent is a unary so that 2^-1 works and 2^3^2 groups right.
            double exponent = unary();
            // 2^3^2 reaches this line first with 3 and 2, then with 2 and 9, and gives 512.
            return std::pow(base, exponent);
        }
        return base;
    }

    double primary() {
        skip_blanks();
        if (pos_ >= text_.size()) {
            fail_here("Unexpected");
            return 0;
        }
        char c = text_[pos_];
        if (c == '(') {
            std::size_t open = pos_++;
            double value = sum();
            if (error_) return 0;
            if (!at(')')) {
                // Names the opening parenthesis rather than the place where the closing one was
                // expected.
                fail(fmt::format("Missing ')' for '(' at {}", open));
                return 0;
            }
            ++pos_;
            return value;
        }
        if (is_digit(c) || c == '.') return number();
        if (is_name_start(c)) return name();
        fail_here("Unexpected");
        return 0;
    }

    double number() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        // Digits may stand on either side of the point, so "1." and ".5" pass while a lone "."
        // does not.
        bool digits = pos_ > start;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            std::size_t fraction = pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
            digits = digits || pos_ > fraction;
        }
        if (!digits) {
            // Steps back so that the message shows the point itself and not whatever follows it.
            pos_ = start;
            fail_here("Unexpected");
            return 0;
        }
        // An exponent only when digits follow: in "2e" the "e" is not part of the number.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            // Looks ahead with a separate index, and pos_ moves only once a digit is confirmed.
            // For "2e+" the number is 2 and the "e" is left to be reported as unexpected.
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && is_digit(text_[p])) {
                while (p < text_.size() && is_digit(text_[p])) ++p;
                pos_ = p;
            }
        }
        std::string_view literal = text_.substr(start, pos_ - start);
        double value = 0;
        auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        if (ec == std::errc::result_out_of_range) {
            // from_chars refuses overflow and underflow; IEEE reading gives inf or 0.
            return std::strtod(std::string(literal).c_str(), nullptr);
        }
        if (ec != std::errc() || end != literal.data() + literal.size()) {
            fail(fmt::format("Malformed number '{}' at {}", literal, start));
            return 0;
        }
        return value;
    }

    // A bare name and a call with empty parentheses both reach the lookup with no arguments, so it
    // cannot tell them apart.
    double name() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        std::string_view id = text_.substr(start, pos_ - start);
        std::vector<double> args;
        if (at('(')) {
            ++pos_;
            if (at(')')) {
                ++pos_;
            } else {
                while (!error_) {
                    // After a comma another argument is required: "f(1,)" fails in primary with
                    // "Unexpected ')' at 4".
                    args.push_back(sum());
                    if (error_) return 0;
                    if (at(',')) {
                        ++pos_;
                    } else if (at(')')) {
                        ++pos_;
                        break;
                    } else {
                        fail_here("Expected ',' or ')' but found");
                        return 0;
                    }
                }
            }
        }
        if (error_) return 0;
        std::optional<double> value;
        // With an empty lookup the value stays unset, so any name is reported as unknown.
        if (lookup_) value = lookup_(id, std::span<const double>(args));
        if (!value) {
            fail(fmt::format("Unknown name or wrong arguments: '{}' at {}", id, start));
            return 0;
        }
        return *value;
    }

    bool enter() {
        // Parentheses cost one level each and the operand inside one more, so 199 nested pairs
        // around a number still fit and 200 do not.
        if (++depth_ > kMaxDepth) {
            --depth_;
            fail(fmt::format("Expression nested too deeply at {}", pos_));
            return false;
        }
        return true;
    }

    std::string_view text_;
    const NameLookup& lookup_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::optional<Error> error_;
};

}  // namespace

Result<double> evaluate(std::string_view expression, const NameLookup& lookup) {
    return Parser(expression, lookup).run();
}

}  // namespace platform::expr
