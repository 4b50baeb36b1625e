/*
 * Turns styled text into rows of shaped glyphs, and measures, hit-tests and paints from those
 * rows. For a Text element, request_layout fixes the style and runs, the measure callback wraps
 * and shapes at the width it is offered, prepaint aligns the rows in the final bounds and paint
 * draws them, so the steps must come in that order. The callback and the element share one layout
 * state, and an optional cache lets shaped rows serve later requests too. Runs, rows and
 * highlights all count in bytes.
 */
#include "platform/text.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/app.hpp"
#include "platform/scene.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace platform {

// State of one layout request, shared by the element and its measure callback; rows stays null
// until the text is measured or prepared rows are taken over.
struct Text::Layout {
    TextStyle style;
    std::vector<TextRun> runs;
    std::optional<float> measured_limit;  // the wrap width the rows were shaped for
    bool measured = false;
    std::shared_ptr<TextLayout> rows;
};

Text::Text(std::string text) : text_(unicode::is_valid_utf8(text) ? std::move(text) : unicode::to_valid_utf8_lossy(text)) {}

namespace {

TextRun run_for(const TextStyle& s, std::size_t len) {
    TextRun r;
    r.len = len;
    r.font = s.font();
    r.color = s.color;
    r.background = s.background_color;
    r.underline = s.underline;
    r.strikethrough = s.strikethrough;
    return r;
}

// The pieces of `runs` that cover bytes [a, b).
std::vector<TextRun> slice_runs(const std::vector<TextRun>& runs, std::size_t a, std::size_t b) {
    std::vector<TextRun> out;
    std::size_t pos = 0;
    for (auto& run : runs) {
        std::size_t ra = pos, rb = pos + run.len;
        pos = rb;
        // Runs that end at or before a are skipped, and the first that starts at or after b ends
        // the walk. Runs of 3 and 4 bytes cut to [2, 5) give pieces of 1 and 2 bytes; an empty
        // range gives none.
        if (rb <= a) continue;
        if (ra >= b) break;
        TextRun piece = run;
        piece.len = std::min(rb, b) - std::max(ra, a);
        if (piece.len) out.push_back(std::move(piece));
    }
    return out;
}

// Colors and decorations count as well as fonts, because shaped rows carry their runs into
// painting and a stale color would be drawn.
bool same_runs(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TextRun &x = a[i], &y = b[i];
        if (x.len != y.len || !(x.font == y.font) || !(x.color == y.color) || x.background != y.background ||
            x.underline != y.underline || x.strikethrough != y.strikethrough)
            return false;
    }
    return true;
}

// Whether the rows of `kept` are also those of `text` wrapped to
// `wrap`: each line fitted in one row at the kept width and `wrap` is no
// narrower, so wrapping, which only breaks less as the width grows, breaks
// nothing. A flex row measures its text at the room it offers and then lays
// it out at the width it measured; this keeps one kept layout good for both.
bool fits_unwrapped(const TextLayoutCache::Entry& kept, const std::string& text, std::optional<float> wrap) {
    if (!kept.wrap_width || !wrap || *wrap < *kept.wrap_width) return false;
    // Shaping makes at least one row per line, even an empty one, so equal counts mean that no
    // line was broken. One row kept at width 100 serves 140 but not 80.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    return kept.layout->rows().size() == lines;
}

std::size_t runs_length(const std::vector<TextRun>& runs) {
    std::size_t n = 0;
    for (auto& r : runs) n += r.len;
    return n;
}

}  // namespace

std::vector<TextRun> text_runs(std::string_view text, const TextStyle& base, const std::vector<TextHighlight>& highlights) {
    if (highlights.empty()) return {run_for(base, text.size())};
    // Each highlight edge, clamped to the text, becomes a cut, so the style is constant between
    // two cuts. Ten bytes with a highlight on [2, 5) give cuts 0, 2, 5, 10 and runs of 2, 3 and 5
    // bytes.
    std::set<std::size_t> cuts{0, text.size()};
    for (auto& h : highlights) {
        cuts.insert(std::min(h.start, text.size()));
        cuts.insert(std::min(h.end, text.size()));
    }
    std::vector<TextRun> runs;
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        std::size_t a = *it, b = *std::next(it);
        if (a == b) continue;
        TextStyle s = base;
        // Where highlights overlap, they are applied in list order on top of each other, so the
        // order of the list matters.
        for (auto& h : highlights)
            if (h.start <= a && h.end >= b) h.style.apply_to(s);
        runs.push_back(run_for(s, b - a));
    }
    return runs;
}

