/*
 * Turns lists of byte-range highlights into the forms text layout needs. One function flattens
 * overlapping highlights into sorted, separate pieces. Two others walk such a list from the start
 * of the text and fill its gaps, so their size ranges and styled runs cover the whole length, and
 * the last cuts a list down to a window of the text. The two covering walks keep a position that
 * never moves back, so overlapping lists should be combined before they get there.
 */
#include "base/text/inline_text.hpp"

#include <algorithm>

namespace inline_text {

using base::ByteRange;
using base::HighlightRange;
using base::HighlightRanges;
using base::InlineHighlight;

// Sweeps over the range ends: a non-empty range adds a start and an end point, and a stretch
// between neighbouring points takes the merged style of the ranges open there. [0,10) bold with
// [5,15) coloured gives [0,5) bold, [5,10) both and [10,15) coloured. Stretches with no open range
// give no entry.
HighlightRanges combine_highlights(const HighlightRanges& a, const HighlightRanges& b) {
    struct Endpoint {
        std::size_t at;
        std::size_t id;
        bool start;
    };
    std::vector<const InlineHighlight*> styles;
    std::vector<Endpoint> points;
    for (const auto* list : {&a, &b})
        for (const auto& [range, highlight] : *list) {
            if (range.empty()) continue;
            points.push_back({range.start, styles.size(), true});
            points.push_back({range.end, styles.size(), false});
            styles.push_back(&highlight);
        }
    std::stable_sort(points.begin(), points.end(), [](const Endpoint& x, const Endpoint& y) { return x.at < y.at; });

    HighlightRanges out;
    std::vector<std::size_t> active;  // in activation order
    std::size_t current = 0;
    for (const Endpoint& p : points) {
        // Points that share an offset yield no empty piece, since current has already reached that
        // offset.
        if (p.at > current && !active.empty()) {
            InlineHighlight merged;
            // For size and font family the range activated last wins, that is the one starting
            // further on. On equal starts the stable sort keeps a ahead of b, so b wins.
            for (std::size_t id : active) {
                const InlineHighlight& h = *styles[id];
                merged.style.merge(h.style);
                if (h.size) merged.size = h.size;
                if (h.font_family) merged.font_family = h.font_family;
            }
            out.push_back({ByteRange{current, p.at}, std::move(merged)});
        }
        if (p.start) active.push_back(p.id);
        else active.erase(std::find(active.begin(), active.end(), p.id));
        current = p.at;
    }
    return out;
}

std::vector<SizeRange> text_size_ranges(std::size_t length, const HighlightRanges& highlights) {
    std::vector<SizeRange> out;
    auto add = [&](std::size_t start, std::size_t end, float size) {
        if (end <= start) return;
        // Touching ranges of equal size grow into one, so a highlight that sets no size leaves no
        // seam.
        if (!out.empty() && out.back().size == size && out.back().range.end == start) out.back().range.end = end;
        else out.push_back({ByteRange{start, end}, size});
    };
    std::size_t pos = 0;
    for (const auto& [range, highlight] : highlights) {
        // pos stays within length, as std::clamp requires of its bounds. Overlap goes to the
        // earlier range: after [0,6), a range [4,8) adds just [6,8).
        std::size_t start = std::clamp(range.start, pos, length);
        std::size_t end = std::clamp(range.end, start, length);
        add(pos, start, 1.0f);
        add(start, end, highlight.size.value_or(1.0f));
        pos = std::max(pos, end);
    }
    add(pos, length, 1.0f);
    return out;
}

std::vector<platform::TextRun> text_runs(std::size_t length, const platform::TextStyle& base,
                                         const HighlightRanges& highlights) {
    platform::TextRun plain;
    plain.font = base.font();
    plain.color = base.color;
    plain.background = base.background_color;
    plain.underline = base.underline;
    plain.strikethrough = base.strikethrough;

    std::vector<platform::TextRun> out;
    auto push = [&](platform::TextRun run, std::size_t len) {
        if (!len) return;
        run.len = len;
        out.push_back(std::move(run));
    };
    std::size_t pos = 0;
    for (const auto& [range, highlight] : highlights) {
        std::size_t start = std::clamp(range.start, pos, length);
        std::size_t end = std::clamp(range.end, start, length);
        push(plain, start - pos);
        platform::TextRun run = plain;
        const platform::HighlightStyle& s = highlight.style;
        if (s.font_weight) run.font.weight = platform::FontWeight{*s.font_weight};
        if (s.font_style) run.font.style = *s.font_style;
        if (s.color) run.color = base.color.blend(*s.color);
        // Fading comes after the blend, so it scales the final alpha: a fade of 0.25 keeps 75% of
        // it.
        if (s.fade_out) run.color.a *= 1.0f - std::clamp(*s.fade_out, 0.0f, 1.0f);
        if (s.background_color) run.background = s.background_color;
        if (s.underline) run.underline = s.underline;
        if (s.strikethrough) run.strikethrough = s.strikethrough;
        if (highlight.font_family) run.font.family = *highlight.font_family;
        push(std::move(run), end - start);
        pos = std::max(pos, end);
    }
    push(plain, length - std::min(pos, length));
    return out;
}

// Clips to the window and makes offsets relative to its start: for the window 10 to 20, [8,12)
// becomes [0,2).
HighlightRanges highlights_within(const HighlightRanges& highlights, std::size_t start, std::size_t end) {
    HighlightRanges out;
    for (const auto& [range, highlight] : highlights) {
        std::size_t a = std::max(range.start, start), b = std::min(range.end, end);
        if (a < b) out.push_back({ByteRange{a - start, b - start}, highlight});
    }
    return out;
}

}  // namespace inline_text
