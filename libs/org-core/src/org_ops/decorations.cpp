// The decorations of a text or of some of its lines from one shared scan.
//
// For a range, the line analysers need what the lines above leave open (a
// block, a source block, the heading above), found by one pass over the "#+"
// lines above and a walk back to the heading. The inline analysers are run
// over a window that starts early enough that nothing found above the window
// can reach into it: the window start moves back line by line, or to an
// opener above, until no emphasis search, LaTeX fragment, braced script or
// caption of the whole-text pass can run across it.

#include "org_core/org_ops/decorations.hpp"

#include "line_scans.hpp"
#include "markup_context.hpp"
#include "text_util.hpp"

#include "platform/line_feeds.hpp"

#include <algorithm>
#include <cstring>

namespace org_ops {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t line_start_of(std::string_view text, std::size_t offset) {
    if (offset == 0) return 0;
    const void* nl = ::memrchr(text.data(), '\n', offset);
    return nl == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
}

// The start of the line above the one starting at `line_start` (which is not 0).
std::size_t previous_line_start(std::string_view text, std::size_t line_start) {
    return line_start_of(text, line_start - 1);
}

// The first occurrence of `needle` starting in [lo, hi).
std::size_t first_in(std::string_view text, std::string_view needle, std::size_t lo, std::size_t hi) {
    if (lo >= hi) return npos;
    const std::size_t k = text.substr(0, std::min(text.size(), hi + needle.size() - 1)).find(needle, lo);
    return k < hi ? k : npos;
}

// What the lines above a line start leave open, from their "#+" lines.
struct LinesAbove {
    detail::BlockContextState blocks;
    bool verbatim_open = false;
    // Line starts where the source/example state changes, with the state after.
    std::vector<std::pair<std::size_t, bool>> verbatim_changes;
    // The block context after each "#+" line, for lines below it.
    std::vector<std::pair<std::size_t, BlockContext>> context_changes;
    std::vector<std::size_t> caption_lines;

