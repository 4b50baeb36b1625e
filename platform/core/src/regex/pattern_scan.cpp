/*
 * Copies a regular expression from left to right into a new text, replacing some escapes and class
 * names and refusing some constructs on the way. The run loop calls step(), which looks at the
 * next byte and hands over to the code for escapes, bracketed classes or groups; these move the
 * shared position and append to the shared result. A non-empty string from them is a refusal and
 * ends the scan, while malformed syntax is copied on for PCRE2 to report. Each output byte gets
 * the offset it came from.
 */
#include "regex/pattern_scan.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace platform::regex::detail {

namespace {

// `ranges` goes as it is between the brackets of an existing class, so it has none of its own.
// `members` must be ascending and without overlap, because complement() walks the gaps between
// them.
struct PosixClass {
    std::string_view name;
    std::string_view ranges;  // the ASCII members as class items
    // Member ranges, inclusive, for building the complement.
    std::array<std::pair<unsigned, unsigned>, 4> members;
    // Unused slots of `members` are zero and would read as the range 0 to 0, so the count bounds
    // the loop.
    std::size_t member_count;
};

// The ASCII meaning of every POSIX class name.
constexpr std::array<PosixClass, 14> kPosixClasses{{
    {"alnum", "0-9A-Za-z", {{{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}}, 3},
    {"alpha", "A-Za-z", {{{'A', 'Z'}, {'a', 'z'}}}, 2},
    {"ascii", "\\x{0}-\\x{7F}", {{{0x00, 0x7F}}}, 1},
    {"blank", "\\t ", {{{'\t', '\t'}, {' ', ' '}}}, 2},
    {"cntrl", "\\x{0}-\\x{1F}\\x{7F}", {{{0x00, 0x1F}, {0x7F, 0x7F}}}, 2},
    {"digit", "0-9", {{{'0', '9'}}}, 1},
    {"graph", "!-~", {{{'!', '~'}}}, 1},
    {"lower", "a-z", {{{'a', 'z'}}}, 1},
    {"print", " -~", {{{' ', '~'}}}, 1},
    {"punct", "!-/:-@\\[-`{-~", {{{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}}, 4},
    {"space", "\\t\\n\\x{B}\\f\\r ", {{{'\t', '\r'}, {' ', ' '}}}, 2},
    {"upper", "A-Z", {{{'A', 'Z'}}}, 1},
    {"word", "0-9A-Za-z_", {{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}}, 4},
    {"xdigit", "0-9A-Fa-f", {{{'0', '9'}, {'A', 'F'}, {'a', 'f'}}}, 3},
}};

// Writes the gaps between the members, then the rest up to 10FFFF. For "digit" (30 to 39 hex) this
// gives \x{0}-\x{2F}\x{3A}-\x{10FFFF}. "cntrl" starts at 0, so no gap comes first and the result
// begins with \x{20}-\x{7E}.
std::string complement(const PosixClass& cls) {
    std::string out;
    unsigned next = 0;
    for (std::size_t i = 0; i < cls.member_count; ++i) {
        const auto [lo, hi] = cls.members[i];
        if (lo > next) out += fmt::format("\\x{{{:X}}}-\\x{{{:X}}}", next, lo - 1);
        next = hi + 1;
    }
    out += fmt::format("\\x{{{:X}}}-\\x{{10FFFF}}", next);
    return out;
}

class Scanner {
public:
    Scanner(std::string_view pattern, bool limited) : p_(pattern), limited_(limited) {}

    Result<PreparedPattern> run() {
        // Each step takes at least one byte, so the loop ends.
        while (i_ < p_.size()) {
            if (auto refused = step(); !refused.empty()) return Error(refused);
        }
        // Makes `origin` one longer than `text`, so it is never empty and an error at the very end
        // has an offset too.
        out_.origin.push_back(p_.size());
        return std::move(out_);
    }

private:
    // Copies n bytes of the pattern unchanged.
    void copy(std::size_t n) {
        // Callers may ask for more than is left, as escape() does for a lone backslash at the end.
        n = std::min(n, p_.size() - i_);
        out_.text.append(p_.substr(i_, n));
        for (std::size_t k = 0; k < n; ++k) out_.origin.push_back(i_ + k);
        i_ += n;
    }
    // Does not move i_; the caller skips the replaced bytes. All bytes of the replacement get the
    // same origin, so an error inside the expansion of a \w at offset 3 is reported at 3.
    void emit(std::string_view replacement, std::size_t from) {
        out_.text.append(replacement);
        out_.origin.insert(out_.origin.end(), replacement.size(), from);
    }
    bool at(std::string_view s) const { return p_.substr(i_, s.size()) == s; }
    // Gives NUL past the end, so callers can look ahead without a bounds check.
    char peek(std::size_t k = 0) const { return i_ + k < p_.size() ? p_[i_ + k] : '\0'; }

    std::string refuse(std::string_view what, std::size_t where) const {
        return fmt::format("{} is not supported in this pattern (at offset {})", what, where);
    }

    // Copies through the closing delimiter (included).
    void copy_through(char close) {
        const std::size_t end = p_.find(close, i_);
        copy(end == std::string_view::npos ? p_.size() - i_ : end - i_ + 1);
    }

    // \Q...\E: everything up to \E (or the end) is literal.
    void copy_quoted() {
        // For \Qa\E at offset 0, `end` is 3 and 5 bytes are copied. Brackets and parentheses in
        // between are never seen by step().
        const std::size_t end = p_.find("\\E", i_ + 2);
        copy(end == std::string_view::npos ? p_.size() - i_ : end - i_ + 2);
    }

    // An escape at i_ ('\\' then at least one more byte, or a lone '\\').
    std::string escape(bool in_class) {
        const std::size_t start = i_;
        const char c = peek(1);
        if (c == 'Q') {
            copy_quoted();
            return {};
        }
        // Inside brackets a backslash and digit is a character code, so these apply only outside.
        // Just the first digit is looked at: \12 is refused, \012 passes.
        if (!in_class && limited_) {
            if (c >= '1' && c <= '9') return refuse("a back-reference", start);
            if (c == 'g' || c == 'k') return refuse("a back-reference or subroutine call", start);
            if (c == 'K') return refuse("\\K (a look-behind)", start);
        }
        if (const std::string_view unicode = unicode_class(c, in_class); !unicode.empty()) {
            emit(unicode, start);
            i_ += 2;
            return {};
        }
        // Taking the escaped byte along keeps \( or \[ from being read as the start of a group or
        // class.
        copy(2);
        if (c == 'c') {
            copy(1);  // \cX: X is the control letter, even '[' or '('
        } else if ((c == 'x' || c == 'o' || c == 'p' || c == 'P' || c == 'N' || c == 'g' || c == 'k') &&
                   peek() == '{') {
            copy_through('}');
        } else if ((c == 'g' || c == 'k') && peek() == '<') {
            copy_through('>');
        } else if ((c == 'g' || c == 'k') && peek() == '\'') {
            // Both delimiters are the same character, so the opening one is passed first;
            // otherwise copy_through would stop at it.
            copy(1);
            copy_through('\'');
        }
        return {};
    }

    // PCRE2's own \w (letters, numbers, underscore) leaves out combining marks,
    // so words in many scripts would break apart; \w, \s and \b are spelt out
    // with the Unicode properties that define them. A \W inside a bracketed
    // class cannot be spelt out and keeps PCRE2's meaning.
    static std::string_view unicode_class(char c, bool in_class) {
        // The members are built in the order they are declared, and later ones use earlier ones,
        // so the order matters.
        struct Spellings {
            std::string word_items = "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}";
            std::string word = "[" + word_items + "]";
            std::string not_word = "[^" + word_items + "]";
            std::string boundary = "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))";
            std::string not_boundary = "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
        };
        // Static, so the returned views stay valid after the call.
        static const Spellings spelt;
        switch (c) {
            case 'w': return in_class ? spelt.word_items : spelt.word;
            case 'W': return in_class ? std::string_view{} : spelt.not_word;
            case 's': return "\\p{White_Space}";
            case 'S': return "\\P{White_Space}";
            // Inside brackets \b is a backspace. The look-arounds in this spelling go straight to
            // the output and are not scanned, so limited patterns may use \b although they may not
            // write look-arounds.
            case 'b': return in_class ? std::string_view{} : spelt.boundary;
            case 'B': return in_class ? std::string_view{} : spelt.not_boundary;
            default: return {};
        }
    }

    // In "[]a]" the first ']' is copied as a member and the second closes the class. Parentheses
    // and '#' in here are plain members, so neither the group stack nor comments are touched.
    std::string character_class() {
        copy(1);  // '['
        if (peek() == '^') copy(1);
        if (peek() == ']') copy(1);  // a ']' first is a member
        while (i_ < p_.size()) {
            const char c = peek();
            if (c == ']') {
                copy(1);
                return {};
            }
            if (c == '\\') {
                if (auto refused = escape(true); !refused.empty()) return refused;
                continue;
            }
            if (c == '[' && peek(1) == ':') {
                if (posix_class()) continue;
            }
            copy(1);
        }
        return {};  // unterminated: PCRE2 reports it
    }

    // [:name:] or [:^name:] at i_, inside a class; false when it is not one.
    bool posix_class() {
        const std::size_t start = i_;
        std::size_t k = i_ + 2;
        const bool negated = k < p_.size() && p_[k] == '^';
        if (negated) ++k;
        const std::size_t close = p_.find(":]", k);
        if (close == std::string_view::npos) return false;
        const std::string_view name = p_.substr(k, close - k);
        for (const PosixClass& cls : kPosixClasses) {
            if (cls.name != name) continue;
            // In "[[:^digit:]x]" only the inner part is replaced; the outer brackets and the x
            // stay. The temporary complement lives until emit has copied it.
            emit(negated ? std::string_view(complement(cls)) : cls.ranges, start);
            i_ = close + 2;
            return true;
        }
        return false;  // unknown names (and [:<:], [:>:]) go to PCRE2 as written
    }

    // What follows "(?" at i_: a group kind, a comment or inline flags.
    std::string group_open() {
        const std::size_t start = i_;
        const char c = peek(2);
        // Nothing is pushed, as the closing parenthesis is consumed here and never reaches step().
        if (c == '#') {  // comment
            copy_through(')');
            return {};
        }
        if (limited_) {
            if (c == '=' || c == '!') return refuse("a look-ahead", start);
            // "(?<" also opens a named group, so the next byte decides.
            if (c == '<' && (peek(3) == '=' || peek(3) == '!')) return refuse("a look-behind", start);
            if (c == 'P' && peek(3) == '=') return refuse("a back-reference", start);
            if (c == 'P' && peek(3) == '>') return refuse("a subroutine call", start);
            // "(?-" may start flags as well: (?-1) is refused, (?-x) goes on below.
            if (c == 'R' || c == '&' || c == '+' || (c >= '0' && c <= '9') ||
                (c == '-' && peek(3) >= '0' && peek(3) <= '9'))
                return refuse("a recursion or subroutine call", start);
            if (c == '(') return refuse("a conditional group", start);
            if (c == 'C') return refuse("a callout", start);
        }
        // Inline flags "(?x)", "(?-x:", "(?^i)": follow the extended flag,
        // which decides whether '#' starts a comment.
        std::size_t k = i_ + 2;
        bool extended = extended_;
        bool on = true;
        bool is_flags = true;
        // "(?:" stops at once and counts as an empty flag list. "(?<n>" fails at '<' and is
        // handled as another kind of group below.
        for (; k < p_.size() && p_[k] != ')' && p_[k] != ':'; ++k) {
            const char f = p_[k];
            if (f == '-') {
                on = false;
            } else if (f == '^') {
                extended = false;
            } else if (f == 'x') {
                extended = on;
            } else if (!(f >= 'a' && f <= 'z') && !(f >= 'A' && f <= 'Z')) {
                is_flags = false;
                break;
            }
        }
        if (is_flags && k < p_.size()) {
            if (p_[k] == ')') {
                // In "(a(?x)b)#c" the flag is on from the inner group to the next ')', which
                // restores the value saved at the first '('. The '#' is then literal.
                extended_ = extended;  // applies to the rest of the enclosing group
            } else {
                stack_.push_back(extended_);
                extended_ = extended;
            }
            copy(k - i_ + 1);
            return {};
        }
        stack_.push_back(extended_);
        copy(2);
        return {};
    }

    std::string step() {
        const char c = peek();
        if (c == '\\') return escape(false);
        if (c == '[') return character_class();
        if (c == '(') {
            if (peek(1) == '?') return group_open();
            if (peek(1) == '*' && limited_) return refuse("a control verb", i_);
            stack_.push_back(extended_);
            copy(1);
            return {};
        }
        if (c == ')') {
            // A ')' without a group is copied, and PCRE2 reports it.
            if (!stack_.empty()) {
                extended_ = stack_.back();
                stack_.pop_back();
            }
            copy(1);
            return {};
        }
        // The comment is copied in one go, so a bracket or ')' in it cannot upset the scan. It
        // ends at a line feed, the newline Regex::compile sets.
        if (c == '#' && extended_) {
            const std::size_t end = p_.find('\n', i_);
            copy(end == std::string_view::npos ? p_.size() - i_ : end - i_ + 1);
            return {};
        }
        copy(1);
        return {};
    }

    std::string_view p_;
    bool limited_;
    std::size_t i_ = 0;
    bool extended_ = false;
    // One entry per open group: the value of extended_ to restore at its ')'.
    std::vector<bool> stack_;
    PreparedPattern out_;
};

}  // namespace

// A Scanner serves for one pattern, since run() moves its result out.
Result<PreparedPattern> prepare_pattern(std::string_view pattern, bool limited) {
    return Scanner(pattern, limited).run();
}

}  // namespace platform::regex::detail
