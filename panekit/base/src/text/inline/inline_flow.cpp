/*
 * Lays out, places and paints a paragraph whose text, images and embedded elements share the same
 * lines. During layout the items become plain measuring records, which a callback splits at
 * newlines, wraps to the offered width and turns into positioned fragments. That result sits in a
 * shared cell, where prepaint picks it up to build one child per fragment; paint then draws those
 * children, so the three passes have to run in that order. Offsets tie the stages together: a line
 * is handled as one run of bytes in which a box counts as a single byte, and each fragment keeps
 * the byte range of the item it came from.
 */
#include "base/text/inline_flow.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/link_click.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/image_size.hpp"
#include "platform/log.hpp"
#include "platform/svg.hpp"
#include "platform/unicode.hpp"
#include "platform/unicode_words.hpp"
#include "platform/window.hpp"

namespace base {

using platform::Point;
using platform::Size;

// Both ends are allowed: 0 puts the baseline at the top edge of the box and 1 at the bottom. NaN,
// infinity and anything outside that range count as no ratio, and the box is then centred in its
// line instead of sitting on the baseline.
std::optional<float> sane_baseline_ratio(std::optional<float> ratio) {
    if (!ratio || !std::isfinite(*ratio) || *ratio < 0.0f || *ratio > 1.0f) return std::nullopt;
    return ratio;
}

namespace {

// A fraction is taken of the line height even when the length is a width, so 0.5 with a 20 pixel
// line gives 10 pixels on either axis.
float resolve(const DefiniteLength& l, float line_height, float rem) {
    switch (l.unit) {
        case DefiniteLength::Unit::Pixels: return l.value;
        case DefiniteLength::Unit::Rems: return l.value * rem;
        case DefiniteLength::Unit::Fraction: return l.value * line_height;
    }
    return l.value;
}

}  // namespace

// Given sides win over the natural size. With both given the aspect is ignored; with one given the
// other follows the natural aspect, so a height of 20 for a 300 by 100 image gives 60 by 20.
Size image_box_size(FlowLength width, FlowLength height, float line_height, float rem, std::optional<Size> intrinsic) {
    // The negated test also drops NaN sizes. After this line a natural size has two positive
    // sides, which the divisions below depend on.
    if (intrinsic && !(intrinsic->width > 0 && intrinsic->height > 0)) intrinsic.reset();
    if (width && height) return {resolve(*width, line_height, rem), resolve(*height, line_height, rem)};
    if (!width && !height) {
        if (intrinsic) return *intrinsic;
        // With nothing known the placeholder is a square of three quarters of the line height, 15
        // by 15 for a 20 pixel line, and at least one pixel a side.
        return {std::max(1.0f, 0.75f * line_height), std::max(1.0f, 0.75f * line_height)};
    }
    if (height) {
        float h = resolve(*height, line_height, rem);
        // Without a natural size a lone height gives a square, while a lone width below takes the
        // line height as its height.
        return {intrinsic ? h * intrinsic->width / intrinsic->height : h, h};
    }
    float w = resolve(*width, line_height, rem);
    return {w, intrinsic ? w * intrinsic->height / intrinsic->width : line_height};
}

namespace {

// A piece of one hard line: part of a text item (no "\n" inside) or a box.
struct Segment {
    // Index into the measured items, which have the same order and count as the flow's own items;
    // prepaint uses it to find the source item again.
    std::size_t item = 0;
    std::size_t start = 0, end = 0;  // bytes of a text item; 0..1 for a box
    bool box = false;
    // A box takes one offset, so a wrap can fall before or after it but not inside it.
    std::size_t length() const { return box ? 1 : end - start; }
};
using HardLine = std::vector<Segment>;

// Splits the items at newlines only; items that follow each other without one share a line. The
// newline byte belongs to no segment. "a\n\nb" gives three lines with the middle one empty, and a
// trailing newline leaves an empty last line, which still gets a height later.
std::vector<HardLine> hard_lines(const std::vector<MeasureItem>& items) {
    std::vector<HardLine> lines(1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MeasureItem& it = items[i];
        if (!it.is_text) {
            lines.back().push_back({i, 0, 1, true});
            continue;
        }
        const std::string& text = text_of(it.text);
        std::size_t start = 0;
        while (true) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == std::string::npos ? text.size() : nl;
            // Empty stretches add no segment, so each segment covers at least one byte.
            if (end > start) lines.back().push_back({i, start, end, false});
            if (nl == std::string::npos) break;
            lines.emplace_back();
            start = nl + 1;
        }
    }
    return lines;
}

// Rounds to whole device pixels: 20.3 at scale 2 becomes 41 device pixels, or 20.5. A scale of
// zero or less leaves the value as it is.
float snap(float v, float scale) { return scale > 0 ? std::round(v * scale) / scale : v; }

// Shapes text for both wrapping and final placement, so the two work from the same runs and sizes.
// It holds references only and must not outlive the metrics and text system it was built from.
struct Shaper {
    const FlowMetrics& metrics;
    platform::TextSystem& ts;

