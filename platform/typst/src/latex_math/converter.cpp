// Recursive descent over the LaTeX: one pass, output appended as it goes.
// Every Typst atom is followed by a blank so letters never merge into a
// multi-letter identifier and punctuation never forms a Typst shorthand
// ("->", "<="); Typst math ignores those blanks as TeX does.
#include "platform/typst/latex_math.hpp"
#include "platform/typst/string_literal.hpp"

#include "symbols.hpp"

#include <fmt/format.h>

#include <unordered_map>
#include <vector>

namespace platform::typst {

namespace {

// Thrown by the converter at the first problem and turned into an Error in latex_to_typst, so it
// does not reach callers. Nothing is unwound by hand, since the converter is dropped with it.
struct Failure {
    std::string message;
};

// Bounds the recursion and so the stack. A sequence and an atom each count as one level, so a pair
// of nested braces costs two: "x" alone reaches 2, "{x}" reaches 4, and 127 pairs around it reach
// the limit of 256.
constexpr int max_depth = 256;

// Selects whether "&" and "\\" separate cells and what replaces them. With None they are not
// separators, so a stray "&" becomes an error in the atom reader.
enum class Rows { None, Align, Matrix, Cases };

// Where a sequence ends (the ending token is left for the caller).
enum class End { Input, Brace, Right, Environment };

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strips blanks but no other white space, which is enough for the separators that the converter
// itself appends.
std::string trim(std::string s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

const std::unordered_map<std::string_view, std::string_view>& style_switches() {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"displaystyle", "display"}, {"textstyle", "inline"}, {"scriptstyle", "script"},
        {"scriptscriptstyle", "sscript"}, {"rm", "upright"}, {"bf", "mathbf"}, {"it", "italic"},
        {"cal", "cal"}, {"sf", "sans"}, {"tt", "mono"},
    };
    return table;
}

struct Matrix {
    std::string_view delim;  // a Typst value
};

// The "#" makes Typst read the delimiter as a code value although the mat call stands in math. The
// array and subarray entries also take a column layout, which environment() reads before the
// cells.
const std::unordered_map<std::string_view, Matrix>& matrices() {
    static const std::unordered_map<std::string_view, Matrix> table = {
        {"matrix", {"#none"}}, {"pmatrix", {"#\"(\""}}, {"bmatrix", {"#\"[\""}}, {"Bmatrix", {"#\"{\""}},
        {"vmatrix", {"#\"|\""}}, {"Vmatrix", {"#\"||\""}}, {"smallmatrix", {"#none"}}, {"array", {"#none"}},
        {"subarray", {"#none"}},
    };
    return table;
}

// These environments add no wrapper of their own: their rows come out in the same form as a
// formula's top level.
bool is_align_environment(std::string_view name) {
    static const char* const names[] = {"aligned", "alignedat", "gathered", "split", "align", "align*", "gather",
                                        "gather*", "equation", "equation*", "multline", "multline*", "flalign",
                                        "flalign*", "alignat", "alignat*", "eqnarray", "eqnarray*"};
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

// A cursor-driven parser in which rows() splits cells, sequence() joins atoms, scripted() attaches
// scripts and atom() reads one item, going back to sequence() for groups. All share pos_: a method
// leaves it just after what it consumed, and a terminator stays unread for the caller that expects
// it. Pieces usually end in a blank, so callers trim them before putting them in an argument list.
// An instance converts one string and is not reused.
class Converter {
public:
    explicit Converter(std::string_view src) : src_(src) {}

    std::string convert() {
        std::string out = rows(Rows::Align, End::Input);
        // Input left over here starts with a terminator that nothing opened, such as "}" or
        // "\right".
        if (pos_ < src_.size()) fail_at_terminator();
        return trim(out);
    }

private:
    [[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

    // A comment stops at its line feed, which the next round skips as white space. An escaped "\%"
    // is not mistaken for a comment, because the cursor then stands on the backslash.
    void skip_space() {
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '%') {  // a comment runs to the line's end
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Moves the cursor past blanks and comments although it reads like a plain test. After it
    // returns false, src_[pos_] is valid and not blank, and many callers index on that basis.
    bool at_end() {
        skip_space();
        return pos_ >= src_.size();
    }
    // The zero character at the end matches none of the characters that callers compare with, so
    // they need no separate end test.
    char peek() { return at_end() ? '\0' : src_[pos_]; }

    // The command name at pos_ (which holds "\"), without consuming it.
    std::string_view peek_command() {
        // Gives "alpha" for "\alpha x", one character for "\," or "\\", and an empty view when the
        // cursor is not on a command or the backslash is the last character.
        if (peek() != '\\' || pos_ + 1 >= src_.size()) return {};
        std::size_t e = pos_ + 1;
        if (!is_letter(src_[e])) return src_.substr(e, 1);
        while (e < src_.size() && is_letter(src_[e])) ++e;
        return src_.substr(pos_ + 1, e - pos_ - 1);
    }
    // The cursor must stand on a backslash, since one character is skipped even when the name is
    // empty.
    std::string_view take_command() {
        std::string_view name = peek_command();
        pos_ += 1 + name.size();
        if (name == "\\" || name.empty()) return name;
        return name;
    }

    void enter() {
        if (++depth_ > max_depth) fail("Formula nested too deeply");
    }
    void leave() { --depth_; }

    // "}", "\end" and "\right" stop a sequence whatever it was waiting for. The caller then
    // compares what it finds with what it expects, which is how mismatched pairs are noticed.
    bool at_terminator(End end, Rows rows_kind) {
        if (at_end()) return true;
        const char c = src_[pos_];
        if (c == '}') return true;
        if (c == '&' && rows_kind != Rows::None) return true;
        if (c == '\\') {
            const std::string_view name = peek_command();
            if (name == "\\" && rows_kind != Rows::None) return true;
            if (name == "cr" && rows_kind != Rows::None) return true;
            if (name == "end" || name == "right") return true;
            // Only the direct body of a \left pair stops here; a braced group inside that body
            // does not.
            if (name == "middle" && end == End::Right) return true;
        }
        return false;
    }

    // Call it only with the cursor on an unread terminator. "\end" is what remains once the other
    // cases are ruled out.
    [[noreturn]] void fail_at_terminator() {
        const char c = src_[pos_];
        if (c == '}') fail("Unbalanced braces: unexpected }");
        if (c == '&') fail("Misplaced &");
        const std::string_view name = peek_command();
        if (name == "\\") fail("Misplaced \\\\");
        if (name == "right") fail("\\right without \\left");
        if (name == "middle") fail("\\middle without \\left");
        fail("\\end without \\begin");
    }

    // Cells and rows up to the end; `kind` says how they are joined.
    std::string rows(Rows kind, End end) {
        std::vector<std::vector<std::string>> table(1);
        while (true) {
            table.back().push_back(trim(sequence(end, kind)));
            if (at_end()) break;
            const char c = src_[pos_];
            if (c == '&') {
                ++pos_;
                continue;
            }
            const std::string_view name = peek_command();
            if (name == "\\" || name == "cr") {
                take_command();
                skip_optional_bracket();  // \\[2pt]
                table.emplace_back();
                continue;
            }
            break;
        }
        // A trailing "\\" leaves an empty last row.
        if (table.size() > 1 && table.back().size() == 1 && table.back().front().empty()) table.pop_back();
        std::string out;
        for (std::size_t r = 0; r < table.size(); ++r) {
            if (r > 0) out += kind == Rows::Matrix ? "; " : kind == Rows::Cases ? ", " : " \\ ";
            for (std::size_t c = 0; c < table[r].size(); ++c) {
                // LaTeX sets a quad between the value and the condition of a case.
                if (c > 0) out += kind == Rows::Matrix ? ", " : kind == Rows::Cases ? " & quad " : " & ";
                const std::string& cell = table[r][c];
                // An empty matrix cell is written as an empty string to hold its column: "a & & b"
                // becomes a, "", b.
                out += cell.empty() && kind == Rows::Matrix ? "\"\"" : cell;
            }
        }
        return out;
    }

    void skip_optional_bracket() {
        if (peek() != '[') return;
        const std::size_t close = src_.find(']', pos_);
        if (close == std::string_view::npos) fail("Unclosed [ after \\\\");
        pos_ = close + 1;
    }

    // Atoms with their scripts up to a terminator.
    std::string sequence(End end, Rows rows_kind) {
        // Each sequence counts as one level until its terminator is reached, so nested groups and
        // chained style switches both use up the limit.
        enter();
        std::string out;
        while (!at_terminator(end, rows_kind)) {
            if (src_[pos_] == '\\') {
                const std::string_view name = peek_command();
                auto sw = style_switches().find(name);
                // The recursive call uses the same end and row kind, so it stops where this
                // sequence would and the loop then finishes. "a \bf b c" gives "a mathbf(b c)".
                if (sw != style_switches().end()) {
                    take_command();
                    // A switch covers the rest of its group (or cell).
                    out += fmt::format("{}({}) ", sw->second, trim(sequence(end, rows_kind)));
                    continue;
                }
                // Works like a switch, but the colour name is read unconverted first: "\color{red}
                // x" gives colortext(#"red", x).
                if (name == "color") {
                    take_command();
                    const std::string color = raw_group("\\color");
                    out += fmt::format("colortext(#{}, {}) ", string_literal(color), trim(sequence(end, rows_kind)));
                    continue;
                }
                // Reached when no atom precedes the command; after an atom, scripted() has already
                // consumed it.
                if (name == "limits" || name == "nolimits") fail(fmt::format("Misplaced \\{}", name));
            }
            out += scripted();
        }
        leave();
        return out;
    }

    // One atom and the scripts attached to it.
    std::string scripted() {
        // The flag says whether "_" and "^" may be written straight after the base. "x_i^2" gives
        // "x_(i)^(2)", while "{a+b}^2" gives "attach(a + b, t: 2)".
        auto [base, simple] = atom();
        std::optional<std::string> sub, sup;
        std::string primes;
        bool limits = false, nolimits = false;
        // Takes scripts, primes and limit commands in whatever order they come; peek() skips the
        // blanks between them.
        while (true) {
            const char c = peek();
            if (c == '\\') {
                const std::string_view name = peek_command();
                if (name == "limits" || name == "nolimits") {
                    take_command();
                    (name == "limits" ? limits : nolimits) = true;
                    continue;
                }
                break;
            }
            if (c == '\'') {
                ++pos_;
                // Primes are gathered apart so that they go directly behind the base: both "f'^2"
                // and "f^2'" give "f'^(2)".
                primes += '\'';
                continue;
            }
            if (c != '^' && c != '_') break;
            ++pos_;
            std::optional<std::string>& slot = c == '^' ? sup : sub;
            // The slots are optionals because an empty script such as "x^{}" must still count as
            // present, both for this test and for the output.
            if (slot) fail(c == '^' ? "Double superscript" : "Double subscript");
            slot = trim(argument());
        }
        if (!sub && !sup) {
            if (limits) base = "limits(" + trim(base) + ") ";
            if (nolimits) base = "scripts(" + trim(base) + ") ";
            return trim(base) + primes + " ";
        }
        std::string b = trim(base);
        // Scripts need something to attach to, so "^2" without a base becomes "attach(zws, t: 2)".
        if (b.empty()) b = "zws";
        if (limits) b = "limits(" + b + ")";
        else if (nolimits) b = "scripts(" + b + ")";
        else if (!simple) {
            // A group: Typst would show parentheses written around it, so attach by name.
            std::string call = "attach(" + b + primes;
            if (sub) call += ", b: " + (sub->empty() ? std::string("zws") : *sub);
            if (sup) call += ", t: " + (sup->empty() ? std::string("zws") : *sup);
            return call + ") ";
        }
        b += primes;
        // Typst does not show parentheses that merely group a script, so they can be written
        // around each one; without them just the first item would be raised or lowered.
        if (sub) b += "_(" + *sub + ")";
        if (sup) b += "^(" + *sup + ")";
        return b + " ";
    }

    // A macro argument: a braced group or a single token.
    std::string argument() {
        if (at_end()) fail("Missing argument");
        if (src_[pos_] == '{') return group();
        if (is_digit(src_[pos_])) return std::string(1, src_[pos_++]);  // "\frac12": one digit each
        // An unbraced argument is one atom without its scripts, so "\sqrt x^2" squares the root
        // and gives "sqrt(x)^(2)".
        return atom().first;
    }

    std::string group() {
        // The cursor must stand on the opening brace. Cells are off inside, so a "&" in braces is
        // refused even within a matrix.
        ++pos_;  // "{"
        std::string body = sequence(End::Brace, Rows::None);
        // The sequence may have stopped at another terminator, as in "{a \right)", and that one is
        // then named in the error.
        if (at_end() || src_[pos_] != '}') {
            if (at_end()) fail("Unbalanced braces: missing }");
            fail_at_terminator();
        }
        ++pos_;
        return body;
    }

    // The characters of a braced group, unconverted ("\color{red}").
    std::string raw_group(std::string_view command) {
        if (peek() != '{') fail(fmt::format("{} needs a braced argument", command));
        const std::size_t start = ++pos_;
        int depth = 1;
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            // An escaped pair is stepped over whole, so "\}" neither closes the group nor changes
            // the depth.
            if (c == '\\' && pos_ + 1 < src_.size()) {
                pos_ += 2;
                continue;
            }
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) break;
            ++pos_;
        }
        if (pos_ >= src_.size()) fail("Unbalanced braces: missing }");
        std::string text(src_.substr(start, pos_ - start));
        ++pos_;
        return text;
    }

    // Text mode (\text and friends) as a Typst string: only the escaped
    // characters are understood there; anything else is refused.
    std::string text_argument(std::string_view command) {
        const std::string raw = raw_group(command);
        std::string text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\\') {
                if (i + 1 < raw.size() && std::string_view("{}$%&_# \\").find(raw[i + 1]) != std::string_view::npos) {
                    // A line break inside text becomes a blank; the other escaped characters stand
                    // for themselves.
                    text += raw[i + 1] == '\\' ? ' ' : raw[i + 1];
                    ++i;
                    continue;
                }
                fail(fmt::format("Unsupported command inside {}", command));
            }
            if (c == '$') fail(fmt::format("Unsupported math inside {}", command));
            // Inner braces group without being shown: "a{b}c" gives "abc".
            if (c == '{' || c == '}') continue;
            text += c == '~' ? ' ' : c;
        }
        // Blanks count inside a string, unlike in math, so "\text{if }" keeps its trailing blank.
        return string_literal(text);
    }

    std::string delimiter(std::string_view after) {
        if (at_end()) fail(fmt::format("Missing delimiter after \\{}", after));
        const char c = src_[pos_];
        if (c == '\\') {
            const std::string_view name = take_command();
            if (auto d = latex::delimiter_command(name)) return std::string(*d);
            fail(fmt::format("Unknown delimiter \\{} after \\{}", name, after));
        }
        ++pos_;
        // The backslashes keep Typst from pairing the brackets by itself, so that the surrounding
        // lr call does the scaling. "." yields an empty string for an invisible side, which
        // callers must handle.
        switch (c) {
            case '(': return "\\(";
            case ')': return "\\)";
            case '[': return "\\[";
            case ']': return "\\]";
            case '|': return "bar.v";
            case '/': return "\\/";
            case '<': return "angle.l";
            case '>': return "angle.r";
            case '.': return "";
            default: break;
        }
        fail(fmt::format("Unknown delimiter {} after \\{}", c, after));
    }

    // Starts after "\left" and reads up to and including the closing delimiter. "\left( a \middle|
    // b \right]" gives "lr(\( a mid(bar.v) b \])".
    std::string left_right() {
        const std::string open = delimiter("left");
        std::string body = sequence(End::Right, Rows::None);
        while (peek_command() == "middle") {
            take_command();
            body += "mid(" + delimiter("middle") + ") ";
            body += sequence(End::Right, Rows::None);
        }
        if (peek_command() != "right") {
            if (at_end()) fail("Missing \\right");
            fail_at_terminator();
        }
        take_command();
        const std::string close = delimiter("right");
        // An empty side ("\left." ) must not let lr scale the body's first atom.
        return fmt::format("lr({} {} {}) ", open.empty() ? "zws" : open, trim(body), close.empty() ? "zws" : close);
    }

    // The rules between columns of an array's column layout ("cc|c"), as the
    // matrix's augment argument; outer rules have no place in a matrix.
    static std::string vertical_rules(std::string_view layout) {
        // Each rule is recorded as the number of columns before it. "|c|c|" gives 0, 1 and 2 with
        // two columns, and just 1 survives the filter below.
        std::vector<int> after;
        int columns = 0;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const char c = layout[i];
            if (c == '|') {
                // A doubled rule "||" falls after the same column and is recorded once.
                if (after.empty() || after.back() != columns) after.push_back(columns);
            } else if (c == 'l' || c == 'c' || c == 'r' || c == 'p' || c == 'm' || c == 'b') {
                ++columns;
                // The width is jumped over because its letters would count as columns: "p{3cm}"
                // holds both "c" and "m".
                if ((c == 'p' || c == 'm' || c == 'b') && i + 1 < layout.size() && layout[i + 1] == '{') {
                    const std::size_t close = layout.find('}', i);
                    if (close != std::string_view::npos) i = close;
                }
            }
        }
        std::erase_if(after, [&](int k) { return k <= 0 || k >= columns; });
        if (after.empty()) return {};
        std::string list;
        // The comma after each number matters: "cc|c" gives "(2, )", which Typst reads as an array
        // even with one element.
        for (const int k : after) list += fmt::format("{}, ", k);
        return fmt::format("augment: #(vline: ({})), ", list);
    }

