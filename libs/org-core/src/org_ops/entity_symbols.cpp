/*
 * Finds backslash entities, hyphen dashes and three-dot ellipses, and lists the text to show for
 * each with its byte range. Entities are searched first, then "---", "--" and "...", and the
 * earlier finds are claimed so that a later search can skip what lies inside them. Code and LaTeX
 * are kept out by the exclusion passed in, which the whole-text entry point builds itself.
 */
#include "org_core/entities.hpp"
#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/lines.hpp"

#include "markup_context.hpp"
#include "text_util.hpp"

#include "platform/regex.hpp"

#include <algorithm>

namespace org_ops {

namespace {

using platform::regex::Regex;

// An empty "{}" belongs to the match but not to the name, so "\alpha{}" is replaced whole while
// "alpha" is looked up.
const Regex& entity_re() {
    static const Regex re(R"(\\(?P<name>[a-zA-Z][a-zA-Z0-9]*)(?:\{\})?)");
    return re;
}

// A line of hyphens and blanks longer than 4 bytes is a rule, not dashes.
bool is_rule_line(LineSpan, std::string_view line) {
    line = detail::trim(line);
    return line.size() > 4 && line.find_first_not_of("- ") == std::string_view::npos;
}

// Claimed ranges with, once sorted, the largest end so far for "lies wholly
// inside one of them" queries. Queries see the ranges added up to the last
// prepare(); no step needs to see its own claims.
class Claims {
public:
    void add(std::size_t start, std::size_t end) { ranges_.push_back({start, end}); }
    bool covers(std::size_t start, std::size_t end) const {
        auto first = ranges_.begin();
        // Only the prepared front part is sorted; ranges added since then lie behind it and are
        // not searched.
        auto last = first + static_cast<std::ptrdiff_t>(max_end_.size());
        auto it = std::upper_bound(first, last, start,
                                   [](std::size_t v, const detail::Interval& iv) { return v < iv.start; });
        if (it == first) return false;
        // With ranges 0-10 and 2-4, a query for 5-7 stops at 2-4, but the largest end so far is
        // 10, so 0-10 is still found.
        return max_end_[static_cast<std::size_t>(it - first) - 1] >= end;
    }

    void prepare() {
        std::stable_sort(ranges_.begin(), ranges_.end(),
                         [](const detail::Interval& a, const detail::Interval& b) { return a.start < b.start; });
        max_end_.resize(ranges_.size());
        std::size_t m = 0;
        for (std::size_t i = 0; i < ranges_.size(); ++i) max_end_[i] = m = std::max(m, ranges_[i].end);
    }

private:
    std::vector<detail::Interval> ranges_;
    std::vector<std::size_t> max_end_;
};

}  // namespace

namespace detail {

std::vector<OrgSpecialSymbol> special_symbols_in(std::string_view text, const MarkupExclusion& ex) {
    std::vector<OrgSpecialSymbol> out;
    // The text is cut only at the window's end, so offsets found in the part are offsets in the
    // whole text.
    const Window window = ex.window();
    // Entities and dashes never run across a line end, so the window's text is enough.
    const std::string_view part = text.substr(0, window.to);
    Claims claims;
    detail::PerLine on_rule_line(text, is_rule_line);

    if (part.find('\\', window.from) != std::string_view::npos) {
        const Regex& re = entity_re();
        std::size_t name_group = *re.group_index("name");
        std::size_t from = window.from;
        while (auto m = re.captures(part, from)) {
            std::size_t s = m->start();
            from = m->end();
            if (ex.excluded(s)) continue;
            std::string_view name = m->get(name_group);
            if (name == "begin" || name == "end") continue;
            if (auto u = entities::entity_to_unicode(name)) {
                out.push_back({std::string(*u), s, m->end()});
                claims.add(s, m->end());
            }
        }
    }

    for (std::size_t s = part.find("---", window.from); s != std::string_view::npos; s = part.find("---", s)) {
        if (!ex.excluded(s) && !on_rule_line(s)) {
            out.push_back({"\xE2\x80\x94", s, s + 3});
            claims.add(s, s + 3);
        }
        s += 3;
    }
    // Without this the next search would not see the "---" claims and would report the first two
    // hyphens of each as a "--" too.
    claims.prepare();
    for (std::size_t s = part.find("--", window.from); s != std::string_view::npos; s = part.find("--", s)) {
        if (!ex.excluded(s) && !claims.covers(s, s + 2) && !on_rule_line(s)) {
            out.push_back({"\xE2\x80\x93", s, s + 2});
            claims.add(s, s + 2);
        }
        s += 2;
    }
    claims.prepare();
    for (std::size_t s = part.find("...", window.from); s != std::string_view::npos; s = part.find("...", s)) {
        // Runs of four or more dots are no ellipsis. The neighbours are read from the whole text,
        // so a dot just past the window counts.
        bool dotted = (s > 0 && text[s - 1] == '.') || (s + 3 < text.size() && text[s + 3] == '.');
        if (!ex.excluded(s) && !claims.covers(s, s + 3) && !dotted) out.push_back({"\xE2\x80\xA6", s, s + 3});
        s += 3;
    }

    // The searches append one kind after another, so their results must be merged into text order.
    std::stable_sort(out.begin(), out.end(),
                     [](const OrgSpecialSymbol& a, const OrgSpecialSymbol& b) { return a.start < b.start; });
    return out;
}

}  // namespace detail

std::vector<OrgSpecialSymbol> compute_special_symbol_ranges(std::string_view text) {
    // The LaTeX scan consults the code spans, so they must be in the exclusion before it runs.
    detail::MarkupExclusion ex(text, detail::code_spans_in(text, {0, text.size()}));
    ex.exclude_latex(detail::scan_latex_fragments(text, ex));
    return detail::special_symbols_in(text, ex);
}

}  // namespace org_ops
