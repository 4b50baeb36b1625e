/*
 * Draws code blocks, with highlighting and optional line numbers. Highlights come from a cache
 * kept with the block; for a numbered block the text is rebuilt with a prefix on each line and the
 * highlights are shifted to match. The numbered text lives in its own inline state, with the
 * prefixes excluded from copying, and the code's state stays as it was. Overlapping highlights are
 * then split apart before the text is drawn.
 */
#include "text/render/code_block.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/text/inline.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

namespace base {

using platform::percent;
using platform::px;
using platform::rems;

// Reuses the stored result as long as the same highlighter asks. The lock is released while the
// highlighter runs, so a slow one does not block other readers; two threads may then both compute,
// and the later store stays.
CodeBlockHighlights cached_code_highlights(const CodeBlock& code, const CodeBlockHighlighter& highlighter) {
    if (!highlighter || !*highlighter) return {};
    auto& cache = *code.highlights;
    {
        std::lock_guard lock(cache.mutex);
        if (cache.value && cache.value->highlighter == highlighter) return cache.value->highlights;
    }
    CodeBlockHighlights found = (*highlighter)(code);
    const std::size_t length = text_of(code.code()).size();
    // Drops reversed ranges and ranges past the end of the code, so later steps can use the
    // offsets as they are.
    std::erase_if(found, [&](const auto& h) { return !(h.first.start <= h.first.end && h.first.end <= length); });
    std::lock_guard lock(cache.mutex);
    cache.value = CachedCodeBlockHighlights{highlighter, found};
    return found;
}

namespace {

std::size_t digits(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
}

// Tests before adding, so a huge first line number stops at the maximum instead of wrapping to a
// small one.
std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

}  // namespace

// Numbers the lines after dropping trailing newlines; empty code still gives one line. For
// "a\nb\n" from 9 the last number is 10, so the width is 2 and the first line reads " 9 │ a". In
// UTF-8 the bar takes three bytes, which makes the prefixes [0,7) and [9,16), while line_starts
// holds 0 and 2, offsets in the original code.
NumberedCode number_code_lines(const std::string& code, std::size_t line_start) {
    std::string_view body(code);
    while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    std::vector<std::string_view> lines;
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (true) {
        std::size_t nl = body.find('\n', pos);
        starts.push_back(pos);
        lines.push_back(body.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    const std::size_t width = digits(saturating_add(line_start, lines.size() - 1));
    NumberedCode out;
    out.line_starts = starts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out.text += '\n';
        std::size_t start = out.text.size();
        out.text += fmt::format("{:>{}} \u2502 ", saturating_add(line_start, i), width);
        out.prefixes.push_back({start, out.text.size()});
        out.text += lines[i];
    }
    return out;
}

namespace {

HighlightRanges plain_highlights(const CodeBlockHighlights& highlights) {
    HighlightRanges out;
    for (const auto& [range, style] : highlights) out.push_back({range, InlineHighlight{style, std::nullopt, std::nullopt}});
    return out;
}

// The code's highlights moved into the numbered text: cut at line ends,
// shifted past the prefixes, with the prefixes in the muted colour.
HighlightRanges numbered_highlights(const NumberedCode& numbered, const std::string& code,
                                    const CodeBlockHighlights& highlights, Hsla muted) {
    HighlightRanges out;
    InlineHighlight number;
    number.style.color = muted;
    for (const auto& p : numbered.prefixes) out.push_back({p, number});
    const auto& starts = numbered.line_starts;
    for (const auto& [range, style] : highlights) {
        // A highlight is cut once per line it touches. In the example of number_code_lines, [0,3)
        // covers both lines and becomes [7,8) and [16,17), leaving out the newline and the second
        // prefix.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::size_t line_start = starts[i];
            std::size_t line_end = code.find('\n', line_start);
            if (line_end == std::string::npos) line_end = code.size();
            std::size_t a = std::max(range.start, line_start), b = std::min(range.end, line_end);
            if (a >= b) continue;
            std::size_t shift = numbered.prefixes[i].end;
            ByteRange piece{shift + (a - line_start), shift + (b - line_start)};
            if (piece.end > numbered.text.size()) continue;
            out.push_back({piece, InlineHighlight{style, std::nullopt, std::nullopt}});
        }
    }
    // The prefixes were all added first, so sorting brings them back into text order among the
    // pieces.
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first.start < y.first.start; });
    return out;
}

}  // namespace