    std::string environment() {
        const std::string name = raw_group("\\begin");
        std::string out;
        auto matrix = matrices().find(name);
        if (matrix != matrices().end()) {
            std::string augment;
            // The layout must be taken before the rows, or its letters would become the first
            // cell.
            if (name == "array" || name == "subarray") augment = vertical_rules(raw_group("array"));
            std::string body = rows(Rows::Matrix, End::Environment);
            out = fmt::format("mat(delim: {}, {}{})", matrix->second.delim, augment, body);
            if (name == "smallmatrix" || name == "subarray") out = "inline(" + out + ")";
        } else if (name == "cases" || name == "dcases" || name == "rcases") {
            std::string body = rows(Rows::Cases, End::Environment);
            out = name == "rcases" ? fmt::format("cases(reverse: #true, {})", body) : fmt::format("cases({})", body);
            if (name == "dcases") out = "display(" + out + ")";
        } else if (is_align_environment(name)) {
            // The column count in braces has no use in the output, but it has to be consumed so
            // that it is not typeset.
            if (name == "alignat" || name == "alignat*" || name == "alignedat") raw_group("alignat");
            out = rows(Rows::Align, End::Environment);
        } else {
            fail(fmt::format("Unknown LaTeX environment {}", name));
        }
        // The rows can also stop at the end of input or at a stray terminator; both are reported
        // before the closing name is read.
        if (peek_command() != "end") {
            if (at_end()) fail(fmt::format("Missing \\end{{{}}}", name));
            fail_at_terminator();
        }
        take_command();
        const std::string closing = raw_group("\\end");
        if (closing != name) fail(fmt::format("\\begin{{{}}} ended by \\end{{{}}}", name, closing));
        return out + " ";
    }

