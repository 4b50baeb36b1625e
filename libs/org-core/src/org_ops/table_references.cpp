// Row and column references and their substitution into formula expressions.
#include "org_core/org_ops/table_formulas.hpp"

#include "table_formula_detail.hpp"
#include "text_util.hpp"

#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <algorithm>
#include <limits>

namespace org_ops {

namespace {

using platform::regex::Captures;
using platform::regex::Regex;

// ASCII digits only; absent on anything else or on overflow.
std::optional<std::size_t> parse_digits(std::string_view s) {
    // An empty text skips the loop and would otherwise read as 0.
    if (s.empty()) return std::nullopt;
    std::size_t value = 0;
    for (char c : s) {
        if (!detail::is_ascii_digit(c)) return std::nullopt;
        std::size_t digit = static_cast<std::size_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic wraps silently: value * 10 + digit
        // fits as long as value is at most (max - digit) / 10.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// base + k or base - k for a signed text such as "+2" or "-1", within 1 ... limit.
std::optional<std::size_t> offset_within(std::size_t base, std::string_view signed_digits,
                                         std::size_t limit) {
    if (signed_digits.size() < 2 || (signed_digits[0] != '+' && signed_digits[0] != '-')) {
        return std::nullopt;
    }
    auto k = parse_digits(signed_digits.substr(1));
    if (!k) return std::nullopt;
    std::size_t value;
    if (signed_digits[0] == '+') {
        // Neither test can wrap: the first keeps limit - k from going below zero, the second
        // compares without adding. Base 4 with "+2" and limit 5 is absent, as 4 > 3.
        if (*k > limit || base > limit - *k) return std::nullopt;
        value = base + *k;
    } else {
        // k equal to base passes here, gives 0 and is refused by the range test below, which also
        // catches a base beyond the limit. Base 3 with "-2" is 1, with "-3" it is absent.
        if (*k > base) return std::nullopt;
        value = base - *k;
    }
    if (value < 1 || value > limit) return std::nullopt;
    return value;
}

// Turns a row number into its index. The first test hits when the numbers run 1, 2, 3 without a
// gap; otherwise the list is searched. In {1, 2, 4}, number 2 is found at once at index 1, number
// 4 by the search at index 2.
std::optional<std::size_t> position_of(const std::vector<std::size_t>& row_numbers, std::size_t number) {
    if (number >= 1 && number <= row_numbers.size() && row_numbers[number - 1] == number) return number - 1;
    auto it = std::find(row_numbers.begin(), row_numbers.end(), number);
    if (it == row_numbers.end()) return std::nullopt;
    return static_cast<std::size_t>(it - row_numbers.begin());
}

// A range may not expand to more values than this; a larger one stays in the
// expression, which then fails instead of building a huge text.
constexpr std::size_t kMaxRangeCells = 1'000'000;

// The expression as pieces: inserted cell values are opaque, so that no later
// step reads a reference inside a cell's text.
struct Piece {
    std::string text;
    bool value = false;
};

// Rows, row numbers and context are held by reference and must outlive the object. numbers_only_
// is not reset, so one object serves one run.
class Substitution {
public:
    Substitution(std::size_t row, std::size_t column, const std::vector<std::vector<std::string>>& rows,
                 const std::vector<std::size_t>& row_numbers, const TableContext& context, bool zero)
        : row_(row), column_(column), rows_(rows), row_numbers_(row_numbers), context_(context), zero_(zero) {}

    detail::Substituted run(std::string_view expression) {
        // The order matters. Markers and names can produce parts of the references that the later
        // patterns read, so they go first. Ranges precede the single references, whose patterns
        // would otherwise match inside a range, and fields precede columns because "@2$3" contains
        // "$3".
        std::string text = replace_markers(expression);
        text = replace_names(text);
        std::vector<Piece> pieces{{std::move(text), false}};
        pieces = apply(std::move(pieces), range_pattern(), [this](const Captures& m, std::vector<Piece>& out) { range(m, out); });
        pieces = apply(std::move(pieces), field_pattern(), [this](const Captures& m, std::vector<Piece>& out) { field(m, out); });
        pieces = apply(std::move(pieces), column_pattern(), [this](const Captures& m, std::vector<Piece>& out) { column(m, out); });
        detail::Substituted result;
        for (auto& piece : pieces) result.text += piece.text;
        // Stays true when no cell was inserted; constants do not affect it.
        result.values_are_numbers = numbers_only_;
        return result;
    }

private:
    static const Regex& name_pattern() {
        static const Regex re(R"(\$([a-zA-Z_][a-zA-Z0-9_]*))");
        return re;
    }
    static const Regex& range_pattern() {
        // The groups are start row, start column, end row and end column, the rows with their "@".
        // Both rows may be left out: "@2$1..@3$4" gives "@2", "1", "@3", "4", while in "$1..$4"
        // the first group is absent and the third empty.
        static const Regex re(R"((@[^$\s,)]+)?\$([^.\s,)]+)\.\.((?:@[^$\s,)]+)?)\$([^,\s)]+))");
        return re;
    }
    static const Regex& field_pattern() {
        // The row group lacks the "@" and may end in a signed offset, as in "@I+1$2". The column
        // group stops at an operator, so "@2$3*4" gives "2" and "3" and leaves "*4" in the text.
        static const Regex re(R"(@([^$\s,)+\-*/^%]*(?:[+\-]\d+)?)\$([^\s,)+\-*/^%]+))");
        return re;
    }
    static const Regex& column_pattern() {
        static const Regex re(R"(\$([<>]+|\d+|[+\-]\d+))");
        return re;
    }

    // Column 0 leaves "$#" as it stands. Inserted digits can complete a reference: "@$#$@#" in row
    // 2, column 3 becomes "@3$2", which the field pass then reads.
    std::string replace_markers(std::string_view expression) const {
        std::string out;
        for (std::size_t i = 0; i < expression.size(); ++i) {
            if (i + 1 < expression.size() && expression[i + 1] == '#') {
                if (expression[i] == '@') {
                    out += std::to_string(row_);
                    ++i;
                    continue;
                }
                if (expression[i] == '$' && column_ != 0) {
                    out += std::to_string(column_);
                    ++i;
                    continue;
                }
            }
            out += expression[i];
        }
        return out;
    }

    // A column name wins over a constant of the same name. It turns into "$" and its number, so
    // "@2$amount" with amount as column 4 reaches the field pass as "@2$4"; a constant becomes its
    // number at once. Unknown names stay as written.
    std::string replace_names(const std::string& text) const {
        return name_pattern().replace_all(text, [this](const Captures& m) {
            std::string name(m.get(1));
            if (auto col = context_.column_names.find(name); col != context_.column_names.end()) {
                return "$" + std::to_string(col->second);
            }
            if (auto constant = context_.constants.find(name); constant != context_.constants.end()) {
                return signed_in_parens(platform::numbers::format_f64(constant->second));
            }
            return std::string(m.str());
        });
    }

    // Keeps a sign apart from the operator before it: "5-$1" with -3 in the cell becomes "5-(-3)",
    // not "5--3".
    static std::string signed_in_parens(std::string value) {
        if (!value.empty() && (value[0] == '-' || value[0] == '+')) return "(" + value + ")";
        return value;
    }

    // One cell's value as it goes into the expression.
    std::string value_of(std::optional<std::size_t> position, std::size_t column) {
        std::string value = cell_value(position, column, rows_, zero_);
        // One cell that is no number clears the flag for the whole expression. A number goes in as
        // the cell spells it, not reformatted.
        if (!platform::numbers::parse_f64(value)) {
            numbers_only_ = false;
            return value;
        }
        return signed_in_parens(std::move(value));
    }

    // Splits each text piece at its matches: what lies between them stays text, and replace adds
    // what stands for the match. An unresolved reference is put back as text, so later passes
    // still see it.
    template <class Replace>
    std::vector<Piece> apply(std::vector<Piece> pieces, const Regex& pattern, Replace replace) {
        std::vector<Piece> out;
        out.reserve(pieces.size());
        for (auto& piece : pieces) {
            if (piece.value) {
                out.push_back(std::move(piece));
                continue;
            }
            std::size_t done = 0;
            for (const Captures& m : pattern.captures_all(piece.text)) {
                if (m.start() > done) out.push_back({piece.text.substr(done, m.start() - done), false});
                replace(m, out);
                done = m.end();
            }
            if (done < piece.text.size()) out.push_back({piece.text.substr(done), false});
        }
        return out;
    }

    void range(const Captures& m, std::vector<Piece>& out) {
        // A row that is left out and a row that does not resolve both mean the current row.
        auto row_or_current = [&](std::size_t group) {
            if (!m.has(group) || m.get(group).empty()) return row_;
            return resolve_row_spec(m.get(group), row_, context_).value_or(row_);
        };
        std::size_t r1 = row_or_current(1);
        std::size_t r2 = row_or_current(3);
        std::size_t c1 = resolve_col_spec(m.get(2), column_, context_).value_or(1);
        std::size_t c2 = resolve_col_spec(m.get(4), column_, context_).value_or(c1);
        // The ends may come in either order. minmax returns references, which stay valid because
        // r1, r2, c1 and c2 are locals of this method.
        auto [row_lo, row_hi] = std::minmax(r1, r2);
        auto [col_lo, col_hi] = std::minmax(c1, c2);

        std::vector<std::size_t> positions;
        // Collects rows that exist, so an end below the table adds nothing, and a range that meets
        // no row inserts no text at all.
        for (std::size_t i = 0; i < row_numbers_.size(); ++i) {
            if (row_numbers_[i] >= row_lo && row_numbers_[i] <= row_hi) positions.push_back(i);
        }
        std::size_t columns = col_hi - col_lo + 1;
        // Divides so that a huge column number cannot overflow a product. With 3 rows, up to
        // 333333 columns pass.
        if (!positions.empty() && columns > kMaxRangeCells / positions.size()) {
            out.push_back({std::string(m.str()), false});
            return;
        }
        bool first = true;
        for (std::size_t position : positions) {
            for (std::size_t col = col_lo; col <= col_hi; ++col) {
                if (!first) out.push_back({", ", false});
                first = false;
                out.push_back({value_of(position, col), true});
            }
        }
    }

    void field(const Captures& m, std::vector<Piece>& out) {
        // resolve_row_spec wants the "@" that the pattern left out. It does not check a plain
        // number against the table, so "@9$1" in a table of three rows resolves, finds no position
        // and becomes "0".
        auto row = resolve_row_spec("@" + std::string(m.get(1)), row_, context_);
        auto col = resolve_col_spec(m.get(2), column_, context_);
        if (!row || !col) {
            out.push_back({std::string(m.str()), false});
            return;
        }
        out.push_back({value_of(position_of(row_numbers_, *row), *col), true});
    }

    void column(const Captures& m, std::vector<Piece>& out) {
        auto col = resolve_col_spec(m.get(1), column_, context_);
        if (!col) {
            out.push_back({std::string(m.str()), false});
            return;
        }
        out.push_back({value_of(position_of(row_numbers_, row_), *col), true});
    }

    std::size_t row_;
    std::size_t column_;
    const std::vector<std::vector<std::string>>& rows_;
    const std::vector<std::size_t>& row_numbers_;
    const TableContext& context_;
    bool zero_;
    bool numbers_only_ = true;
};

}  // namespace

std::optional<std::size_t> resolve_row_spec(std::string_view reference, std::size_t current_row,
                                            const TableContext& context) {
    if (reference.size() < 2 || reference[0] != '@') return std::nullopt;
    std::string_view s = reference.substr(1);
    const auto& hlines = context.hline_rows;
    if (s == "0") return current_row;
    if (s == "<") return 1;
    if (s == ">") return context.row_count;
    if (s == "-I") {
        std::optional<std::size_t> last;
        // Relies on hline_rows being in ascending order, as does "+I" below. With {1, 4} and
        // current row 3, "-I" gives 1 and "+I" gives 4.
        for (std::size_t h : hlines) {
            if (h <= current_row) last = h;
        }
        return last;
    }
    if (s == "+I") {
        for (std::size_t h : hlines) {
            if (h > current_row) return h;
        }
        return std::nullopt;
    }
    if (s[0] == '+' || s[0] == '-') return offset_within(current_row, s, context.row_count);
    if (auto k = parse_digits(s)) return k;

    // The number of leading "I"s picks the entry. With hline_rows {1, 4}, "II" is 4, "II-1" is 3
    // and "III" is absent.
    std::size_t m = 0;
    while (m < s.size() && s[m] == 'I') ++m;
    if (m == 0 || m > hlines.size()) return std::nullopt;
    std::size_t h = hlines[m - 1];
    std::string_view rest = s.substr(m);
    // A bare entry must itself be a row, but an offset may lead back into the table: entry 0 is
    // refused for "I", while "I+1" gives row 1.
    if (rest.empty()) {
        if (h < 1 || h > context.row_count) return std::nullopt;
        return h;
    }
    return offset_within(h, rest, context.row_count);
}

std::optional<std::size_t> resolve_col_spec(std::string_view s, std::size_t current_column,
                                            const TableContext& context) {
    if (s.empty()) return std::nullopt;
    if (s[0] == '<') return detail::count_chars(s);
    if (s[0] == '>') {
        // Counts back from the last column: with 5 columns, ">>" is 5 - 2 + 1 = 4. More signs than
        // columns are refused first, as the subtraction would wrap.
        std::size_t length = detail::count_chars(s);
        if (length > context.column_count) return std::nullopt;
        return context.column_count - length + 1;
    }
    if (s == "0") return current_column;
    if (s[0] == '+' || s[0] == '-') return offset_within(current_column, s, context.column_count);
    if (auto k = parse_digits(s)) return k;
    // Names come last, so one made of digits is read as a number and not looked up.
    auto named = context.column_names.find(std::string(s));
    if (named == context.column_names.end()) return std::nullopt;
    return named->second;
}

// Columns count from 1, and 0 reads the first cell. A row or column outside the table and a blank
// cell give "0", so a reference to them still puts a number into the expression.
std::string cell_value(std::optional<std::size_t> row_position, std::size_t column,
                       const std::vector<std::vector<std::string>>& rows, bool zero_non_numeric) {
    if (!row_position || *row_position >= rows.size()) return "0";
    const auto& cells = rows[*row_position];
    std::size_t index = column == 0 ? 0 : column - 1;
    if (index >= cells.size()) return "0";
    std::string_view cell = detail::trim(cells[index]);
    if (cell.empty()) return "0";
    if (zero_non_numeric && !platform::numbers::parse_f64(cell)) return "0";
    return std::string(cell);
}

namespace detail {

Substituted substitute_references(std::string_view expression, std::size_t current_row,
                                  std::size_t current_column,
                                  const std::vector<std::vector<std::string>>& rows,
                                  const std::vector<std::size_t>& row_numbers,
                                  const TableContext& context, bool zero_non_numeric) {
    // The temporary lives until the statement ends, so the references it holds stay valid, and
    // each call starts with a fresh number flag.
    return Substitution(current_row, current_column, rows, row_numbers, context, zero_non_numeric)
        .run(expression);
}

}  // namespace detail

std::string resolve_references(std::string_view expression, std::size_t current_row,
                               std::size_t current_column,
                               const std::vector<std::vector<std::string>>& rows,
                               const std::vector<std::size_t>& row_numbers,
                               const TableContext& context, bool zero_non_numeric) {
    return detail::substitute_references(expression, current_row, current_column, rows, row_numbers,
                                         context, zero_non_numeric)
        .text;
}

}  // namespace org_ops