// ---- TextLayout

TextLayout TextLayout::shape(TextSystem& ts, const std::string& text, const std::vector<TextRun>& runs, const Font& font,
                             float font_size, float line_height, std::optional<float> wrap_width) {
    TextLayout out;
    out.line_height_ = line_height;
    out.text_len_ = text.size();
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        std::string_view line(text.data() + start, end - start);
        // Cuts are offsets within this line, from 0 to its length; each neighbouring pair becomes
        // a row, and start is added to get offsets in the whole text.
        std::vector<std::size_t> cuts{0};
        if (wrap_width)
            for (auto& b : wrap_line(ts, font, font_size, {LineFragment::of_text(line)}, *wrap_width)) cuts.push_back(b.ix);
        cuts.push_back(line.size());
        // The break search adds up single advances; kerning can make the
        // shaped line narrower, so a line wrapped once may fit whole at the
        // width it measured itself (which its box is then given).
        if (cuts.size() == 3) {
            ShapedLine whole = ts.shape_line(line, font_size, slice_runs(runs, start, end));
            if (whole.width <= *wrap_width) {
                Row row;
                row.start = start;
                row.end = end;
                row.line = std::move(whole);
                out.rows_.push_back(std::move(row));
                // With no cuts left the loop below adds nothing, so the line is not given a second
                // time.
                cuts.clear();
            }
        }
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            Row row;
            row.start = start + cuts[i];
            row.end = start + cuts[i + 1];
            row.line = ts.shape_line(std::string_view(text).substr(row.start, row.end - row.start), font_size,
                                     slice_runs(runs, row.start, row.end));
            out.rows_.push_back(std::move(row));
        }
        // The newline belongs to no row: "ab\ncd" gives rows [0, 2) and [3, 5). Text that ends in
        // a newline gets a last empty row, and empty text gets one row.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

TextLayout TextLayout::single_line(ShapedLine line, float line_height) {
    TextLayout out;
    out.line_height_ = line_height;
    out.text_len_ = line.len();
    Row row;
    row.end = line.len();
    row.line = std::move(line);
    out.rows_.push_back(std::move(row));
    return out;
}

Size TextLayout::size() const {
    float w = 0;
    for (auto& r : rows_) w = std::max(w, r.line.width);
    return {w, line_height_ * static_cast<float>(rows_.size())};
}

void TextLayout::align(TextAlign align, float width) {
    for (auto& r : rows_) {
        // Rows can be shared through the cache and still hold the offset of an earlier alignment,
        // so each starts again from 0. A row 60 wide centered in 100 gets x = 20.
        r.x = 0;
        if (align == TextAlign::center) r.x = (width - r.line.width) / 2;
        else if (align == TextAlign::right) r.x = width - r.line.width;
    }
}

// Maps a point relative to the text's origin to a byte index: at line height 20, y = 45 falls in
// row 2. Points beside the glyphs of a row give nothing, not the nearest index.
std::optional<std::size_t> TextLayout::index_for_position(Point p) const {
    if (rows_.empty() || !(line_height_ > 0) || p.y < 0) return std::nullopt;
    auto r = static_cast<std::size_t>(std::floor(p.y / line_height_));
    if (r >= rows_.size()) return std::nullopt;
    const Row& row = rows_[r];
    auto local = row.line.index_for_x(p.x - row.x);
    if (!local) return std::nullopt;
    return row.start + *local;
}

// At a soft wrap one index is both the end of a row and the start of the next. With rows [0, 2)
// and [2, 4), index 2 gives the start of the second row, or the end of the first if trailing is
// set. The text's length is a valid index, so a caret can stand after the last character.
std::optional<Point> TextLayout::position_for_index(std::size_t index, bool trailing) const {
    if (index > text_len_) return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        bool inside = trailing ? (row.start < index && index <= row.end) : (row.start <= index && index < row.end);
        if (inside) {
            found = r;
            break;
        }
        if (row.start <= index && index <= row.end) found = r;  // an end of a row: kept unless a better row follows
    }
    if (!found) return std::nullopt;
    const Row& row = rows_[*found];
    return Point{row.x + row.line.x_for_index(index - row.start), line_height_ * static_cast<float>(*found)};
}

