/*
 * Flattens layered highlights into styled pieces and keeps text runs in step with the text shown.
 * Highlight lists are combined by a sweep over their range ends, in which later entries override
 * earlier ones. The run helpers treat runs as laid end to end, each starting where the previous
 * one stopped, and cut them by line, colour swatch, concealed bytes or input-method marking.
 * Offsets and run lengths are in bytes.
 */
#include "base/input/highlight_composition.hpp"

#include <algorithm>
#include <set>

#include "platform/regex.hpp"

namespace input {

using platform::TextRun;

// Lays b over a: what b leaves unset keeps a's value and what it sets replaces it, except that
// colours blend and fades combine. Fades of 0.5 and 0.5 give 0.5 * 1.5 = 0.75, and the product is
// clamped to 1.
void merge_highlight_style(platform::HighlightStyle& a, const platform::HighlightStyle& b) {
    if (b.color) a.color = a.color ? a.color->blend(*b.color) : *b.color;
    if (b.font_weight) a.font_weight = b.font_weight;
    if (b.font_style) a.font_style = b.font_style;
    if (b.background_color) a.background_color = b.background_color;
    if (b.underline) a.underline = b.underline;
    if (b.strikethrough) a.strikethrough = b.strikethrough;
    if (b.fade_out) a.fade_out = a.fade_out ? std::clamp(*a.fade_out * (1 + *b.fade_out), 0.0f, 1.0f) : *b.fade_out;
}

namespace {

struct Event {
    std::size_t offset;
    std::size_t number;
    bool opening;
};

// The sweep shared by both combinations: open entries merged in number order.
HighlightList sweep(const std::vector<const HighlightEntry*>& entries) {
    // The open entries change only at events, so each stretch between two offsets gets one style.
    // {0,10} and {4,6} give {0,4}, {4,6} and {6,10}, the middle one with both styles merged.
    std::vector<Event> events;
    events.reserve(entries.size() * 2);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        events.push_back({entries[n]->range.start, n, true});
        events.push_back({entries[n]->range.end, n, false});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.offset < b.offset; });
    HighlightList out;
    std::set<std::size_t> open;
    std::size_t previous = 0;
    for (const Event& e : events) {
        if (e.offset > previous && !open.empty()) {
            platform::HighlightStyle style;
            // The set iterates in ascending number, so the entry numbered last is merged last and
            // wins.
            for (std::size_t n : open) merge_highlight_style(style, entries[n]->style);
            out.push_back({{previous, e.offset}, style});
        }
        previous = e.offset;
        if (e.opening) open.insert(e.number);
        else open.erase(e.number);
    }
    return out;
}

// Drops empty and reversed ranges; a reversed one would close before it opens and then stay open.
// The pointers refer into the list, which must outlive them.
void number(const HighlightList& list, std::vector<const HighlightEntry*>& out) {
    for (const auto& e : list)
        if (e.range.start < e.range.end) out.push_back(&e);
}

}  // namespace

HighlightList combine_highlights_ordered(const HighlightList& first, const HighlightList& second) {
    std::vector<const HighlightEntry*> entries;
    number(first, entries);
    number(second, entries);
    return sweep(entries);
}

std::optional<HighlightList> compose_decoration_collections(const HighlightList& base,
                                                            const std::vector<HighlightList>& collections,
                                                            ByteRange range) {
    HighlightList acc = base;
    // Walks backwards so that the first collection is merged last and ends up on top.
    for (auto it = collections.rbegin(); it != collections.rend(); ++it) {
        HighlightList clipped;
        for (const auto& e : *it) {
            ByteRange r{std::max(e.range.start, range.start), std::min(e.range.end, range.end)};
            if (r.start < r.end) clipped.push_back({r, e.style});
        }
        if (clipped.empty()) continue;
        // Without a base, an unstyled entry covers the range first, so the gaps between
        // decorations are part of the result: range {0,10} with a decoration at {3,5} gives {0,3},
        // {3,5} and {5,10}.
        if (acc.empty()) acc.push_back({range, {}});
        acc = combine_highlights_ordered(acc, clipped);
    }
    if (acc.empty()) return std::nullopt;
    return acc;
}

