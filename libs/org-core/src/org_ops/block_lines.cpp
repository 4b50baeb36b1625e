/*
 * Scans Org text line by line to find each line's block context, its indent, the reference labels
 * in verbatim blocks and the switches on a code block's begin line. The per-line steps in `detail`
 * take their state from outside, and the whole-text functions run them over the lines from first
 * to last. Order matters, because a line's result depends on the markers and headings above it.
 */
#include "org_core/org_ops/line_analysers.hpp"

#include "line_scans.hpp"
#include "text_util.hpp"

#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <algorithm>
#include <limits>

namespace org_ops {

namespace {

struct BlockMarker {
    std::string_view begin;
    std::string_view end;
    BlockContext context;
};

// BlockContextState keeps a pointer to an entry of this table between calls, so the entries need
// static lifetime. No begin marker is a prefix of another, so their order does not affect the
// match.
constexpr BlockMarker kBlocks[] = {
    {"#+begin_verse", "#+end_verse", BlockContext::Verse},
    {"#+begin_quote", "#+end_quote", BlockContext::Quote},
    {"#+begin_center", "#+end_center", BlockContext::Center},
    {"#+begin_example", "#+end_example", BlockContext::Example},
    {"#+begin_src", "#+end_src", BlockContext::Src},
};

// Passes each line without its line feed, along with its byte offset. Text with n line feeds gives
// n + 1 calls: "a\n" yields "a" and an empty line, and empty text yields one empty line.
template <class F>
void for_each_line(std::string_view text, F&& each) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        each(start, text.substr(start, end - start));
        if (nl == std::string_view::npos) return;
        start = nl + 1;
    }
}

std::uint32_t saturating_u32(std::uint64_t v) {
    return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(v);
}

// A start number after "-n" or "+n": decimal digits, one leading "+" allowed.
std::optional<std::uint64_t> switch_number(std::string_view word) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    for (char c : word) {
        if (!detail::is_ascii_digit(c)) return std::nullopt;
    }
    return platform::numbers::parse_u64(word);
}

}  // namespace

namespace detail {

// Expects a line without leading white space, once per line in order. Begin and end lines
// themselves report None: "#+begin_src", "x", "#+end_src" gives None, Src, None. While a block is
// open only its own end marker is looked for, so other begin markers inside it are content.
BlockContext BlockContextState::line(std::string_view t) {
    const auto* current = static_cast<const BlockMarker*>(current_);
    if (!current) {
        for (const BlockMarker& b : kBlocks) {
            if (detail::starts_with_folded(t, b.begin)) {
                current_ = &b;
                break;
            }
        }
        return BlockContext::None;
    }
    if (detail::starts_with_folded(t, current->end)) {
        current_ = nullptr;
        return BlockContext::None;
    }
    return current->context;
}

// Differs from the last result of line() just after a begin line: that call returned None, but the
// block is already open here.
BlockContext BlockContextState::open() const {
    const auto* current = static_cast<const BlockMarker*>(current_);
    return current ? current->context : BlockContext::None;
}

VerbatimMarker verbatim_marker(std::string_view t) {
    if (detail::starts_with_folded(t, "#+begin_src") || detail::starts_with_folded(t, "#+begin_example"))
        return VerbatimMarker::begin;
    if (detail::starts_with_folded(t, "#+end_src") || detail::starts_with_folded(t, "#+end_example"))
        return VerbatimMarker::end;
    return VerbatimMarker::none;
}

// One flag covers both kinds, so an end marker of either closes the block and a second begin
// leaves it open.
bool verbatim_open_after(bool open, VerbatimMarker marker) {
    return marker == VerbatimMarker::none ? open : marker == VerbatimMarker::begin;
}

std::uint32_t line_indent(BlockContext ctx, std::string_view line, std::uint32_t& current) {
    // Tested before the heading check so that a line of code starting with stars does not change
    // the indent of the text below.
    if (ctx == BlockContext::Example || ctx == BlockContext::Src) return current;
    // A level 2 heading returns 0 itself and sets `current` to 3 for the lines after it; a quote
    // line there gets 3 + 4 = 7 without changing `current`. The sums are done in 64 bits so that
    // they clamp instead of wrapping.
    if (auto level = org_heading_level(line)) {
        current = saturating_u32(static_cast<std::uint64_t>(*level) + 1);
        return 0;
    }
    return ctx == BlockContext::Quote ? saturating_u32(std::uint64_t{current} + 4) : current;
}

void ref_labels_of_line(std::size_t start, std::string_view line, std::vector<OrgRefLabel>& out) {
    static const platform::regex::Regex ref_re(R"(\(ref:([a-zA-Z0-9_-]+)\))");
    // A cheap search that spares most lines the regex.
    if (line.find("(ref:") == std::string_view::npos) return;
    ref_re.for_each(line, [&](const platform::regex::Captures& m) {
        // Match offsets are relative to the line; adding `start` turns them into offsets in the
        // whole text.
        out.push_back({std::string(m.get(1)), start + m.start(), start + m.end()});
        return true;
    });
}

}  // namespace detail