    // A highlight that sets a size marks the text as boxed: it gets 4 pixels of extra width here
    // and in the fragments, and prepaint draws its background as a separate rounded quad.
    bool has_size(const HighlightRanges& hs) const {
        return std::any_of(hs.begin(), hs.end(), [](const HighlightRange& h) { return h.second.size.has_value(); });
    }

    // One part of equal relative size, shaped with its runs.
    platform::ShapedLine shape(const MeasureItem& item, std::size_t a, std::size_t b, float size) const {
        // The range is in bytes of the item's text, and the highlights are cut to the same range
        // so that the runs describe just this slice.
        std::string_view text = std::string_view(text_of(item.text)).substr(a, b - a);
        auto hs = inline_text::highlights_within(item.highlights, a, b);
        auto runs = inline_text::text_runs(text.size(), metrics.style, hs);
        return ts.shape_line(text, metrics.style.font_size * size, runs);
    }

    // The width of [a, b) as the wrapper sees a piece under a font family.
    float piece_width(const MeasureItem& item, std::size_t a, std::size_t b) const {
        float w = 0;
        auto hs = inline_text::highlights_within(item.highlights, a, b);
        for (const auto& part : inline_text::text_size_ranges(b - a, hs))
            w += shape(item, a + part.range.start, a + part.range.end, part.size).width;
        // The 4 pixels are the side padding, 2 on each side, which prepaint takes off again when
        // it places the text. Changing the number in one place only would make wrapping, placement
        // and painting disagree.
        return has_size(hs) ? w + 4 : w;
    }
};

struct FragmentSource {
    std::size_t offset;  // start in the hard line's concatenation
    std::size_t length;
};

// The visual lines of one hard line, as [start, end) offsets of its concatenation.
std::vector<std::pair<std::size_t, std::size_t>> visual_lines(const HardLine& line, const std::vector<MeasureItem>& items,
                                                              const Shaper& shaper, std::optional<float> wrap_width) {
    std::size_t total = 0;
    for (const auto& s : line) total += s.length();
    // Without a width the hard line stays whole, and an empty hard line gives the single range 0
    // to 0.
    if (!wrap_width) return {{0, total}};

    std::vector<platform::LineFragment> fragments;
    // The fragments' lengths have to add up to the length of the hard line, because the boundaries
    // that come back are used as offsets into it.
    for (const auto& s : line) {
        const MeasureItem& item = items[s.item];
        if (s.box) {
            fragments.push_back(platform::LineFragment::element(item.box ? item.box->width : 0, 1));
            continue;
        }
        const std::string& text = text_of(item.text);
        // Cut the segment where a highlight with a family of its own begins or ends.
        std::size_t pos = s.start;
        // Emits the text between the last position and the given one as ordinary text, which the
        // wrapper measures in the base font; nothing is added if the position has already been
        // passed.
        auto plain_until = [&](std::size_t to) {
            if (to > pos) fragments.push_back(platform::LineFragment::of_text(std::string_view(text).substr(pos, to - pos)));
            pos = std::max(pos, to);
        };
        // This needs highlights in ascending order without overlaps. An overlap would count bytes
        // twice and shift each later boundary.
        for (const auto& [range, h] : item.highlights) {
            // Highlights that keep the base family stay in the plain text. Those with their own
            // family are measured here, since the wrapper is given only the base font.
            if (!h.font_family || range.end <= s.start || range.start >= s.end) continue;
            std::size_t a = std::max(range.start, s.start), b = std::min(range.end, s.end);
            plain_until(a);
            float w = shaper.piece_width(item, a, b);
            // A piece that fits a whole line goes in as one unbreakable element, so it moves to
            // the next line rather than being split.
            if (w <= *wrap_width) {
                fragments.push_back(platform::LineFragment::element(w, b - a));
            } else {
                // Too wide for a line: words, and a word still too wide at its clusters.
                std::string_view piece = std::string_view(text).substr(a, b - a);
                // The cuts start at 0 and end at the piece's size, so neighbouring entries mark
                // the words and the gaps between them with no byte left out.
                std::vector<std::size_t> cuts{0};
                for (auto c : platform::unicode::word_boundaries(piece)) cuts.push_back(c);
                cuts.push_back(piece.size());
                for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                    std::size_t wa = a + cuts[k], wb = a + cuts[k + 1];
                    float ww = shaper.piece_width(item, wa, wb);
                    if (ww <= *wrap_width) {
                        fragments.push_back(platform::LineFragment::element(ww, wb - wa));
                        continue;
                    }
                    std::string_view word = std::string_view(text).substr(wa, wb - wa);
                    std::vector<std::size_t> g{0};
                    for (auto c : platform::unicode::grapheme_boundaries(word)) g.push_back(c);
                    g.push_back(word.size());
                    // Clusters are the smallest unit. One that is itself wider than the line still
                    // goes in whole.
                    for (std::size_t j = 0; j + 1 < g.size(); ++j)
                        fragments.push_back(platform::LineFragment::element(
                            shaper.piece_width(item, wa + g[j], wa + g[j + 1]), g[j + 1] - g[j]));
                }
            }
            pos = b;
        }
        plain_until(s.end);
    }
    const auto& style = shaper.metrics.style;
    auto boundaries = platform::wrap_line(shaper.ts, style.font(), style.font_size, fragments, *wrap_width);
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0;
    for (const auto& b : boundaries) {
        // Drops boundaries that would make an empty line or run backwards. The ranges therefore
        // rise without gaps and, with the last one added below, cover the whole hard line.
        if (b.ix <= start || b.ix >= total) continue;
        out.push_back({start, b.ix});
        start = b.ix;
    }
    out.push_back({start, total});
    return out;
}

}  // namespace