platform::AnyElement render_code_block(const CodeBlock& code, BlockRenderOptions options, const NodeContext& context,
                                       platform::Window& window, platform::App& app) {
    (void)window;
    const TextViewStyle& style = context.style;
    CodeBlockHighlights highlights = cached_code_highlights(code, context.code_block_highlighter);
    SharedInlineState state = code.state;
    HighlightRanges shown;
    if (code.line_start) {
        // Keeps the shared string alive for as long as text refers to it.
        const SharedText code_text = code.code();
        const std::string& text = text_of(code_text);
        NumberedCode numbered = number_code_lines(text, *code.line_start);
        shown = numbered_highlights(numbered, text, highlights, style.muted_foreground);
        state = code.gutter_state;
        state->with_fields([&](InlineState::Fields& f) {
            // An unchanged text keeps its selection from one drawing to the next. A changed one
            // drops it, since the old offsets would point at other characters. The highlights were
            // computed above because the text is moved away here.
            if (!f.text || *f.text != numbered.text) {
                f.selection.reset();
                f.text = share_text(std::move(numbered.text));
            }
            // text_for_copy skips these ranges, so copied code comes without line numbers.
            f.excluded = numbered.prefixes;
        });
    } else {
        shown = plain_highlights(highlights);
    }
    // The highlighter may hand overlapping ranges; the text's runs need them apart.
    shown = inline_text::combine_highlights(shown, {});

    const Theme theme = Theme::global(app);
    platform::Div block = platform::div()
                              .id(platform::ElementId("codeblock", options.ix))
                              .w(percent(100))
                              .min_w(px(0))
                              .p(rems(0.75f))
                              .bg(style.code_background)
                              .font_family(*theme.tokens.typography.mono_font_family)
                              .text_size(theme.tokens.typography.code.size);
    // The style's own refinement goes over the defaults above, and the joining below must come
    // after it, or a custom padding or radius would reopen the seams between pieces.
    block.style().refine(style.code_block);
    // The pieces of one long block join into one box: no padding, gap or
    // rounding where they meet.
    const bool above = joins_above(code.piece), below = joins_below(code.piece);
    if (above || below) {
        platform::Corners<float> corners = block.style().corner_radii.value_or(platform::Corners<float>{});
        if (above) {
            block.style().padding_top = px(0);
            corners.top_left = corners.top_right = 0;
        }
        if (below) {
            block.style().padding_bottom = px(0);
            corners.bottom_left = corners.bottom_right = 0;
        }
        block.style().corner_radii = corners;
    }
    block = std::move(block).child(Inline("code", state, nullptr, std::move(shown), context.on_link_click));
    if (context.code_block_actions && *context.code_block_actions) {
        block = std::move(block).child(platform::div()
                                           .id("actions")
                                           .absolute()
                                           .inset(rems(0.5f), rems(0.5f), platform::auto_length(), platform::auto_length())
                                           .bg(style.code_background)
                                           .rounded(theme.tokens.radius.md)
                                           .child((*context.code_block_actions)(code, window, app)));
    }
    return platform::div()
        .w(percent(100))
        .min_w(px(0))
        .style([&](platform::StyleRefinement& s) {
            // A piece that continues below leaves no gap, so the pieces of one block touch.
            const bool gap = !options.is_last && !joins_below(code.piece);
            s.padding_bottom = gap ? rems(style.paragraph_gap) : px(0);
        })
        .child(std::move(block));
}

}  // namespace base
