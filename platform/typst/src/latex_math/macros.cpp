// The note's own LaTeX commands: definitions taken out of formulas, uses
// expanded before conversion.
#include "platform/typst/latex_math.hpp"

#include <algorithm>

namespace platform::typst {

namespace {

bool is_name_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Expansion stops growing a formula past this (a command that uses itself).
constexpr std::size_t max_expanded = 64 * 1024;
// A result comes back only after a round that replaces nothing, so with 32 rounds definitions can
// nest at most 31 deep.
constexpr int max_rounds = 32;

// A cursor over borrowed text: the views it returns point into that buffer, so the buffer must
// outlive them. A reader that finds nothing returns no value, but may already have moved pos past
// blanks.
struct MacroReader {
    std::string_view text;
    std::size_t pos = 0;

    void skip_blanks() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
    }
    // "{…}" with nested braces: its inside; none when unbalanced.
    std::optional<std::string_view> group() {
        skip_blanks();
        if (pos >= text.size() || text[pos] != '{') return std::nullopt;
        int depth = 0;
        for (std::size_t i = pos; i < text.size(); ++i) {
            // An escaped brace such as "\{" must not count towards the depth, so the character
            // after a backslash is passed over.
            if (text[i] == '\\') {
                ++i;
                continue;
            }
            if (text[i] == '{') ++depth;
            // In "{a{b}c}" the depth goes 1, 2, 1, 0; the last brace, at index 6, gives the inside
            // "a{b}c" and leaves pos at 7.
            if (text[i] == '}' && --depth == 0) {
                const std::string_view inside = text.substr(pos + 1, i - pos - 1);
                pos = i + 1;
                return inside;
            }
        }
        return std::nullopt;
    }
    // "[…]": its inside.
    std::optional<std::string_view> option() {
        skip_blanks();
        if (pos >= text.size() || text[pos] != '[') return std::nullopt;
        const std::size_t close = text.find(']', pos);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view inside = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return inside;
    }
    // "\name" (letters) or "{\name}": the name.
    std::optional<std::string> command_name() {
        skip_blanks();
        std::string_view source = text.substr(pos);
        std::size_t used = 0;
        if (source.starts_with('{')) {
            const std::size_t close = source.find('}');
            if (close == std::string_view::npos) return std::nullopt;
            source = source.substr(1, close - 1);
            // Counted from pos with both braces included: "{\R}" closes at index 3, so 4
            // characters are consumed although the name is only "R".
            used = close + 1;
        }
        while (!source.empty() && source.front() == ' ') source.remove_prefix(1);
        while (!source.empty() && source.back() == ' ') source.remove_suffix(1);
        if (source.size() < 2 || source[0] != '\\') return std::nullopt;
        std::size_t end = 1;
        while (end < source.size() && is_name_letter(source[end])) ++end;
        if (end == 1) return std::nullopt;
        // Without braces the name ends at its last letter and whatever follows is left for the
        // next reader. Inside braces the name must fill them, so "{\R2}" is refused.
        if (used == 0) used = end;
        else if (end != source.size()) return std::nullopt;
        const std::string name(source.substr(1, end - 1));
        pos += used;
        return name;
    }
    // One argument of a use: a braced group, a command or one character.
    std::optional<std::string_view> argument() {
        skip_blanks();
        if (pos >= text.size()) return std::nullopt;
        if (text[pos] == '{') return group();
        const std::size_t start = pos;
        if (text[pos] == '\\') {
            ++pos;
            while (pos < text.size() && is_name_letter(text[pos])) ++pos;
            // A backslash followed by a non-letter is a two-character command, so "\{" is taken
            // whole as one argument.
            if (pos == start + 1 && pos < text.size()) ++pos;
        } else {
            ++pos;
        }
        return text.substr(start, pos - start);
    }
};

}  // namespace