namespace {
InlineFlowLayout measure_fitted_flow(const std::vector<MeasureItem>& items, const FlowMetrics& metrics,
                                     platform::TextSystem& ts, std::optional<float> wrap_width);
}  // namespace

InlineFlowLayout measure_inline_flow(const std::vector<MeasureItem>& items, const FlowMetrics& metrics,
                                     platform::TextSystem& ts, std::optional<float> wrap_width) {
    // Counts bytes and boxes together. A flow with none takes no space at all, whereas a lone
    // newline counts as one and gives two lines.
    std::size_t total = 0;
    for (const auto& it : items) total += it.is_text ? text_of(it.text).size() : 1;
    if (total == 0) return {};

    // An image wider than a line is shown as wide as the line, its aspect kept.
    std::vector<MeasureItem> fitted;
    if (wrap_width && *wrap_width > 0) {
        const auto too_wide = [&](const MeasureItem& it) { return it.fits_line && it.box && it.box->width > *wrap_width; };
        if (std::any_of(items.begin(), items.end(), too_wide)) {
            // The items are copied only when some box has to shrink; otherwise the caller's list
            // is used directly.
            fitted = items;
            for (MeasureItem& it : fitted) {
                if (!too_wide(it)) continue;
                // An 800 by 400 image in a 200 pixel line becomes 200 by 100. The height is worked
                // out from the old width, which is still in place while the new size is being
                // built.
                it.box = platform::Size{*wrap_width, it.box->height * *wrap_width / it.box->width};
            }
        }
    }
    const std::vector<MeasureItem>& laid = fitted.empty() ? items : fitted;
    return measure_fitted_flow(laid, metrics, ts, wrap_width);
}

