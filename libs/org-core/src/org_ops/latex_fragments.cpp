#include "org_core/org_ops/inline_markup.hpp"

#include "markup_context.hpp"
#include "text_util.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace org_ops {

namespace {

bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool may_follow_dollar(char c) {
    switch (c) {
    case '\t': case '\n': case '\f': case '\r': case ' ': case '!': case '"': case '\'': case ')':
    case ',': case '.': case ':': case ';': case '?': case ']': case '}':
        return true;
    default:
        return false;
    }
}

// A "$" at q can close an inline fragment whatever opened it: the character
// before it is not blank and the one after it ends a word.
bool closes_dollar(std::string_view text, std::size_t q) {
    return text[q] == '$' && q > 0 && !is_space_byte(text[q - 1]) &&
           (q + 1 == text.size() || may_follow_dollar(text[q + 1]));
}

// Where a fragment starting before `at` must end: at the start of the first
// line after the one holding `at` that ends the paragraph (a blank line, a
// heading, a block's begin or end line). With `blank_lines` false only
// headings and block lines count (environments may hold blank lines).
// Queries move forward; an answer stays good until a query passes it.
class ParagraphEnd {
public:
    ParagraphEnd(std::string_view text, bool blank_lines) : text_(text), blank_lines_(blank_lines) {}

    std::size_t after(std::size_t at) {
        if (valid_ && at >= from_ && at < end_) return end_;
        from_ = at;
        valid_ = true;
        std::size_t line = text_.find('\n', at);
        while (line != std::string_view::npos) {
            const std::size_t start = line + 1;
            std::size_t stop = text_.find('\n', start);
            const std::string_view content =
                text_.substr(start, (stop == std::string_view::npos ? text_.size() : stop) - start);
            if (breaks(content)) {
                end_ = start;
                return end_;
            }
            line = stop;
        }
        end_ = text_.size() + 1;  // no break: anything up to the end
        return end_;
    }

private:
    bool breaks(std::string_view line) const {
        if (!line.empty() && line[0] == '*') {
            std::size_t i = 0;
            while (i < line.size() && line[i] == '*') ++i;
            if (i == line.size() || line[i] == ' ' || line[i] == '\t') return true;
        }
        const std::string_view rest = detail::trim_start(line);
        if (blank_lines_ && detail::trim_end(rest).empty()) return true;
        return detail::starts_with_folded(rest, "#+begin_") || detail::starts_with_folded(rest, "#+end_");
    }

    std::string_view text_;
    bool blank_lines_;
    std::size_t from_ = 0;
    std::size_t end_ = 0;
    bool valid_ = false;
};

// Verbatim and code objects ("=…=", "~…~") and bracket links of one line, as
// Org reads them: a closing marker follows a non-blank character and precedes
// the end of a word, so "=a = b=" is one object even though its content holds
// its own marker. No LaTeX starts or ends inside them.
class LiteralSpans {
public:
    explicit LiteralSpans(std::string_view text) : text_(text) {}

    bool contains(std::size_t p) {
        if (!valid_ || p < line_.start || p > line_.end) {
            line_ = line_span_at(text_, p);
            spans_ = spans_of(line_.start, line_.end);
            valid_ = true;
        }
        for (const auto& [start, end] : spans_)
            if (start <= p && p < end) return true;
        return false;
    }

private:
    static bool may_precede(char c) {
        return c == ' ' || c == '\t' || c == '-' || c == '(' || c == '{' || c == '\'' || c == '"';
    }
    static bool may_follow(char c) {
        switch (c) {
        case ' ': case '\t': case '-': case '.': case ',': case ';': case ':': case '!': case '?': case '\'':
        case '"': case ')': case '}': case '[': case '\\':
            return true;
        default:
            return false;
        }
    }

