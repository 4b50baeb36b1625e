// Formula lines, constants, the formula functions and result formatting.
#include "org_core/org_ops/table_formulas.hpp"

#include "text_util.hpp"

#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <cmath>

namespace org_ops {

namespace {

using platform::regex::Regex;

std::optional<FormulaTarget> parse_target(std::string_view target, const TableContext& context) {
    static const Regex field(R"(^(@[^$]+)\$(.+)$)");
    static const Regex column(R"(^\$(.+)$)");
    static const Regex row(R"(^@(.+)$)");
    // The field pattern has to be tried before the row pattern, which would also match "@2$3" and
    // take "2$3" as its row.
    if (auto m = field.captures(target)) {
        auto r = resolve_row_spec(m->get(1), 0, context);
        auto c = resolve_col_spec(m->get(2), 0, context);
        if (!r || !c) return std::nullopt;
        return FormulaTarget{FormulaTarget::Kind::Field, *r, *c};
    }
    if (auto m = column.captures(target)) {
        auto c = resolve_col_spec(m->get(1), 0, context);
        if (!c) return std::nullopt;
        return FormulaTarget{FormulaTarget::Kind::Column, 0, *c};
    }
    if (auto m = row.captures(target)) {
        // The whole match is passed so that the "@" stays on, as it does in group 1 of the field
        // pattern. Column specs are passed without their "$".
        auto r = resolve_row_spec(m->str(), 0, context);
        if (!r) return std::nullopt;
        return FormulaTarget{FormulaTarget::Kind::Row, *r, 0};
    }
    return std::nullopt;
}

}  // namespace

// Splits at "::" and keeps the written order, which matters because formulas are applied one after
// another. A piece that is empty, lacks "=" or has an unresolvable target is dropped without
// affecting the others.
std::vector<Formula> parse_table_formulas(std::string_view formula_text, const TableContext& context) {
    std::vector<Formula> formulas;
    std::size_t pos = 0;
    while (pos <= formula_text.size()) {
        std::size_t sep = formula_text.find("::", pos);
        std::string_view piece = detail::trim(
            formula_text.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
        // One past the size ends the loop. A trailing "::" sets pos to exactly the size, which
        // gives one more empty piece that is skipped.
        pos = sep == std::string_view::npos ? formula_text.size() + 1 : sep + 2;
        if (piece.empty()) continue;
        // The first "=" ends the target, so later ones stay in the expression.
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        auto target = parse_target(detail::trim(piece.substr(0, eq)), context);
        if (!target) continue;

        Formula formula;
        formula.target = *target;
        std::string_view rest = piece.substr(eq + 1);
        std::size_t semi = rest.find(';');
        if (semi == std::string_view::npos) {
            formula.expression = std::string(detail::trim(rest));
        } else {
            formula.expression = std::string(detail::trim(rest.substr(0, semi)));
            std::string_view flags = rest.substr(semi + 1);
            if (std::size_t pct = flags.find('%'); pct != std::string_view::npos) {
                // The format runs from "%" to the next semicolon or space: in "$3=$1/$2;%.2f;N" it
                // is "%.2f", and the N is found separately.
                std::size_t stop = flags.find_first_of("; ", pct);
                formula.format = std::string(flags.substr(pct, stop == std::string_view::npos ? stop : stop - pct));
            }
            formula.zero_non_numeric = flags.find('N') != std::string_view::npos;
        }
        formulas.push_back(std::move(formula));
    }
    return formulas;
}

// Scans the whole text, so a constants line counts wherever it stands. When a name is assigned
// twice, the later number replaces the earlier one.
std::unordered_map<std::string, double> read_table_constants(std::string_view text) {
    std::unordered_map<std::string, double> constants;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        line = detail::trim(strip_cr(line));
        if (line.size() < 12) continue;
        if (!detail::starts_with(line, "#+CONSTANTS:") && !detail::starts_with(line, "#+constants:")) continue;
        // 12 is the length of "#+CONSTANTS:". Tokens are cut at white space, so an assignment is
        // one unbroken word: "a=1 b=2" sets two constants, while a word without "=" is skipped.
        for (std::string_view token : detail::split_white_space(line.substr(12))) {
            std::size_t eq = token.find('=');
            if (eq == std::string_view::npos) continue;
            if (auto value = platform::numbers::parse_f64(token.substr(eq + 1))) {
                constants[std::string(token.substr(0, eq))] = *value;
            }
        }
    }
    return constants;
}

// Gives no value for an unknown name or an argument count the function does not accept. The names
// are case-sensitive.
std::optional<double> OrgNamespace::lookup(std::string_view name, std::span<const double> args) const {
    if (name == "vsum") {
        // Negative zero is the neutral start for a floating-point sum: -0.0 + -0.0 stays -0.0,
        // whereas starting from 0.0 would lose the sign.
        double sum = -0.0;
        for (double a : args) sum += a;
        return sum;
    }
    if (name == "vmean") {
        // Avoids 0/0, so the mean of nothing is 0; vmin and vmax of nothing have no value instead.
        if (args.empty()) return 0.0;
        double sum = -0.0;
        for (double a : args) sum += a;
        return sum / static_cast<double>(args.size());
    }
    if (name == "vmin" || name == "vmax") {
        if (args.empty()) return std::nullopt;
        bool min = name == "vmin";
        std::optional<double> best;
        for (double a : args) {
            // NaN compares false with everything, so as the first best it would never be replaced.
            // Skipping it makes vmin(NaN, 3, 1) give 1; NaN is returned only when no other
            // argument exists.
            if (std::isnan(a)) continue;
            if (!best || (min ? a < *best : a > *best)) best = a;
        }
        return best.value_or(std::nan(""));
    }
    if (name == "vcount") return static_cast<double>(args.size());
    if (name == "if") {
        // The two-argument form yields 0 for a zero condition. A NaN condition counts as non-zero
        // in both forms.
        if (args.size() == 2) return args[0] == 0 ? 0.0 : args[1];
        if (args.size() == 3) return args[0] != 0 ? args[1] : args[2];
        return std::nullopt;
    }
    if (name == "ln" || name == "exp" || name == "sqrt") {
        if (args.empty()) return std::nullopt;
        if (name == "ln") return std::log(args[0]);
        if (name == "exp") return std::exp(args[0]);
        return std::sqrt(args[0]);
    }
    return std::nullopt;
}

// Honours only formats of the shape "%.<digits>f". Anything else falls through to the default
// output, as if no format were given.
std::string format_result(const std::optional<std::string>& format, double value) {
    if (format) {
        static const Regex fixed(R"(^%\.(\d+)f$)");
        if (auto m = fixed.captures(*format)) {
            // Unicode digits match the pattern but are no precision; precisions
            // above 65535 are ignored like an unknown format.
            std::string_view digits = m->get(1);
            int precision = 0;
            // Five digits at most keep precision below 100000, so the sum cannot overflow an int
            // before the 65535 limit is checked.
            bool ok = !digits.empty() && digits.size() <= 5;
            for (char c : digits) {
                if (!detail::is_ascii_digit(c)) ok = false;
                else precision = precision * 10 + (c - '0');
            }
            if (ok && precision <= 65535) return platform::numbers::format_fixed(value, precision);
        }
    }
    // Whole numbers lose their decimals: 3.0 gives "3", while 2.5 goes to format_f64. The bound
    // also keeps the cast within long long, and NaN and infinity fail it, so they are never cast.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) {
        return std::to_string(static_cast<long long>(value));  // -0 gives "0"
    }
    return platform::numbers::format_f64(value);
}

}  // namespace org_ops
