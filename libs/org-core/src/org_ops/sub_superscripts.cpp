#include "org_core/org_ops/inline_markup.hpp"

#include "markup_context.hpp"

#include "platform/unicode.hpp"

#include <algorithm>
#include <optional>

namespace org_ops {

namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What may stand before the operator: [[:alnum:])\]}].
bool is_script_pre(char c) { return is_ascii_alnum(c) || c == ')' || c == ']' || c == '}'; }

// A single-character body: [[:alnum:]*+\-].
bool is_single_body(char c) { return is_ascii_alnum(c) || c == '*' || c == '+' || c == '-'; }

// One script: the operator, its body and the end of the whole match.
struct Script {
    std::size_t op = 0;
    std::size_t body_start = 0, body_end = 0;
    std::size_t end = 0;
};

// Whether a braced body is UTF-8: bytes that are not match nothing, not even
// [^}]. Bodies that end at the same "}" share the answer (each starts after
// an ASCII "{", where decoding is in step), so a run of openers before one
// far "}" is read once.
class BodyCheck {
public:
    bool valid(std::string_view part, std::size_t start, std::size_t end) {
        if (end == end_ && start >= start_) {
            if (bad_ == std::string_view::npos) return true;
            if (start <= bad_) return false;
        }
        const auto bad = platform::unicode::first_invalid_utf8(part.substr(start, end - start));
        start_ = start;
        end_ = end;
        bad_ = bad ? start + *bad : std::string_view::npos;
        return !bad;
    }

private:
    std::size_t start_ = 0;
    std::size_t end_ = std::string_view::npos;
    std::size_t bad_ = std::string_view::npos;
};

// The leftmost match starting at or after `from` in `part` of
//   braced:  ([[:alnum:])\]}])([_^])\{([^}]+)\}
//   single:  ([[:alnum:])\]}])([_^])([[:alnum:]*+\-])
// The classes are ASCII, so the bytes are read as they are. `close` finds the
// "}" after a brace; its queries only move forward.
std::optional<Script> next_script(std::string_view part, std::size_t from, bool single, detail::ForwardFinder& close,
                                  BodyCheck& bodies) {
    for (std::size_t op = from + 1; op + 1 < part.size(); ++op) {
        if (part[op] != '_' && part[op] != '^') continue;
        if (!is_script_pre(part[op - 1])) continue;
        if (single) {
            if (is_single_body(part[op + 1])) return Script{op, op + 1, op + 2, op + 2};
            continue;
        }
        if (part[op + 1] != '{') continue;
        const std::size_t brace = close.find(op + 2);
        if (brace == std::string_view::npos || brace >= part.size()) continue;
        if (brace == op + 2 || !bodies.valid(part, op + 2, brace)) continue;
        return Script{op, op + 2, brace, brace + 1};
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

std::vector<OrgSubSuperMatch> sub_superscripts_in(std::string_view text, const MarkupExclusion& ex,
                                                  SubSuperMode mode) {
    std::vector<OrgSubSuperMatch> out;
    if (mode == SubSuperMode::Off) return out;
    const Window window = ex.window();
    if (text.substr(0, window.to).find_first_of("_^", window.from) == std::string_view::npos) return out;

    auto collect = [&](bool single, std::size_t braced_count) {
        // A braced body may run over line ends, but only to the first "}": a
        // match starting in the window ends at the latest just after the first
        // "}" at or after the window's end.
        std::size_t limit = window.to;
        if (!single && window.to < text.size()) {
            const std::size_t brace = text.find('}', window.to);
            if (brace != std::string_view::npos) limit = brace + 1;
        }
        const std::string_view part = text.substr(0, limit);
        detail::ForwardFinder close(part, "}");
        BodyCheck bodies;
        std::size_t from = window.from;
        while (auto found = next_script(part, from, single, close, bodies)) {
            const Script& m = *found;
            if (m.op - 1 >= window.to) break;
            from = m.end;
            if (ex.excluded(m.op)) continue;
            if (single) {
                // Braced records come first, sorted and disjoint: the last one
                // starting at or before the operator is the only one that can hold it.
                auto first = out.begin();
                auto last = first + static_cast<std::ptrdiff_t>(braced_count);
                auto it = std::upper_bound(first, last, m.op,
                                           [](std::size_t v, const OrgSubSuperMatch& r) { return v < r.start; });
                if (it != first && m.body_end <= std::prev(it)->end) continue;
            }
            OrgSubSuperMatch r;
            r.body = std::string(text.substr(m.body_start, m.body_end - m.body_start));
            r.start = m.op;
            r.end = m.end;
            r.body_start = m.body_start;
            r.body_end = m.body_end;
            r.is_superscript = text[m.op] == '^';
            out.push_back(std::move(r));
        }
    };
    collect(false, 0);
    if (mode == SubSuperMode::All) collect(true, out.size());

    std::stable_sort(out.begin(), out.end(),
                     [](const OrgSubSuperMatch& a, const OrgSubSuperMatch& b) { return a.start < b.start; });
    return out;
}

}  // namespace detail

std::vector<OrgSubSuperMatch> compute_sub_superscript_ranges(std::string_view text, SubSuperMode mode) {
    if (mode == SubSuperMode::Off) return {};
    if (text.find_first_of("_^") == std::string_view::npos) return {};
    detail::MarkupExclusion ex(text, detail::code_spans_in(text, {0, text.size()}));
    ex.exclude_latex(detail::scan_latex_fragments(text, ex));
    return detail::sub_superscripts_in(text, ex, mode);
}

}  // namespace org_ops