    std::vector<std::pair<std::size_t, std::size_t>> spans_of(std::size_t from, std::size_t to) const {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        std::size_t i = from;
        while (i < to) {
            const char c = text_[i];
            if (c == '[' && i + 1 < to && text_[i + 1] == '[') {
                const std::size_t close = text_.substr(0, to).find("]]", i + 2);
                if (close != std::string_view::npos) {
                    out.emplace_back(i, close + 2);
                    i = close + 2;
                    continue;
                }
            } else if ((c == '=' || c == '~') && (i == from || may_precede(text_[i - 1])) && i + 1 < to &&
                       !is_space_byte(text_[i + 1])) {
                std::size_t j = i + 2;
                for (; j < to; ++j) {
                    if (text_[j] == c && !is_space_byte(text_[j - 1]) && (j + 1 == to || may_follow(text_[j + 1])))
                        break;
                }
                if (j < to) {
                    out.emplace_back(i, j + 1);
                    i = j + 1;
                    continue;
                }
            }
            ++i;
        }
        return out;
    }

    std::string_view text_;
    LineSpan line_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    bool valid_ = false;
};

class Scanner {
public:
    Scanner(std::string_view text, const detail::MarkupExclusion& exclusion)
        : text_(text), ex_(exclusion), close_bracket_(text, "\\]"), close_paren_(text, "\\)"),
          double_dollar_(text, "$$"), brace_(text, "}"), first_text_(text, first_non_blank),
          paragraph_end_(text, true), section_end_(text, false), literal_(text), literal_close_(text) {}

    std::vector<OrgLatexFragment> run() {
        const detail::Window window = ex_.window();
        std::size_t p = window.from;
        while (p < window.to) {
            while (p < window.to && text_[p] != '\\' && text_[p] != '$') ++p;
            if (p >= window.to) break;
            if (text_[p] == '\\') {
                if (text_.substr(p, 7) == "\\begin{") {
                    p = environment(p);
                } else if (p + 1 < text_.size() && text_[p + 1] == '[') {
                    p = bracketed(p, close_bracket_, LatexDelimiter::Kind::DisplayBracket, true);
                } else if (p + 1 < text_.size() && text_[p + 1] == '(') {
                    p = bracketed(p, close_paren_, LatexDelimiter::Kind::InlineParen, false);
                } else {
                    p += 1;
                }
            } else if (p + 1 < text_.size() && text_[p + 1] == '$') {
                p = display_dollar(p);
            } else {
                p = inline_dollar(p);
            }
        }
        // The scan appends in order already; the sort only guards that.
        std::stable_sort(out_.begin(), out_.end(),
                         [](const OrgLatexFragment& a, const OrgLatexFragment& b) { return a.start < b.start; });
        return std::move(out_);
    }

private:
    std::size_t add(std::size_t start, std::size_t content_start, std::size_t content_end, std::size_t end,
                    LatexDelimiter kind, bool display) {
        out_.push_back({std::string(text_.substr(content_start, content_end - content_start)), std::move(kind),
                        start, end, display});
        return end;
    }

    // Whether a fragment from `p` to its closing delimiter at `close` may be one:
    // it neither starts nor ends inside verbatim, code or a link, and stops
    // before the paragraph (or, for environments, the section) ends.
    bool fits(std::size_t p, std::size_t close, bool environment) {
        const std::size_t limit = environment ? section_end_.after(p) : paragraph_end_.after(p);
        if (close >= limit) return false;
        return !literal_.contains(p) && !literal_close_.contains(close);
    }

    std::size_t environment(std::size_t p) {
        if (ex_.excluded(p)) return p + 1;
        // Only white space may precede "\begin" on its line.
        if (first_text_(p) < p) return p + 1;
        std::size_t close = brace_.find(p + 7);
        if (close == std::string_view::npos) return p + 1;
        std::string name(text_.substr(p + 7, close - (p + 7)));
        std::string marker = "\\end{" + name + "}";
        auto& finder = end_finders_.try_emplace(marker, marker).first->second;
        std::size_t end = finder.find(text_, p);
        if (end == std::string_view::npos || !fits(p, end, true)) return p + 1;
        LatexDelimiter kind{LatexDelimiter::Kind::Environment, name};
        return add(p, close + 1, end, end + marker.size(), std::move(kind), true);
    }

    std::size_t bracketed(std::size_t p, detail::ForwardFinder& closer, LatexDelimiter::Kind kind, bool display) {
        if (ex_.excluded(p)) return p + 2;
        std::size_t close = closer.find(p + 2);
        if (close == std::string_view::npos || !fits(p, close, false)) return p + 2;
        return add(p, p + 2, close, close + 2, LatexDelimiter{kind, {}}, display);
    }