// Both lists must be in ascending order, since j never moves back. Each style rescans from j
// because one covered range may meet several styles. {2,8} against {0,3} and {5,10} gives {2,3}
// and {5,8}.
HighlightList clip_styles_to_ranges(const HighlightList& styles, const std::vector<ByteRange>& covered) {
    HighlightList out;
    std::size_t j = 0;
    for (const auto& e : styles) {
        while (j < covered.size() && covered[j].end <= e.range.start) ++j;
        for (std::size_t k = j; k < covered.size() && covered[k].start < e.range.end; ++k) {
            ByteRange r{std::max(e.range.start, covered[k].start), std::min(e.range.end, covered[k].end)};
            if (r.start < r.end) out.push_back({r, e.style});
        }
    }
    return out;
}

// The range counts from base, the runs from zero. Runs of 4 and 6 with base 2 and range {0,5} are
// cut to bytes 2 to 7, giving lengths 2 and 3.
std::vector<TextRun> runs_for_range(const std::vector<TextRun>& runs, std::size_t base, ByteRange range) {
    std::size_t ws = base + range.start, we = base + range.end;
    std::vector<TextRun> out;
    std::size_t a = 0;
    for (const auto& run : runs) {
        std::size_t b = a + run.len;
        if (a >= we) break;
        if (b > ws) {
            std::size_t len = std::min(b, we) - std::max(a, ws);
            if (len > 0) {
                TextRun piece = run;
                piece.len = len;
                out.push_back(std::move(piece));
            }
        }
        a = b;
    }
    return out;
}

// Here start is the first run's offset in the segments' coordinates. A run of 10 at offset 10 with
// a segment {12,15} splits into 2, 3 and 5. Segments must be in ascending order, as a only moves
// forward.
std::vector<TextRun> split_runs_by_bg_segments(std::size_t start, const std::vector<TextRun>& runs,
                                               const std::vector<ColorSwatch>& segments) {
    std::vector<TextRun> out;
    std::size_t run_start = start;
    auto piece = [&](const TextRun& run, std::size_t len) {
        TextRun p = run;
        p.len = len;
        return p;
    };
    for (const auto& run : runs) {
        std::size_t a = run_start, b = run_start + run.len;
        for (const auto& seg : segments) {
            if (seg.range.end <= a || seg.range.start >= b) continue;
            if (a < seg.range.start) {
                out.push_back(piece(run, seg.range.start - a));
                a = seg.range.start;
            }
            std::size_t e = std::min(b, seg.range.end);
            if (e > a) {
                TextRun over = piece(run, e - a);
                // Black text over a light swatch, white over a dark one; a lightness of exactly
                // 0.5 counts as light.
                over.color = platform::hsla(0, 0, seg.color.l >= 0.5f ? 0.0f : 1.0f, 1);
                out.push_back(std::move(over));
                a = e;
            }
        }
        if (b > a) out.push_back(piece(run, b - a));
        run_start = b;
    }
    return out;
}