namespace {

InlineFlowLayout measure_fitted_flow(const std::vector<MeasureItem>& items, const FlowMetrics& metrics,
                                     platform::TextSystem& ts, std::optional<float> wrap_width) {
    InlineFlowLayout out;
    const platform::TextStyle& style = metrics.style;
    const float H = snap(style.line_height_px(), metrics.scale_factor);
    auto fid = ts.font_id(style.font());
    platform::FontMetrics fm = ts.metrics(fid ? *fid : 0, style.font_size);
    // Centres the font's ascent and descent within the line height. With a height of 20, ascent 12
    // and descent 4 the baseline is at (20 - 16) / 2 + 12 = 14.
    const float base_baseline = (H - (fm.ascent + fm.descent)) / 2 + fm.ascent;
    Shaper shaper{metrics, ts};

    float top = 0;
    for (const HardLine& line : hard_lines(items)) {
        for (auto [lo, hi] : visual_lines(line, items, shaper, wrap_width)) {
            std::vector<PositionedFragment> pieces;
            std::size_t offset = 0;
            for (const Segment& s : line) {
                std::size_t seg_lo = offset, seg_hi = offset + s.length();
                offset = seg_hi;
                // Overlap of this segment with the visual line, both in offsets of the hard line;
                // a segment that wraps shows up in several visual lines with a different part each
                // time.
                std::size_t a = std::max(seg_lo, lo), b = std::min(seg_hi, hi);
                if (a >= b) continue;
                const MeasureItem& item = items[s.item];
                if (s.box) {
                    // A box without a size cannot be placed, so this stops the program instead of
                    // guessing one.
                    if (!item.box) platform::fatal("image size should be measured before layout");
                    PositionedFragment f;
                    f.item = s.item;
                    f.width = item.box->width;
                    f.height = item.box->height;
                    f.range = {0, 1};
                    // Without a usable ratio the baseline stays unset, which the placement below
                    // reads as a request to centre the box.
                    if (auto r = sane_baseline_ratio(item.baseline_ratio)) f.baseline = f.height * *r;
                    pieces.push_back(std::move(f));
                    continue;
                }
                // Turns hard line offsets back into bytes of the item. If a segment starts at byte
                // 10 of its item and at offset 4 of the line, offset 6 is byte 12.
                std::size_t ta = s.start + (a - seg_lo), tb = s.start + (b - seg_lo);
                auto hs = inline_text::highlights_within(item.highlights, ta, tb);
                // One shaped line has a single font size, so text of mixed sizes becomes one
                // fragment per size.
                for (const auto& part : inline_text::text_size_ranges(tb - ta, hs)) {
                    std::size_t pa = ta + part.range.start, pb = ta + part.range.end;
                    PositionedFragment f;
                    f.item = s.item;
                    f.range = {pa, pb};
                    f.font_size = style.font_size * part.size;
                    f.line = shaper.shape(item, pa, pb, part.size);
                    f.boxed = shaper.has_size(inline_text::highlights_within(item.highlights, pa, pb));
                    f.width = f.line->width + (f.boxed ? 4.0f : 0.0f);
                    float ad = f.line->ascent + f.line->descent;
                    f.height = std::max(H, snap(ad, metrics.scale_factor));
                    // Spare height is split evenly above and below the glyphs, and the baseline
                    // moves down by the upper half.
                    f.baseline = f.line->ascent + (f.height - ad) / 2;
                    pieces.push_back(std::move(f));
                }
            }
            // Starting from the base font's own extents gives a line without fragments the normal
            // height and keeps small pieces from shrinking a line.
            float A = base_baseline, D = H - base_baseline, tallest = 0;
            for (const auto& p : pieces) {
                tallest = std::max(tallest, p.height);
                if (!p.baseline) continue;
                A = std::max(A, *p.baseline);
                D = std::max(D, p.height - *p.baseline);
            }
            float line_height = std::max(tallest, A + D);
            A += (line_height - A - D) / 2;
            float x = 0;
            for (auto& p : pieces) {
                p.x = x;
                p.y = p.baseline ? top + A - *p.baseline : top + (line_height - p.height) / 2;
                x += p.width;
                out.fragments.push_back(std::move(p));
            }
            out.width = std::max(out.width, x);
            top += line_height;
        }
    }
    out.height = top;
    return out;
}

}  // namespace