void TextLayout::paint(Point origin, Scene& scene) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        Point at{origin.x + row.x, origin.y + line_height_ * static_cast<float>(r)};
        // The background goes in first so that the row's own glyphs are drawn over it.
        row.line.paint_background(at, line_height_, scene);
        row.line.paint(at, line_height_, scene);
    }
}

// ---- Text

LayoutId Text::request_layout(Window& window, App& app) {
    layout_ = std::make_shared<Layout>();
    layout_->style = window.text_style();
    // Prepared rows are never wrapped again, so the box takes their exact size and must not
    // shrink.
    if (prepared_) {
        layout_->rows = prepared_;
        layout_->measured = true;
        Style s;
        Size size = prepared_->size();
        s.width = px(size.width);
        s.height = px(size.height);
        s.flex_shrink = 0;
        return window.request_layout(s, {});
    }
    // Explicit runs count only if they cover the text exactly; otherwise the runs are built from
    // the highlights.
    layout_->runs = !runs_.empty() && runs_length(runs_) == text_.size() ? runs_ : text_runs(text_, layout_->style, highlights_);
    auto state = layout_;
    TextSystem* ts = &app.text_system();
    // The callback holds the shared state and its own copy of the text, not the element. It can
    // run several times per layout with different widths.
    return window.request_measured_layout(Style{}, [state, ts, text = text_, cache = cache_](
                                                       std::optional<float> known_w, std::optional<float>, Size available) {
        const TextStyle& s = state->style;
        float limit = known_w.value_or(available.width);
        // Without normal white space wrap stays empty, so one measurement holds for every offered
        // width.
        std::optional<float> wrap;
        if (s.white_space == WhiteSpace::normal) wrap = limit;
        if (!state->measured || state->measured_limit != wrap) {
            const Font font = s.font();
            const float lh = s.line_height_px();
            // Entries differ only in wrap width, so a change to any other shaping input discards
            // them all.
            if (cache && !(cache->font_size == s.font_size && cache->line_height == lh && cache->font == font &&
                           cache->text == text && same_runs(cache->runs, state->runs)))
                *cache = TextLayoutCache{text, state->runs, font, s.font_size, lh, {}};
            const TextLayoutCache::Entry* hit = nullptr;
            if (cache) {
                for (const auto& e : cache->entries)
                    if (e.wrap_width == wrap) {
                        hit = &e;
                        break;
                    }
                if (!hit)
                    for (const auto& e : cache->entries)
                        if (fits_unwrapped(e, text, wrap)) {
                            hit = &e;
                            break;
                        }
            }
            if (hit) {
                state->rows = hit->layout;
            } else {
                state->rows = std::make_shared<TextLayout>(TextLayout::shape(*ts, text, state->runs, font, s.font_size, lh, wrap));
                if (cache) {
                    // New entries go in front, so the one dropped is the oldest made; a hit does
                    // not move an entry forward.
                    if (cache->entries.size() >= TextLayoutCache::max_entries) cache->entries.pop_back();
                    cache->entries.insert(cache->entries.begin(), {wrap, state->rows});
                }
            }
            state->measured_limit = wrap;
            state->measured = true;
        }
        Size size = state->rows->size();
        // A width already fixed by the layout wins over the rows' own; the height always comes
        // from the rows.
        return Size{known_w.value_or(size.width), size.height};
    });
}

void Text::prepaint(Bounds bounds, Window&, App&) {
    // Alignment waits until here because the final width is not known while measuring.
    if (layout_ && layout_->rows) layout_->rows->align(layout_->style.text_align, bounds.size.width);
}

void Text::paint(Bounds bounds, Window& window, App&) {
    if (!layout_ || !layout_->rows) return;
    layout_->rows->paint(bounds.origin, window.paint_scene());
}

std::shared_ptr<const TextLayout> Text::layout() const { return layout_ ? layout_->rows : nullptr; }

}  // namespace platform