    bool verbatim_open_at(std::size_t line_start) const {
        auto it = std::lower_bound(verbatim_changes.begin(), verbatim_changes.end(), line_start,
                                   [](const auto& change, std::size_t at) { return change.first < at; });
        return it == verbatim_changes.begin() ? false : std::prev(it)->second;
    }
    BlockContext context_at(std::size_t line_start) const {
        auto it = std::lower_bound(context_changes.begin(), context_changes.end(), line_start,
                                   [](const auto& change, std::size_t at) { return change.first < at; });
        return it == context_changes.begin() ? BlockContext::None : std::prev(it)->second;
    }
};

LinesAbove scan_lines_above(std::string_view text, std::size_t until) {
    LinesAbove above;
    // Most of a long note lies above what is shown: the "#" bytes are found
    // with memchr and every test that can reject one comes before any search.
    const char* const data = text.data();
    for (std::size_t from = 0; from < until;) {
        const void* hash = std::memchr(data + from, '#', until - from);
        if (hash == nullptr) break;
        const auto k = static_cast<std::size_t>(static_cast<const char*>(hash) - data);
        from = k + 1;
        if (k + 1 >= text.size() || text[k + 1] != '+') continue;
        // Only a line's first text counts: "#+" after other text is none.
        if (k > 0 && detail::is_ascii_non_blank(text[k - 1])) continue;
        // Only "#+begin…", "#+end…" and "#+caption…" lines change anything here.
        const char c = k + 2 < text.size() ? detail::lower_ascii(text[k + 2]) : '\0';
        if (c != 'b' && c != 'e' && c != 'c') continue;
        const std::size_t nl = text.find('\n', k);
        const std::size_t start = k == 0 || text[k - 1] == '\n' ? k : line_start_of(text, k);
        const std::string_view line = text.substr(start, (nl == npos ? text.size() : nl) - start);
        const std::string_view t = detail::trim_start(line);
        if (t.data() != text.data() + k) continue;
        if (c == 'c') {
            // No block begins or ends with "#+c": only captions matter here.
            if (start == k && detail::caption_can_start(text, k)) above.caption_lines.push_back(k);
            continue;
        }
        const BlockContext before = above.blocks.open();
        above.blocks.line(t);
        if (above.blocks.open() != before) above.context_changes.emplace_back(start, above.blocks.open());
        const bool open = detail::verbatim_open_after(above.verbatim_open, detail::verbatim_marker(t));
        if (open != above.verbatim_open) above.verbatim_changes.emplace_back(start, open);
        above.verbatim_open = open;
    }
    return above;
}

// The indent that the nearest heading above `line_start` carries (0 without one).
std::uint32_t heading_indent_above(std::string_view text, std::size_t line_start, const LinesAbove& above) {
    std::size_t at = line_start;
    while (at > 0) {
        at = previous_line_start(text, at);
        if (text[at] != '*') continue;
        const std::size_t nl = text.find('\n', at);
        const std::string_view line = text.substr(at, (nl == npos ? text.size() : nl) - at);
        if (!org_heading_level(line)) continue;
        const BlockContext context = above.context_at(at);
        if (context == BlockContext::Example || context == BlockContext::Src) continue;
        std::uint32_t current = 0;
        (void)detail::line_indent(context, line, current);
        return current;
    }
    return 0;
}

// ---- where the inline window may start

// An opener of a LaTeX fragment above `at` that may close below it, or npos.
std::size_t latex_opener_across(std::string_view text, std::size_t at) {
    // Inline "$...$" spans at most three lines: its opener is on the two lines above.
    if (at > 0) {
        const std::size_t one = previous_line_start(text, at);
        const std::size_t two = one > 0 ? previous_line_start(text, one) : one;
        if (const void* d = std::memchr(text.data() + two, '$', at - two))
            return static_cast<std::size_t>(static_cast<const char*>(d) - text.data());
    }
    // "\(...\)" and "\[...\]" end at the first closer: only openers after the
    // last closer above can still be open. One pass over the backslashes
    // above finds those openers and the environments begun.
    std::size_t opener_after_close[2] = {npos, npos};  // of "\(", of "\["
    std::vector<std::size_t> begins;
    for (const char* p = static_cast<const char*>(std::memchr(text.data(), '\\', at)); p != nullptr;) {
        const auto k = static_cast<std::size_t>(p - text.data());
        const char next = k + 1 < text.size() ? text[k + 1] : '\0';
        if (next == ')' || next == ']') {
            if (k + 2 <= at) opener_after_close[next == ']' ? 1 : 0] = npos;
        } else if (next == '(' || next == '[') {
            std::size_t& opener = opener_after_close[next == '[' ? 1 : 0];
            if (opener == npos) opener = k;
        } else if (text.compare(k, 7, "\\begin{") == 0) {
            begins.push_back(k);
        }
        p = k + 1 < at ? static_cast<const char*>(std::memchr(p + 1, '\\', at - k - 1)) : nullptr;
    }
    for (const std::size_t opener : opener_after_close)
        if (opener != npos) return opener;
    // "$$" pairs up from the top of the text, so only the first one is a
    // place whose pairing is known.
    if (const std::size_t dd = first_in(text, "$$", 0, at); dd != npos) return dd;
    // An environment runs to the first matching end after it; any one above
    // may still be open.
    for (auto it = begins.rbegin(); it != begins.rend(); ++it) {
        const std::size_t begin = *it;
        const std::size_t brace = text.find('}', begin + 7);
        if (brace == npos) continue;
        const std::string end_marker = "\\end{" + std::string(text.substr(begin + 7, brace - (begin + 7))) + "}";
        if (first_in(text, end_marker, begin, at) == npos) return begin;
    }
    return npos;
}

// A braced "_{" or "^{" above `at` whose body may run below it, or npos.
std::size_t braced_script_across(std::string_view text, std::size_t at) {
    const void* last_close = at == 0 ? nullptr : ::memrchr(text.data(), '}', at);
    std::size_t from = last_close == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(last_close) - text.data()) + 1;
    for (std::size_t b = first_in(text, "{", from, at); b != npos; b = first_in(text, "{", b + 1, at)) {
        if (b > 0 && (text[b - 1] == '_' || text[b - 1] == '^')) return b;
    }
    return npos;
}

std::size_t inline_window_start(std::string_view text, std::size_t at) {
    for (;;) {
        if (at == 0) return 0;
        std::size_t earlier = npos;
        if (!detail::emphasis_enters_afresh(text, at)) earlier = previous_line_start(text, at);
        if (earlier == npos) earlier = latex_opener_across(text, at);
        if (earlier == npos) earlier = braced_script_across(text, at);
        if (earlier == npos) return at;
        at = line_start_of(text, earlier);
    }
}

// A caption search enters `at` afresh unless a caption above can run to it
// (its text after blank lines, or a bracketed option over several lines).
std::size_t caption_window_start(std::string_view text, std::size_t at, const std::vector<std::size_t>& captions) {
    auto below = std::lower_bound(captions.begin(), captions.end(), at);
    for (;;) {
        if (below == captions.begin()) return at;
        // A caption's text is on the first line after its keyword that is not
        // blank, and an option ends at the first "]": one that reaches past
        // `at` ends at the last "]" above or after it, so it starts after the
        // "]" before that one.
        std::size_t from = 0;
        if (const void* last = ::memrchr(text.data(), ']', at)) {
            const auto r = static_cast<std::size_t>(static_cast<const char*>(last) - text.data());
            if (const void* before = ::memrchr(text.data(), ']', r))
                from = line_start_of(text, static_cast<std::size_t>(static_cast<const char*>(before) - text.data()));
        }
        auto first = std::lower_bound(captions.begin(), below, from);
        auto reaching = below;
        for (auto it = first; it != below; ++it) {
            auto m = detail::caption_re().captures(text, *it);
            if (m && m->start() == *it && m->end() > at) {
                reaching = it;
                break;
            }
        }
        if (reaching == below) return at;
        at = *reaching;
        below = reaching;
    }
}