    std::size_t display_dollar(std::size_t p) {
        if (ex_.excluded(p)) return p + 2;
        std::size_t close = double_dollar_.find(p + 2);
        if (close == std::string_view::npos || close == p + 2 || !fits(p, close, false)) return p + 2;
        return add(p, p + 2, close, close + 2, LatexDelimiter{LatexDelimiter::Kind::DisplayDollar, {}}, true);
    }

    std::size_t inline_dollar(std::size_t p) {
        if (ex_.excluded(p)) return p + 1;
        if (p > 0 && text_[p - 1] == '\\') return p + 1;
        if (p + 1 >= text_.size() || is_space_byte(text_[p + 1])) return p + 1;
        std::size_t q = next_closer(p + 1);
        if (q == std::string_view::npos) return p + 1;
        // The content may span at most three lines.
        if (line_feeds_reach(p, q, 3) || !fits(p, q, false)) return p + 1;
        return add(p, p + 1, q, q + 1, LatexDelimiter{LatexDelimiter::Kind::InlineDollar, {}}, false);
    }

    // Whether [from, to) holds at least `count` line feeds.
    bool line_feeds_reach(std::size_t from, std::size_t to, int count) const {
        for (std::size_t i = from; count > 0; ++i) {
            i = text_.find('\n', i);
            if (i == std::string_view::npos || i >= to) return false;
            --count;
        }
        return true;
    }

    // The first closing "$" at or after `from`; cached as the scan only moves on.
    std::size_t next_closer(std::size_t from) {
        if (closer_valid_ && from >= closer_from_ && (closer_ == std::string_view::npos || closer_ >= from)) {
            return closer_;
        }
        closer_from_ = from;
        closer_valid_ = true;
        std::size_t q = from;
        for (;;) {
            q = text_.find('$', q);
            if (q == std::string_view::npos || closes_dollar(text_, q)) break;
            ++q;
        }
        closer_ = q;
        return q;
    }

    struct EndFinder {
        std::string needle;
        std::size_t from = 0;
        std::size_t found = 0;
        bool valid = false;
        explicit EndFinder(std::string n) : needle(std::move(n)) {}
        std::size_t find(std::string_view text, std::size_t at) {
            if (valid && at >= from && (found == std::string_view::npos || found >= at)) return found;
            from = at;
            found = text.find(needle, at);
            valid = true;
            return found;
        }
    };

    // Offset of the first character of a line that is not white space.
    static std::size_t first_non_blank(LineSpan span, std::string_view line) {
        return span.start + (line.size() - detail::trim_start(line).size());
    }

    std::string_view text_;
    const detail::MarkupExclusion& ex_;
    detail::ForwardFinder close_bracket_;
    detail::ForwardFinder close_paren_;
    detail::ForwardFinder double_dollar_;
    detail::ForwardFinder brace_;
    detail::PerLine<std::size_t (*)(LineSpan, std::string_view)> first_text_;
    std::map<std::string, EndFinder> end_finders_;
    ParagraphEnd paragraph_end_;
    ParagraphEnd section_end_;
    LiteralSpans literal_;
    LiteralSpans literal_close_;
    std::size_t closer_from_ = 0;
    std::size_t closer_ = 0;
    bool closer_valid_ = false;
    std::vector<OrgLatexFragment> out_;
};

}  // namespace

namespace detail {

std::vector<OrgLatexFragment> scan_latex_fragments(std::string_view text, const MarkupExclusion& exclusion) {
    return Scanner(text, exclusion).run();
}

}  // namespace detail

std::vector<OrgLatexFragment> compute_latex_fragment_ranges(std::string_view text) {
    // Every fragment starts at a backslash or a dollar.
    if (text.find('\\') == std::string_view::npos && text.find('$') == std::string_view::npos) return {};
    detail::MarkupExclusion ex(text, detail::code_spans_in(text, {0, text.size()}));
    return detail::scan_latex_fragments(text, ex);
}

}  // namespace org_ops