std::vector<BlockContext> compute_block_contexts(std::string_view text) {
    std::vector<BlockContext> out;
    detail::BlockContextState state;
    for_each_line(text, [&](std::size_t, std::string_view line) { out.push_back(state.line(detail::trim_start(line))); });
    return out;
}

std::vector<std::uint32_t> compute_org_line_indents(std::string_view text) {
    std::vector<BlockContext> contexts = compute_block_contexts(text);
    std::vector<std::uint32_t> out;
    out.reserve(contexts.size());
    std::uint32_t current = 0;
    std::size_t i = 0;
    for_each_line(text, [&](std::size_t, std::string_view line) {
        // Both passes split the text with for_each_line, so `i` stays in step with the lines.
        out.push_back(detail::line_indent(contexts[i++], line, current));
    });
    return out;
}

std::vector<OrgRefLabel> compute_ref_label_ranges(std::string_view text) {
    std::vector<OrgRefLabel> out;
    bool inside = false;
    for_each_line(text, [&](std::size_t start, std::string_view line) {
        const auto marker = detail::verbatim_marker(detail::trim_start(line));
        // Labels on the marker lines themselves are not collected. A block without an end line
        // counts as open to the end of the text.
        if (inside && marker == detail::VerbatimMarker::none) detail::ref_labels_of_line(start, line, out);
        inside = detail::verbatim_open_after(inside, marker);
    });
    return out;
}

// Returns the default values when the line opens neither a src nor an example block. "#+begin_src
// c -n 20 -r" gives language "c", line_numbers 20 and remove_labels true.
CodeBlockMeta parse_code_block_meta(std::string_view line) {
    CodeBlockMeta meta;
    std::string_view t = detail::trim(line);
    bool src = detail::starts_with_folded(t, "#+begin_src");
    bool example = !src && detail::starts_with_folded(t, "#+begin_example");
    if (!src && !example) return meta;
    // 11 and 15 are the lengths of the two begin markers.
    auto words = detail::split_white_space(t.substr(src ? 11 : 15));
    std::size_t i = 0;
    // A first word that starts with a sign is a switch, so "#+begin_src -n" has no language.
    if (src && !words.empty() && words[0][0] != '+' && words[0][0] != '-') {
        meta.language = std::string(words[0]);
        i = 1;
    }
    while (i < words.size()) {
        std::string_view w = words[i++];
        if (w == "-n") {
            // Numbering starts at 1 unless a number follows. The next word is consumed only if it
            // is one, so in "-n -r" the "-r" is still read as a switch.
            meta.line_numbers = 1;
            if (i < words.size()) {
                if (auto n = switch_number(words[i])) {
                    meta.line_numbers = *n;
                    ++i;
                }
            }
        } else if (w == "+n") {
            meta.continue_numbering = true;
            if (i < words.size() && switch_number(words[i])) ++i;
        } else if (w == "-r") {
            meta.remove_labels = true;
        } else if (w == "-i") {
            meta.preserve_indent = true;
        }
    }
    return meta;
}

}  // namespace org_ops