    // One atom; `second` tells whether a script may attach to it directly.
    std::pair<std::string, bool> atom() {
        // The end test also places the cursor on a real character, which atom_inner() indexes
        // without checking.
        if (at_end()) fail("Missing argument");
        enter();
        auto result = atom_inner();
        leave();
        return result;
    }

    std::pair<std::string, bool> atom_inner() {
        const char c = src_[pos_];
        if (c == '{') {
            std::string body = group();
            return {body, false};
        }
        if (c == '^' || c == '_') return {"", false};  // a script with an empty base: "{}^{14}C" or "^2"
        if (c == '\\') return command();
        // A point belongs to the number only when a digit follows: "3.14" is one atom, while "3."
        // gives "3" and then ".".
        if (is_digit(c)) {
            std::size_t e = pos_;
            while (e < src_.size() && is_digit(src_[e])) ++e;
            if (e + 1 < src_.size() && src_[e] == '.' && is_digit(src_[e + 1])) {
                ++e;
                while (e < src_.size() && is_digit(src_[e])) ++e;
            }
            std::string number(src_.substr(pos_, e - pos_));
            pos_ = e;
            return {number, true};
        }
        if (is_letter(c)) {
            ++pos_;
            return {std::string(1, c), true};
        }
        // Bytes of the form 10xxxxxx continue a character, so they are taken together with the
        // lead byte and the output is not cut inside one.
        if (static_cast<unsigned char>(c) >= 0x80) {  // one whole UTF-8 character
            std::size_t e = pos_ + 1;
            while (e < src_.size() && (static_cast<unsigned char>(src_[e]) & 0xC0) == 0x80) ++e;
            std::string ch(src_.substr(pos_, e - pos_));
            pos_ = e;
            return {ch, true};
        }
        ++pos_;
        // Characters with a meaning in Typst math are escaped. The comma and semicolon matter
        // most: unescaped, the comma in "\frac{a,b}{c}" would split the first argument of the
        // call.
        switch (c) {
            case '(': return {"\\(", true};
            case ')': return {"\\)", true};
            case '[': return {"\\[", true};
            case ']': return {"\\]", true};
            case '|': return {"bar.v", true};
            case ',': return {"\\,", true};
            case ';': return {"\\;", true};
            case '/': return {"\\/", true};
            case '"': return {"\\\"", true};
            case '@': return {"\\@", true};
            case '`': return {"\\`", true};
            case '~': return {"space.nobreak", true};
            // Reached when nothing precedes the mark; after an atom, scripted() collects it as a
            // prime.
            case '\'': return {"prime", true};
            case '&': fail("Misplaced &");
            case '*': return {"ast", true};
            case '+': case '-': case '=': case '<': case '>': case '!': case '?': case ':': case '.':
                return {std::string(1, c), true};
            default: break;
        }
        fail(fmt::format("Unsupported character {}", c));
    }