template <class T>
void keep_overlapping(std::vector<T>& items, std::size_t start, std::size_t end) {
    std::erase_if(items, [&](const T& item) { return !(item.start < end && item.end > start); });
}

}  // namespace

bool inline_scan_enters_afresh(std::string_view text, std::size_t line_start) {
    return inline_window_start(text, std::min(line_start, text.size())) == line_start;
}

OrgDecorations compute_org_decorations(std::string_view text, SubSuperMode mode) {
    return compute_org_decorations_in_range(text, {0, text.size()}, mode);
}

OrgDecorations compute_org_decorations_in_range(std::string_view text, TextRange range, SubSuperMode mode) {
    OrgDecorations out;
    const std::size_t first = std::min(range.start, text.size());
    const std::size_t last = std::clamp(range.end, first, text.size());
    const LineSpan first_span = line_span_at(text, first);
    const LineSpan last_span = line_span_at(text, last);
    out.start = first_span.start;
    out.end = last_span.end < text.size() ? last_span.end + 1 : text.size();
    out.first_line = platform::text::count_line_feeds(text.substr(0, out.start));

    const LinesAbove above = scan_lines_above(text, out.start);

    // ---- inline markup, one shared scan over a window reaching back as far as needed
    const std::size_t window_start = inline_window_start(text, out.start);
    const detail::Window window{window_start, out.end};
    out.emphasis = detail::emphasis_in(text, window);
    detail::MarkupExclusion exclusion(text, out.emphasis, window, above.verbatim_open_at(window_start));
    out.latex_fragments = detail::scan_latex_fragments(text, exclusion);
    exclusion.exclude_latex(out.latex_fragments);
    out.special_symbols = detail::special_symbols_in(text, exclusion);
    out.sub_superscripts = detail::sub_superscripts_in(text, exclusion, mode);
    keep_overlapping(out.emphasis, out.start, out.end);
    keep_overlapping(out.latex_fragments, out.start, out.end);
    keep_overlapping(out.special_symbols, out.start, out.end);
    keep_overlapping(out.sub_superscripts, out.start, out.end);

    // ---- line analysers over the covered lines
    out.keyword_prefixes = detail::keyword_prefixes_in(text, out.start, out.end);
    if (text.find("#+") != npos) {
        const std::size_t from = caption_window_start(text, out.start, above.caption_lines);
        for (std::size_t at = from; at < out.end;) {
            const std::size_t k = first_in(text, "#+", at, out.end);
            if (k == npos) break;
            if (!detail::caption_can_start(text, k)) {
                at = k + 2;
                continue;
            }
            auto m = detail::caption_re().captures(text, k);
            out.captions.push_back(detail::caption_from(*m));
            at = std::max(m->end(), k + 2);
        }
        keep_overlapping(out.captions, out.start, out.end);
    }

    detail::BlockContextState blocks = above.blocks;
    bool verbatim = above.verbatim_open;
    std::uint32_t indent = heading_indent_above(text, out.start, above);
    const bool any_rule = text.find("-----") != npos;
    for (std::size_t start = out.start, line = out.first_line;; ++line) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == npos ? text.size() : nl;
        const std::string_view content = text.substr(start, end - start);
        const std::string_view t = detail::trim_start(content);
        const BlockContext context = blocks.line(t);
        out.block_contexts.push_back(context);
        out.line_indents.push_back(detail::line_indent(context, content, indent));
        const auto marker = detail::verbatim_marker(t);
        if (verbatim && marker == detail::VerbatimMarker::none) detail::ref_labels_of_line(start, content, out.ref_labels);
        verbatim = detail::verbatim_open_after(verbatim, marker);
        detail::tag_padding_of_line(start, content, out.tag_padding);
        // A final line feed starts no line of its own for the rule analyser.
        if (any_rule && start < text.size() && detail::is_horizontal_rule(content)) out.horizontal_rule_lines.push_back(line);
        if (nl == npos || start >= last_span.start) break;
        start = nl + 1;
    }
    out.metadata_block = detect_metadata_block(text);
    return out;
}

}  // namespace org_ops