// ---- the element

namespace {

// Decides whether cached layouts may be reused. A style field that changes shaping has to be
// compared here, or old layouts would survive a change to it. The background counts too, because
// prepaint reads it from the cached runs.
bool same_style(const platform::TextStyle& a, const platform::TextStyle& b) {
    return a.font_family == b.font_family && a.font_size == b.font_size && a.font_weight == b.font_weight &&
           a.font_style == b.font_style && a.line_height == b.line_height && a.color == b.color &&
           a.background_color == b.background_color && a.underline == b.underline &&
           a.strikethrough == b.strikethrough && a.white_space == b.white_space;
}

// Compares texts by content, not by pointer, so a flow rebuilt with equal strings in each frame
// still finds its cached layouts.
bool same_items(const std::vector<MeasureItem>& a, const std::vector<MeasureItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const MeasureItem &x = a[i], &y = b[i];
        if (x.is_text != y.is_text || x.box != y.box || x.baseline_ratio != y.baseline_ratio ||
            text_of(x.text) != text_of(y.text) || x.highlights != y.highlights)
            return false;
    }
    return true;
}

// The layouts of an unchanged flow between frames, by wrap width (the layout
// pass may measure at a few widths).
struct FlowLayoutCache {
    std::vector<MeasureItem> items;
    platform::TextStyle style;
    float scale_factor = 0;
    // An empty width is the key of the unwrapped layout.
    std::vector<std::pair<std::optional<float>, std::shared_ptr<const InlineFlowLayout>>> layouts;
};

}  // namespace

InlineFlow::InlineFlow(platform::ElementId id, std::vector<InlineFlowItem> items, LinkClickHandler link_handler)
    : id_(std::move(id)), items_(std::move(items)), link_handler_(std::move(link_handler)) {}

// Prepares the measuring records now and leaves the measuring to a callback, since the width is
// not known yet. The callback owns or shares all it needs except the text system, which it holds
// by plain pointer and which must stay alive until layout is done.
platform::LayoutId InlineFlow::request_layout(platform::Window& window, platform::App& app) {
    const platform::TextStyle style = window.text_style();
    const float L = style.line_height_px(), R = window.rem_size();
    auto measure_items = std::make_shared<std::vector<MeasureItem>>();
    measure_items->reserve(items_.size());
    for (const auto& item : items_) {
        MeasureItem m;
        if (auto* t = std::get_if<InlineFlowItem::Text>(&item.item)) {
            m.text = t->text ? t->text : empty_text();
            m.highlights = t->highlights;
            m.is_text = true;
        } else if (auto* img = std::get_if<InlineFlowItem::Image>(&item.item)) {
            // The file's header gives the size before the pixels are decoded (off the UI thread).
            m.box = image_box_size(img->width, img->height, L, R, platform::image_natural_size(app, img->source));
            m.baseline_ratio = img->baseline_ratio;
            // Images may shrink to the line width. Embedded elements keep the size they were
            // given, even if they stick out.
            m.fits_line = true;
        } else if (auto* el = std::get_if<InlineFlowItem::Element>(&item.item)) {
            m.box = el->size;
        }
        measure_items->push_back(std::move(m));
    }
    // A new cell for each request, shared with the callback, so prepaint cannot pick up a layout
    // from an earlier request.
    layout_ = std::make_shared<Cell>();
    auto cell = layout_;
    FlowMetrics metrics{style, window.scale_factor()};
    platform::TextSystem* ts = &app.text_system();
    // An unchanged paragraph keeps its layout in its first text's state.
    std::shared_ptr<FlowLayoutCache> cache;
    for (const auto& item : items_)
        if (auto* t = std::get_if<InlineFlowItem::Text>(&item.item); t && t->state) {
            // The first text with a state supplies the cache. A flow without such a text is
            // measured anew on each call.
            cache = t->state->layout_cache<FlowLayoutCache>();
            break;
        }
    // The wrap width is left out of this test because it is the key within the cache; a change to
    // the items, style or scale makes the layouts for all widths useless at once.
    if (cache && !(cache->scale_factor == metrics.scale_factor && same_style(cache->style, style) &&
                   same_items(cache->items, *measure_items))) {
        cache->items = *measure_items;
        cache->style = style;
        cache->scale_factor = metrics.scale_factor;
        cache->layouts.clear();
    }
    return window.request_measured_layout(
        platform::Style{}, [cell, measure_items, metrics, ts, cache](std::optional<float> known_w, std::optional<float>,
                                                                     Size available) {
            // A width fixed by the layout pass comes before the available one. With nowrap, or an
            // infinite available width, the wrap stays empty and only newlines break lines.
            std::optional<float> wrap;
            if (metrics.style.white_space != platform::WhiteSpace::nowrap) {
                if (known_w) wrap = known_w;
                else if (std::isfinite(available.width)) wrap = available.width;
            }
            // The cell ends up with the layout of the last call, so the fragments prepaint sees
            // belong to the width that was measured last.
            cell->value.reset();
            if (cache)
                for (const auto& [width, layout] : cache->layouts)
                    if (width == wrap) cell->value = layout;
            if (!cell->value) {
                cell->value = std::make_shared<const InlineFlowLayout>(measure_inline_flow(*measure_items, metrics, *ts, wrap));
                if (cache) {
                    // Holds at most four widths and drops the one added first, not the one used
                    // least recently.
                    if (cache->layouts.size() >= 4) cache->layouts.erase(cache->layouts.begin());
                    cache->layouts.push_back({wrap, cell->value});
                }
            }
            return Size{cell->value->width, cell->value->height};
        });
}