    std::pair<std::string, bool> command() {
        const std::string name(take_command());
        if (name.empty()) fail("Lone backslash");
        // The tables are asked before the names below, so an entry there takes precedence over a
        // branch of this method.
        if (auto s = latex::symbol(name)) return {std::string(*s), true};
        if (auto t = latex::unary_template(name)) {
            // The template is a format string found at run time, hence fmt::runtime; it must have
            // a place for the one argument.
            return {fmt::format(fmt::runtime(std::string(*t)), trim(argument())), true};
        }
        if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
            // Read in separate statements because each call moves the cursor, and C++ leaves the
            // evaluation order of function arguments open.
            std::string a = trim(argument());
            std::string b = trim(argument());
            std::string f = fmt::format("frac({}, {})", a, b);
            if (name == "dfrac") f = "display(" + f + ")";
            if (name == "tfrac") f = "inline(" + f + ")";
            return {f, true};
        }
        if (name == "binom" || name == "dbinom" || name == "tbinom") {
            std::string a = trim(argument());
            std::string b = trim(argument());
            std::string f = fmt::format("binom({}, {})", a, b);
            if (name == "dbinom") f = "display(" + f + ")";
            if (name == "tbinom") f = "inline(" + f + ")";
            return {f, true};
        }
        if (name == "sqrt") {
            if (peek() == '[') {
                ++pos_;
                // The index must be read before the radicand: "\sqrt[3]{x}" gives "root(3, x)".
                std::string index = trim(bracket_argument());
                return {fmt::format("root({}, {})", index, trim(argument())), true};
            }
            return {fmt::format("sqrt({})", trim(argument())), true};
        }
        if (name == "text" || name == "mbox" || name == "textnormal" || name == "textmd" || name == "hbox") {
            return {text_argument("\\" + name), true};
        }
        if (name == "textrm" || name == "textup" || name == "textbf" || name == "textit" || name == "textsf" ||
            name == "texttt" || name == "emph") {
            const std::string fn = name == "textup" ? "textrm" : name == "emph" ? "textit" : name;
            return {fmt::format("{}({})", fn, text_argument("\\" + name)), true};
        }
        if (name == "operatorname") {
            bool star = false;
            if (peek() == '*') {
                ++pos_;
                star = true;
            }
            const std::string text = text_argument("\\operatorname");
            return {star ? fmt::format("op({}, limits: #true)", text) : fmt::format("op({})", text), true};
        }
        if (name == "textcolor") {
            const std::string color = raw_group("\\textcolor");
            return {fmt::format("colortext(#{}, {})", string_literal(color), trim(argument())), true};
        }
        if (name == "overbrace" || name == "underbrace" || name == "overbracket" || name == "underbracket") {
            std::string body = trim(argument());
            const char script = name.rfind("over", 0) == 0 ? '^' : '_';
            if (peek() == script) {
                ++pos_;
                return {fmt::format("{}({}, {})", name, body, trim(argument())), true};
            }
            return {fmt::format("{}({})", name, body), true};
        }
        if (name == "overset" || name == "stackrel" || name == "underset") {
            std::string over = trim(argument());
            std::string base = trim(argument());
            return {fmt::format("attach(limits({}), {}: {})", base.empty() ? "zws" : base,
                                name == "underset" ? "b" : "t", over),
                    true};
        }
        if (name == "not") {
            if (at_end()) fail("Missing argument");
            // Equality has a ready-made symbol; other relations are struck through by a drawn
            // line.
            if (src_[pos_] == '=') {
                ++pos_;
                return {"eq.not", true};
            }
            return {fmt::format("cancel(angle: #20deg, {})", trim(argument())), true};
        }
        if (name == "pmod") return {fmt::format("quad \\(mod {}\\)", trim(argument())), true};
        if (name == "boxed") return {fmt::format("#box(stroke: 0.5pt, inset: 0.25em, ${}$)", trim(argument())), true};
        // Cross-reference marks and row numbering marks are no part of what is shown
        // (a row's own number, "\tag", is taken off the formula by its writer).
        if (name == "label") {
            // The group is read to move the cursor past it, and its text is dropped.
            raw_group("\\label");
            return {"", true};
        }
        if (name == "tag") {
            if (peek() == '*') ++pos_;
            raw_group("\\tag");
            return {"", true};
        }
        if (name == "nonumber" || name == "notag") return {"", true};
        if (name == "left") return {left_right(), true};
        if (name == "begin") return {environment(), true};
        if (name == "big" || name == "Big" || name == "bigg" || name == "Bigg" || name == "bigl" || name == "bigr" ||
            name == "Bigl" || name == "Bigr" || name == "biggl" || name == "biggr" || name == "Biggl" ||
            name == "Biggr" || name == "bigm" || name == "Bigm") {
            const std::string d = delimiter(name);
            // The longer prefix is tested first because "Bigg" also starts with "Big". "\bigl("
            // matches none of the three and gives "lr(\(, size: #120%)".
            const char* size = name.rfind("Bigg", 0) == 0 ? "300%" : name.rfind("bigg", 0) == 0 ? "240%"
                               : name.rfind("Big", 0) == 0 ? "180%" : "120%";
            return {d.empty() ? std::string() : fmt::format("lr({}, size: #{})", d, size), true};
        }
        fail(fmt::format("Unknown LaTeX command \\{}", name));
    }

    // The optional argument of \sqrt, up to the matching "]".
    std::string bracket_argument() {
        // Starts just after "[". A "]" inside braces or behind a backslash does not close the
        // argument, so "\sqrt[{]}]{x}" ends at the second one.
        const std::size_t start = pos_;
        int depth = 0;
        std::size_t close = std::string_view::npos;
        for (std::size_t i = pos_; i < src_.size(); ++i) {
            if (src_[i] == '\\') {
                ++i;
                continue;
            }
            if (src_[i] == '{') ++depth;
            if (src_[i] == '}') --depth;
            if (src_[i] == ']' && depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string_view::npos) fail("Unclosed [ after \\sqrt");
        // No terminator exists for "]", so the slice gets a converter of its own that sees its
        // closing bracket as the end of input. The depth is passed on, so nested roots cannot get
        // round the limit.
        Converter inner(src_.substr(start, close - start));
        inner.depth_ = depth_;
        std::string index = inner.rows(Rows::None, End::Input);
        if (inner.pos_ < inner.src_.size()) inner.fail_at_terminator();
        pos_ = close + 1;
        return index;
    }

    // A view, so the caller's text must outlive the converter. The results are strings of their
    // own.
    std::string_view src_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

// Each call builds its own converter, and the shared tables are constant. Failure is the one
// exception caught here; others, such as a failed allocation, pass through to the caller.
Result<std::string> latex_to_typst(std::string_view latex) {
    try {
        return Converter(latex).convert();
    } catch (const Failure& failure) {
        return Error(failure.message);
    }
}

}  // namespace platform::typst