// Run this before expand(): a definition left in the text would have its own name replaced
// wherever that name is already known. Text outside the definitions is returned unchanged, and
// definitions_ keeps its entries from one call to the next.
std::string LatexMacros::take_definitions(std::string_view latex) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = latex.find('\\'); at != std::string_view::npos; at = latex.find('\\', at + 1)) {
        std::size_t end = at + 1;
        while (end < latex.size() && is_name_letter(latex[end])) ++end;
        const std::string_view word = latex.substr(at + 1, end - at - 1);
        const bool new_command = word == "newcommand" || word == "renewcommand" || word == "providecommand";
        const bool def = word == "def";
        const bool operator_name = word == "DeclareMathOperator";
        if (!new_command && !def && !operator_name) {
            // Resumes the search after the word; the loop adds one to at, hence the minus one.
            if (end > at + 1) at = end - 1;
            continue;
        }
        MacroReader r{latex, end};
        bool star = false;
        if (r.pos < latex.size() && latex[r.pos] == '*') {
            star = true;
            ++r.pos;
        }
        const auto name = r.command_name();
        // A definition that cannot be read stays in the output as written, because copied has not
        // moved. The same holds for a bad argument count or a missing body, as in "\def\f#1{x}",
        // where no brace follows the name.
        if (!name) continue;
        Definition d;
        if (new_command) {
            if (const auto count = r.option()) {
                const int n = std::atoi(std::string(*count).c_str());
                // A body refers to its arguments by a single digit, #1 to #9, so no larger count
                // could be used.
                if (n < 0 || n > 9) continue;
                d.arguments = n;
                if (const auto first = r.option()) d.default_first = std::string(*first);
            }
        }
        const auto body = r.group();
        if (!body) continue;
        // "\DeclareMathOperator*{\argmax}{arg\,max}" is stored as the body
        // "\operatorname*{arg\,max}". The star has no effect on the other commands.
        d.body = operator_name ? (star ? "\\operatorname*{" : "\\operatorname{") + std::string(*body) + "}"
                               : std::string(*body);
        // \providecommand keeps a command that is already there.
        if (word != "providecommand" || !definitions_.contains(*name)) definitions_[*name] = std::move(d);
        // In "a\def\R{x}b" the command starts at 1 and its body ends before 10: "a" is copied,
        // copied becomes 10, and the final append adds "b".
        out.append(latex.substr(copied, at - copied));
        copied = r.pos;
        at = r.pos - 1;
    }
    out.append(latex.substr(copied));
    return out;
}

// Each round replaces the uses it meets from left to right and pastes bodies and arguments
// unexpanded; uses inside them wait for the next round. With \Rn defined as "\R^n" and \R as
// "\mathbb{R}", "\Rn" becomes "{\R^n}", then "{{\mathbb{R}}^n}", and a third round finds nothing
// to do.
std::string LatexMacros::expand(std::string_view latex) const {
    std::string text(latex);
    if (definitions_.empty()) return text;
    for (int round = 0; round < max_rounds; ++round) {
        bool changed = false;
        std::string out;
        out.reserve(text.size());
        MacroReader r{text, 0};
        while (r.pos < text.size()) {
            const char c = text[r.pos];
            if (c != '\\') {
                out += c;
                ++r.pos;
                continue;
            }
            std::size_t end = r.pos + 1;
            while (end < text.size() && is_name_letter(text[end])) ++end;
            const auto found = definitions_.find(std::string(text.substr(r.pos + 1, end - r.pos - 1)));
            if (end == r.pos + 1 || found == definitions_.end()) {
                // "\\" and "\{" keep their second character with them.
                const std::size_t stop = end == r.pos + 1 ? std::min(end + 1, text.size()) : end;
                out.append(text, r.pos, stop - r.pos);
                r.pos = stop;
                continue;
            }
            r.pos = end;
            const Definition& d = found->second;
            std::vector<std::string> arguments;
            for (int i = 0; i < d.arguments; ++i) {
                // Only the first argument can be optional, and only "[…]" overrides its default; a
                // braced group there is left for the next argument.
                if (i == 0 && d.default_first) {
                    const auto given = r.option();
                    arguments.emplace_back(given ? *given : *d.default_first);
                    continue;
                }
                const auto argument = r.argument();
                // A missing or unbalanced argument counts as empty, so the later ones keep their
                // numbers.
                arguments.emplace_back(argument ? *argument : std::string_view{});
            }
            // The body as one group, so "\R^2" stays the whole of it raised.
            out += '{';
            for (std::size_t i = 0; i < d.body.size(); ++i) {
                const char b = d.body[i];
                if (b == '#' && i + 1 < d.body.size() && d.body[i + 1] >= '1' && d.body[i + 1] <= '9') {
                    const std::size_t n = static_cast<std::size_t>(d.body[i + 1] - '1');
                    // "#1" is index 0. A number beyond the declared arguments adds nothing, and
                    // its digit is still skipped.
                    if (n < arguments.size()) out += arguments[n];
                    ++i;
                    continue;
                }
                out += b;
            }
            out += '}';
            changed = true;
            // Checked after every replacement, so one round cannot run far past the limit. Giving
            // up returns the input as it came, not a half-expanded formula.
            if (out.size() > max_expanded) return std::string(latex);
        }
        text = std::move(out);
        if (!changed) return text;
    }
    // Still growing after every round: a command that uses itself.
    return std::string(latex);
}

}  // namespace platform::typst