void InlineFlow::prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) {
    children_.clear();
    // Nothing was measured, so no children are made and paint draws none.
    if (!layout_ || !layout_->value) return;
    const InlineFlowLayout& layout = *layout_->value;
    // Children use their index as id, so the flow's id has to be on the stack to tell them apart
    // from those of other flows. The pop at the end must be reached on each path below.
    window.push_element_id(id_);
    const Point offset = window.element_offset();
    // Children are handed to layout_as_root without the window's element offset, while the
    // backgrounds below keep the bounds as they are because paint draws them directly.
    const Point origin{bounds.origin.x - offset.x, bounds.origin.y - offset.y};
    for (const PositionedFragment& f : layout.fragments) {
        if (f.item >= items_.size()) continue;
        InlineFlowItem& item = items_[f.item];
        Point at{origin.x + f.x, origin.y + f.y};
        Child child;
        if (auto* t = std::get_if<InlineFlowItem::Text>(&item.item)) {
            const std::string& whole = text_of(t->text);
            // Each fragment gets a state holding only its own slice of the text, so ranges given
            // to it must be counted from the fragment's start.
            auto state = std::make_shared<InlineState>(share_text(whole.substr(f.range.start, f.range.length())));
            auto links = std::make_shared<std::vector<LinkRange>>();
            if (t->links)
                for (const auto& [range, link] : *t->links) {
                    // Clips the link to the fragment and shifts it: a link over bytes 5 to 20 in a
                    // fragment of 10 to 30 becomes 0 to 10. A link that wraps is present in each
                    // fragment it touches.
                    std::size_t a = std::max(range.start, f.range.start), b = std::min(range.end, f.range.end);
                    if (a < b) links->push_back({ByteRange{a - f.range.start, b - f.range.start}, link});
                }
            // This is a copy, because the layout may be cached and shared; clearing the
            // backgrounds in the original would lose them in the next frame.
            platform::ShapedLine line = f.line ? *f.line : platform::ShapedLine{};
            float width = f.width;
            if (f.boxed) {
                std::optional<Hsla> background;
                float cap = 0;
                // The first background found serves for the whole fragment. It is removed from the
                // runs so that it is not drawn a second time behind the glyphs, and the tallest
                // cap height sets the size of the quad.
                for (auto& run : line.runs) {
                    if (!background && run.background) background = run.background;
                    run.background.reset();
                    if (auto id = app.text_system().font_id(run.font))
                        cap = std::max(cap, app.text_system().metrics(*id, f.font_size).cap_height);
                }
                if (background && f.baseline) {
                    // The quad reaches from the cap height to the baseline with equal padding on
                    // both sides. With font size 16, descent 4 and cap height 11 the padding is 2
                    // + 2 = 4 and the quad is 19 high.
                    float pad = 0.125f * f.font_size + 0.5f * line.descent;
                    float y0 = bounds.origin.y + f.y + *f.baseline - cap - pad;
                    float y1 = bounds.origin.y + f.y + *f.baseline + pad;
                    child.background = std::make_pair(
                        platform::Bounds{{bounds.origin.x + f.x, y0}, {f.width, y1 - y0}}, *background);
                }
                // Moves the text in by half of the 4 pixels added in measuring; the quad keeps the
                // full width.
                at.x += 2;
                width -= 4;
            }
            child.element = Inline(platform::ElementId(static_cast<std::int64_t>(children_.size())), state, links,
                                   inline_text::highlights_within(t->highlights, f.range.start, f.range.end),
                                   link_handler_)
                                .group(t->state ? t->state : fresh_inline_state(), f.range.start)
                                .prepared(std::move(line), f.height);
            // The width is kept from going negative, which a fragment narrower than its padding
            // would otherwise cause.
            child.element.layout_as_root(at, {std::max(0.0f, width), f.height}, window, app);
        } else if (auto* img = std::get_if<InlineFlowItem::Image>(&item.item)) {
            auto index = static_cast<std::int64_t>(children_.size());
            platform::Div d = platform::div()
                                  .id(platform::ElementId(index))
                                  .w(platform::px(f.width))
                                  .h(platform::px(f.height))
                                  .child(platform::img(img->source)
                                             .size(platform::px(f.width), platform::px(f.height))
                                             .rounded(Theme::global(app).tokens.radius.md));
            if (img->link) {
                std::string url = text_of(img->link->url);
                auto handler = link_handler_;
                auto follow = [url, handler](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
                    // Ends the text selection before the link is handled, for the left and middle
                    // button alike.
                    selection::TextSelection::end(w);
                    handle_link_click(handler, url, e, w, a);
                };
                d = std::move(d)
                        .cursor(platform::CursorStyle::pointing_hand)
                        .on_click(follow)
                        .on_mouse_up(platform::MouseButton::middle,
                                     [follow](const platform::MouseUpEvent& e, platform::Window& w, platform::App& a) {
                                         // The middle button is handled on release, so a click is
                                         // put together from that one event, with the same
                                         // position and modifiers for press and release.
                                         follow(platform::ClickEvent{
                                                    platform::MouseDownEvent{e.button, e.position, e.modifiers, e.click_count}, e},
                                                w, a);
                                     });
            }
            child.element = std::move(d);
            child.element.layout_as_root(at, {f.width, f.height}, window, app);
        } else if (auto* el = std::get_if<InlineFlowItem::Element>(&item.item)) {
            // An empty element makes no child, though its space in the line stays reserved.
            if (!el->element) continue;
            // The child takes over the element and the item gives it up. As a box is never split,
            // it has one fragment and is moved once per pass.
            child.element = std::move(el->element);
            child.element.layout_as_root(at, {f.width, f.height}, window, app);
        }
        children_.push_back(std::move(child));
    }
    window.pop_element_id();
}

void InlineFlow::paint(platform::Bounds, platform::Window& window, platform::App& app) {
    // The fragments rebuild their items' selections while they paint.
    for (auto& item : items_)
        if (auto* t = std::get_if<InlineFlowItem::Text>(&item.item); t && t->state) t->state->set_selection(std::nullopt);
    const float radius = Theme::global(app).tokens.radius.md;
    // The same id as in prepaint, so that the children are painted under the ids they were laid
    // out with.
    window.push_element_id(id_);
    for (auto& child : children_) {
        // The quad goes first so that the text lies on top of it.
        if (child.background) {
            platform::Quad q;
            q.bounds = child.background->first;
            q.background = child.background->second;
            q.corner_radii = platform::Corners<float>::all(radius);
            window.paint_quad(q);
        }
        child.element.paint(window, app);
    }
    window.pop_element_id();
}

}  // namespace base