std::string strip_concealed_bytes(std::string_view text, const std::vector<ByteRange>& ranges) {
    std::string out;
    std::size_t at = 0;
    for (const auto& r : ranges) {
        std::size_t s = std::min(r.start, text.size()), e = std::min(r.end, text.size());
        // Overlapping ranges must not bring back bytes already passed: "abcdef" with {1,3} and
        // {2,4} gives "aef".
        if (s < at) s = at;
        if (s > at) out.append(text.substr(at, s - at));
        at = std::max(at, e);
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

// Shortens runs to fit what strip_concealed_bytes leaves: runs of 4 and 6 with {3,6} concealed
// become 3 and 4. Hidden bytes are summed range by range, so the ranges must be disjoint.
std::vector<TextRun> adjust_runs_for_concealed(const std::vector<TextRun>& runs, const std::vector<ByteRange>& ranges) {
    std::vector<TextRun> out;
    std::size_t a = 0;
    for (const auto& run : runs) {
        std::size_t b = a + run.len, hidden = 0;
        for (const auto& r : ranges) {
            std::size_t s = std::max(a, r.start), e = std::min(b, r.end);
            if (e > s) hidden += e - s;
        }
        if (run.len > hidden) {
            TextRun kept = run;
            kept.len = run.len - hidden;
            out.push_back(std::move(kept));
        }
        a = b;
    }
    return out;
}

namespace {
bool is_boundary(std::string_view text, std::size_t i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}
}  // namespace

// Returns nothing when the runs already end on boundaries within the text, so the caller can keep
// its own. Otherwise a run that cuts a character grows to take it whole: runs of 1 and 1 over one
// two-byte character become a single run of 2.
std::optional<std::vector<TextRun>> align_runs_to_char_boundaries(std::string_view text,
                                                                  const std::vector<TextRun>& runs) {
    std::size_t c = 0;
    bool fine = true;
    for (const auto& run : runs) {
        c += run.len;
        if (c > text.size() || !is_boundary(text, c)) {
            fine = false;
            break;
        }
    }
    if (fine) return std::nullopt;
    std::vector<TextRun> out;
    c = 0;
    std::size_t p = 0;
    for (const auto& run : runs) {
        c = std::min(c + run.len, text.size());
        while (!is_boundary(text, c)) ++c;
        if (c > p) {
            TextRun r = run;
            r.len = c - p;
            out.push_back(std::move(r));
            p = c;
        }
    }
    return out;
}

// The run must span start to end. With 10, 20 and a mark at {12,15} the pieces are 2, 3 and 5
// long; a mark touching an edge leaves a zero-length piece there.
std::vector<TextRun> split_run_for_ime_underline(const TextRun& run, std::size_t start, std::size_t end,
                                                 std::optional<ByteRange> marked,
                                                 const platform::UnderlineStyle& underline) {
    if (run.len == 0) return {};
    if (!marked) return {run};
    std::size_t os = std::max(start, marked->start), oe = std::min(end, marked->end);
    if (os >= oe) return {run};
    TextRun before = run, mid = run, after = run;
    before.len = os - start;
    mid.len = oe - os;
    mid.underline = underline;
    after.len = end - oe;
    return {before, mid, after};
}

std::size_t masked_display_offset(const Rope& text, std::size_t offset) {
    // Each character takes three bytes in the masked text, so an offset after two characters
    // becomes 6.
    return 3 * text.offset_to_char(std::min(offset, text.len()));
}

std::optional<ByteRange> ime_marked_display_range(const Rope& text, std::optional<ByteRange> marked, bool masked) {
    if (!marked) return std::nullopt;
    if (!masked) return marked;
    return ByteRange{masked_display_offset(text, marked->start), masked_display_offset(text, marked->end)};
}

std::vector<std::pair<std::string, std::vector<TextRun>>> placeholder_line_runs(std::string_view placeholder,
                                                                                const std::vector<TextRun>& runs) {
    std::vector<std::pair<std::string, std::vector<TextRun>>> out;
    std::size_t offset = 0;
    while (true) {
        std::size_t nl = placeholder.find('\n', offset);
        std::string_view piece = placeholder.substr(offset, nl == std::string_view::npos ? std::string_view::npos
                                                                                         : nl - offset);
        out.emplace_back(std::string(piece), runs_for_range(runs, offset, {0, piece.size()}));
        if (nl == std::string_view::npos) break;
        // The newline is in no piece but counts in the runs' offsets, hence the extra one. A
        // trailing newline yields a last, empty line.
        offset += piece.size() + 1;
    }
    return out;
}

bool has_background(const std::vector<TextRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const TextRun& r) { return r.background.has_value(); });
}

std::optional<std::size_t> org_list_prefix_len(std::string_view line) {
    // Group 1 spans the indentation, the marker and one whitespace character: both "  - item" and
    // "12. x" give 4.
    static const platform::regex::Regex re(R"(^(\s*(?:[-+]|\d+[.)])\s))");
    auto m = re.captures(line);
    if (!m || !m->has(1)) return std::nullopt;
    return m->span(1)->end - m->span(1)->start;
}

}  // namespace input
