/*
 * Builds what one frame needs before painting. prepaint_text brings the display map up to date,
 * settles gutter and wrap width, picks the visible lines, merges highlights into text runs and
 * shapes the wrap rows; cursors, paths, hitboxes and gutter items are then derived from the
 * finished LastLayout. Text offsets index core.text, while display offsets index the shown text
 * and differ from them when it is masked; visible_start, visible_end and line_starts hold display
 * offsets. Besides returning the state it changes the view: pending scroll, inline widgets,
 * finished animations and the scrollbar record.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/input/highlight_composition.hpp"
#include "base/input/range_paths.hpp"
#include "base/input/scroll_metrics.hpp"
#include "base/input/text_element.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"

namespace input {

using platform::Bounds;
using Pt = platform::Point;
using platform::ShapedLine;
using platform::TextRun;

namespace {

// Lines of this many bytes or more get no syntax styles: one of 10,000 bytes is still highlighted,
// one of 10,001 is not.
constexpr std::size_t long_line_bytes = 10'001;

std::size_t digits(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
}

// Shapes a whole string in one colour. The single run has to cover the full byte length of the
// text, and empty text is passed with no run instead of one of length 0.
struct Shaper {
    platform::TextSystem& ts;
    platform::Font font;
    float size;
    ShapedLine operator()(std::string_view text, platform::Hsla color) const {
        TextRun run;
        run.len = text.size();
        run.font = font;
        run.color = color;
        return ts.shape_line(text, size, text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{run});
    }
};

// A bullet takes three bytes in UTF-8, so four characters become 12 bytes. This is why masked text
// needs display offsets apart from its text offsets.
std::string bullets(std::size_t chars) {
    std::string out;
    out.reserve(chars * 3);
    for (std::size_t i = 0; i < chars; ++i) out += "\u2022";
    return out;
}

// The text of buffer line `line` as shown (bullets when masked).
std::string shown_line(const InputCore& core, std::size_t line) {
    std::string s = slice_line(core.text, line);
    if (!core.masked) return s;
    // Counts characters, not bytes: two letters of two bytes each show as two bullets, not four.
    return bullets(core.text.offset_to_char(line_end_offset(core.text, line)) -
                   core.text.offset_to_char(line_start_offset(core.text, line)));
}

// The order matters: the highlight colour is blended in first, and fading and dimming then scale
// the alpha of the result. An opaque colour with a fade_out of 0.6 ends at 0.4, and at 0.2 when
// the field is also disabled.
platform::TextRun styled_run(const platform::TextStyle& base, platform::Hsla color, const platform::HighlightStyle& h,
                             bool disabled, std::size_t len) {
    TextRun r;
    r.len = len;
    r.font = base.font();
    r.color = color;
    if (h.font_weight) r.font.weight.value = *h.font_weight;
    if (h.font_style) r.font.style = *h.font_style;
    if (h.color) r.color = r.color.blend(*h.color);
    if (h.fade_out) r.color.a *= 1 - std::clamp(*h.fade_out, 0.0f, 1.0f);
    r.background = h.background_color;
    r.underline = h.underline;
    r.strikethrough = h.strikethrough;
    if (disabled) r.color.a *= 0.5f;
    return r;
}

// Leading "*"s followed by a blank.
std::optional<std::size_t> heading_stars(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '*') ++n;
    // "** note" gives 2, while "***" alone and "*bold*" give none, since a blank must follow the
    // last star.
    if (n == 0 || n >= line.size() || line[n] != ' ') return std::nullopt;
    return n;
}

// Lines shown above the target of a jump.
constexpr std::size_t jump_lines_above = 3;

// Scrolls `view.reveal_offset` into view by this frame's display map and clears it.
void reveal_in_view(const InputCore& core, TextViewState& view, float element_h, float lh, std::size_t rows,
                    bool editor_mode) {
    // The text may have become shorter since the reveal was asked for, so the offset is held to
    // its end.
    const std::size_t offset = std::min(*view.reveal_offset, core.text.len());
    view.reveal_offset.reset();
    const bool near_top = std::exchange(view.reveal_near_top, false);
    // The request is already cleared at this point, so a kept scroll position drops the reveal
    // instead of putting it off to a later frame.
    if (view.keep_scroll_position) return;
    DisplayMap& map = view.map();
    const std::size_t line = core.text.offset_to_line(offset);
    // The line's first display row plus the wrap row within the line: a target in the second row
    // of a line that starts at row 40 lies at 41 * 20 = 820 with a line height of 20.
    const float row_y = lh * float(map.buffer_line_to_display_row(line) +
                                   map.wrapper().offset_to_display_point(offset).local_row);
    const std::size_t visible_rows = std::size_t(std::max(0.0f, element_h / lh));
    const float margin = cursor_surrounding_padding(view.mode.auto_grow_layout() != nullptr,
                                                    view.cursor_surrounding_lines, visible_rows, lh);
    // Starts from a scroll already pending, such as the one that holds the view in place after a
    // rewrap, so the reveal moves on from there and does not undo it.
    ScrollOffset next = view.pending_scroll.value_or(
        ScrollOffset{view.scroll_handle.offset().x, view.scroll_handle.offset().y});
    // Judged by what was shown before the move: the cursor's own scroll may
    // already have brought the target to the nearest edge.
    const float shown_y = view.scroll_handle.offset().y;
    const bool outside = row_y - margin < -shown_y || row_y + lh + margin > -shown_y + element_h;
    // Never so many lines above that a short view loses the target itself.
    const float above = std::min(std::max(margin, lh * float(jump_lines_above)), std::max(0.0f, (element_h - lh) / 2));
    // With height 400, line height 20 and margin 20, a target at 1000 seen from the top of the
    // text goes to -940 for a jump, leaving 60 above it. Otherwise the least move is made, to
    // -(1000 + 20 + 20 - 400) = -640, and a target already in view moves nothing.
    if (near_top && outside) next.y = -(row_y - above);
    else if (row_y - margin < -next.y) next.y = -(row_y - margin);
    else if (row_y + lh + margin > -next.y + element_h) next.y = -(row_y + lh + margin - element_h);
    const float content = lh * float(rows) + empty_bottom_height(editor_mode, view.empty_bottom_lines, element_h, lh);
    // The offset runs from 0 down to the height minus the content: content of 1000 in 400 allows
    // -600 to 0. Content shorter than the view allows 0 alone, which the inner min ensures;
    // without it the clamp would get a lower bound above its upper one.
    next.y = std::clamp(next.y, std::min(0.0f, element_h - content), 0.0f);
    view.pending_scroll = next;
}

// A row offset (bytes from the row's start in the buffer) as an index into
// the row's shown text, or none inside a concealed range.
std::optional<std::size_t> shown_index(std::size_t offset, const std::vector<ByteRange>& concealed) {
    // The ranges must not overlap, or shared bytes would be taken off twice. With 2 to 5
    // concealed, offset 2 stays 2, offset 3 has no place and offset 8 becomes 5.
    std::size_t removed = 0;
    for (const auto& c : concealed) {
        if (c.end <= offset) removed += c.len();
        else if (c.start < offset) return std::nullopt;
    }
    return offset - removed;
}

// The blank run before a heading's tags drawn wide enough that the tags end
// at `column` characters: the blanks share the extra room, so each keeps a
// place of its own for the caret and the pointer. Where that would take the
// tags past `max_width` (a narrow window) they stay as typed, text that wraps
// with the rest of the line.
void stretch_tag_padding(platform::ShapedLine& sl, std::string_view row_text, std::size_t row_offset,
                         const std::vector<ByteRange>& concealed, const std::vector<ByteRange>& paddings,
                         std::size_t column, float max_width) {
    for (const ByteRange& p : paddings) {
        // The paddings belong to the whole text. Those that start at or before the row are dropped
        // here, and those beyond it by the size test below, because their index falls past the
        // row's text.
        if (p.start <= row_offset || p.end <= p.start) continue;
        const auto start = shown_index(p.start - row_offset, concealed);
        const auto end = shown_index(p.end - row_offset, concealed);
        if (!start || !end || *end <= *start || *end >= row_text.size()) continue;
        std::string_view tags = row_text.substr(*end);
        while (!tags.empty() && (tags.back() == ' ' || tags.back() == '\t' || tags.back() == '\r')) tags.remove_suffix(1);
        std::size_t chars = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are skipped and a
        // two-byte letter counts once.
        for (unsigned char c : tags) chars += (c & 0xC0) != 0x80;
        auto blank = std::find_if(sl.glyphs.begin(), sl.glyphs.end(),
                                  [&](const platform::ShapedGlyph& g) { return g.index == *start; });
        auto first_tag = std::find_if(sl.glyphs.begin(), sl.glyphs.end(),
                                      [&](const platform::ShapedGlyph& g) { return g.index >= *end; });
        if (blank == sl.glyphs.end() || first_tag == sl.glyphs.end() || chars >= column) return;
        // The first tag belongs at (column - chars) blanks from the left. For column 70, tags of 6
        // characters and blanks 8 wide that is 512; tags now at 400 need 112 more. Tags already at
        // or past their place are left alone.
        const float delta = float(column - chars) * blank->advance - first_tag->x;
        if (delta <= 0 || sl.width + delta > max_width) return;
        const float run = float(*end - *start);
        // With 112 to share over a run of four blanks, the second moves by 28, the third by 56,
        // the fourth by 84 and the tags by the full 112. The first blank stays where the text
        // before it ends.
        for (auto& g : sl.glyphs) {
            if (g.index >= *end) g.x += delta;
            else if (g.index > *start) g.x += delta * float(g.index - *start) / run;
        }
        sl.width += delta;
        return;
    }
}

}  // namespace

// The scroll is settled in stages. A rewrap or a reveal may set view.pending_scroll, and the
// visible lines are chosen at that offset or at the handle's. Following the cursor needs those
// lines shaped, so it comes later and can move the offset again; a pending scroll wins over it.
// ps.lines_scroll_y records the offset the lines were chosen at, so that paint_text can notice a
// difference and ask for another frame.
PrepaintState prepaint_text(InputCore& core, TextViewState& view, const TextFrameInputs& in, Bounds bounds,
                            platform::Window& window, platform::App& app) {
    PrepaintState ps;
    LastLayout& ll = ps.last_layout;
    platform::TextSystem& ts = app.text_system();
    const platform::TextStyle& style = window.text_style();
    const float font_size = style.font_size;
    const platform::Font font = style.font();
    const Shaper shape{ts, font, font_size};
    const bool single = in.kind == FieldKind::SingleLine;
    const bool editor_mode = in.kind == FieldKind::Editor;
    const CodeEditorLayout* code = view.mode.code_editor();
    // Until the input view resolves the style, paint with the theme's colours.
    if (view.resolved_style.foreground.a == 0 && view.resolved_style.cursor_color.a == 0)
        view.resolved_style = view.editor_style.resolved(base::Theme::global(app));
    const InputEditorStyle& es = view.resolved_style;
    const Instant now = view_now(app);

    // Space advance.
    const float space_width = shape(" ", style.color).width;

    // Font update.
    DisplayMap& map = view.map();
    map.set_font(font, font_size);
    map.ensure_text_prepared(core.text);
    if (map.wrapper().line_count() != lines_len(core.text) || map.wrapper().text().len() != core.text.len()) {
        // The map missed an edit (a programmatic replacement): wrap the text afresh.
        map.wrapper_mut().wrap_all(core.text);
        map.refresh();
    }
    const float lh = style.line_height_px();
    {
        std::vector<InlineWidget> kept;
        // A widget whose range no longer fits the text is dropped. One taller than a line is
        // scaled to the line height in proportion, width first because it needs the old height:
        // 200 by 100 becomes 40 by 20 at a line height of 20.
        for (auto w : view.inline_widgets) {
            if (!is_valid_text_range(core.text, w.range)) continue;
            if (w.height > lh && w.height > 0) {
                w.width = w.width * lh / w.height;
                w.height = lh;
            }
            kept.push_back(w);
        }
        // The scaled list goes to both the view and the map, so wrapping and the placing of
        // widgets below work with the same sizes.
        view.inline_widgets = kept;
        map.set_inline_widgets(std::move(kept));
    }
    // A closing fold is entered in the map when its animation is over. Until then its lines keep
    // their rows and factor_of shrinks them; folding at the start would take them out of the
    // layout before they could be seen closing.
    if (view.fold_animation && view.fold_animation->finished(now)) {
        bool closing = !view.fold_animation->opening;
        std::size_t line = view.fold_animation->fold_line;
        view.fold_animation.reset();
        if (closing) map.set_folded(line, true);
    }
    if (view.swap_animation && now - view.swap_animation->started >= view.swap_animation->duration)
        view.swap_animation.reset();
    auto factor_of = [&](std::size_t line) {
        return view.fold_animation ? view.fold_animation->height_factor(line, now) : 1.0f;
    };

    // Display text colour.
    const bool empty = core.text.len() == 0;
    platform::Hsla text_color = style.color;
    if (core.disabled) text_color.a *= 0.5f;
    platform::Hsla placeholder_color = es.muted_foreground;
    if (core.disabled) placeholder_color.a *= 0.5f;
    const std::size_t line_count = lines_len(core.text);

    // Gutter width.
    float gutter = editor_mode ? 10.0f : 0.0f;
    // One column more than the last line number needs: 250 lines give 4. The numbers are padded on
    // the left to this count further down, so gutter and labels have to use the same value.
    const std::size_t number_digits = digits(std::max<std::size_t>(line_count, 1)) + 1;
    if (code && code->line_number) gutter = shape(std::string(number_digits, '+'), style.color).width + 10;
    // Folding and markers together still add the 18 once.
    if ((code && code->folding) || !view.gutter_markers.empty()) gutter += 18;

    // Wrap width and layout update.
    std::optional<float> wrap_width;
    // Leaves out the gutter and 10 on the right: an element 600 wide with a gutter of 60 wraps at
    // 530. Without soft wrap there is no wrap width and long lines scroll sideways.
    if (core.soft_wrap && !single) wrap_width = bounds.size.width - gutter - 10;
    if (!view.last_layout || view.last_layout->wrap_width != wrap_width ||
        view.last_layout->wrap_indent != view.wrapping_indent) {
        // What was in view stays where it was when the rows wrap anew (a
        // resize, the sidebar shown or hidden): the cursor's row at the same
        // height while it was in view, so the line being written never moves
        // away; else the line at the top of the view, not the same number of
        // rows, which in a long note shows text far from what was read.
        const float top = std::max(0.0f, -view.scroll_handle.offset().y);
        // The first frame has no earlier view to hold on to, and a scroll already pending must not
        // be replaced by the anchor.
        const bool anchored = view.last_layout && !single && !view.pending_scroll && lh > 0 &&
                              map.display_row_count() > 0;
        const std::size_t caret = std::min(core.cursor(), core.text.len());
        const std::size_t caret_line = core.text.offset_to_line(caret);
        // A function rather than a value, because it is called before and after the map rewraps
        // and gives a different row each time.
        auto caret_row = [&] {
            return map.buffer_line_to_display_row(caret_line) +
                   map.wrapper().offset_to_display_point(caret).local_row;
        };
        std::optional<float> caret_y;  // the cursor's row, from the top of the view
        if (anchored && map.visible_wrap_row_count_for_line(caret_line) > 0) {
            // The cursor's row must be wholly inside the view to serve as the anchor; a row cut by
            // an edge leaves the choice to the top line.
            const float y = lh * float(caret_row()) - top;
            if (y >= 0 && y + lh <= bounds.size.height) caret_y = y;
        }
        std::optional<std::pair<std::size_t, float>> top_line;  // the line, and how far into it
        if (anchored && !caret_y && top > 0) {
            const std::size_t row = std::min(std::size_t(top / lh), map.display_row_count() - 1);
            const std::size_t line = map.display_row_to_buffer_line(row);
            auto range = map.buffer_line_to_display_row_range(line);
            top_line = {line, top - lh * float(range ? range->start : row)};
        }
        // From this call on the map answers with the new rows, so caret_y and top_line have to be
        // measured before it.
        map.on_layout_changed(wrap_width);
        map.set_wrapping_indent(view.wrapping_indent);
        // Kept as this frame's scroll, not set on the handle: the handle
        // still clamps to the last frame's content height, which a narrower
        // width outgrows.
        const float x = view.scroll_handle.offset().x;
        // A cursor that stood 100 below the top and now sits in row 30 gives 100 - 600 = -500 at a
        // line height of 20, which puts it back at 100. The min keeps a gap from opening above the
        // first line.
        if (caret_y) view.pending_scroll = ScrollOffset{x, std::min(0.0f, *caret_y - lh * float(caret_row()))};
        else if (top_line)
            if (auto range = map.buffer_line_to_display_row_range(top_line->first)) {
                const float line_h = lh * float(range->end - range->start);
                // The line may have fewer rows than before, so the distance into it stops at its
                // last row: 80 into a line that now has two rows of 20 becomes 20.
                const float into = std::min(top_line->second, std::max(0.0f, line_h - lh));
                view.pending_scroll = ScrollOffset{x, -(lh * float(range->start) + into)};
            }
    }

    // Visible range.
    const float element_h = bounds.size.height;
    const std::size_t rows = map.display_row_count();
    // Must come after the rewrap, whose rows it reads, and before the lines are picked, because
    // its result is left in pending_scroll and read right below.
    if (view.reveal_offset && !single && rows > 0 && lh > 0) reveal_in_view(core, view, element_h, lh, rows, editor_mode);
    Pt scroll = view.pending_scroll ? Pt{view.pending_scroll->x, view.pending_scroll->y}
                                       : view.scroll_handle.offset();
    std::vector<std::size_t> visible;
    float visible_top = 0;
    std::size_t first_line = 0, end_line = 0;
    if (single) {
        visible.push_back(0);
        end_line = 1;
    } else if (rows > 0 && line_count > 0) {
        // Folded rows are not part of the text's height.
        scroll.y = clamp_auto_grow_vertical_scroll_offset(view.mode, scroll.y, lh * float(rows), element_h);
        ps.lines_scroll_y = scroll.y;
        float top = std::max(0.0f, -scroll.y), bottom = top + element_h;
        bool found = false;
        // During a fold animation lines have fractional heights, so a position cannot be turned
        // into a row by division. The heights are added up from the first line, and the loop stops
        // one line after passing the bottom edge by more than a line height.
        if (view.fold_animation) {
            float acc = 0;
            for (std::size_t line = 0; line < line_count; ++line) {
                float h = lh * float(map.visible_wrap_row_count_for_line(line)) * factor_of(line);
                if (h > 0 && acc + h >= top) {
                    if (!found) visible_top = acc, first_line = line;
                    found = true;
                    visible.push_back(line);
                    end_line = line + 1;
                    if (acc > bottom + lh) break;
                }
                acc += h;
            }
        }
        // Without an animation, rows have equal height and division finds them: top 105 and height
        // 200 at a line height of 20 give rows 5 to 16. This also serves when the walk above found
        // no line.
        if (!found) {
            std::size_t first_row = std::min(std::size_t(top / lh), rows - 1);
            std::size_t last_row = std::min(std::size_t(std::ceil(bottom / lh)), rows - 1);
            first_line = map.display_row_to_buffer_line(first_row);
            std::size_t last_line = map.display_row_to_buffer_line(last_row);
            // end_line is exclusive and takes in one line beyond the last, unless the text ends
            // there.
            end_line = std::min(line_count, last_line + 2);
            // Lines with no visible rows are folded away and skipped, so visible_lines can have
            // gaps although first_line to end_line is a plain span. Code below has to go from slot
            // to line through visible_lines.
            for (std::size_t line = first_line; line < end_line; ++line)
                if (map.visible_wrap_row_count_for_line(line) > 0) visible.push_back(line);
            // The first row in view may lie in the middle of a wrapped line. That line is laid out
            // whole, so the top goes back to its first row, which can be above the view.
            auto range = map.buffer_line_to_display_row_range(first_line);
            visible_top = lh * float(range ? range->start : first_row);
        }
    }
    ll.visible_lines = visible;
    ll.first_line = first_line;
    ll.end_line = end_line;
    std::size_t vstart = line_start_offset(core.text, first_line);
    std::size_t vend = line_end_offset(core.text, end_line == 0 ? 0 : end_line - 1);
    // Keeps the bounds as text offsets for the highlight queries, since the pair below is
    // converted for masked text.
    const std::size_t text_vstart = vstart, text_vend = vend;
    if (core.masked) vstart = masked_display_offset(core.text, vstart), vend = masked_display_offset(core.text, vend);
    ll.visible_start = vstart;
    ll.visible_end = vend;
    ll.visible_top = visible_top;
    ll.line_height = lh;
    ll.gutter_width = gutter;
    ll.space_width = space_width;
    ll.align_width = bounds.size.width;
    ll.wrap_width = wrap_width;
    ll.wrap_indent = view.wrapping_indent;
    ll.text_align = view.text_align;

    // The cursor: the end of the composition while one is open.
    const std::size_t cursor = core.cursor();

    // Highlights over the visible text (text offsets; masked text has none).
    std::optional<HighlightList> highlights;
    if (!empty && !core.masked) {
        const TextElementHooks& hooks = view.extras();
        ByteRange vis{text_vstart, text_vend};
        if (code) {
            HighlightList syntax;
            std::vector<ByteRange> covered;
            // Adds the styles of lines a to b, the break after b included, and notes the range in
            // covered. With a long line, highlighting off or no highlighter, an unstyled entry
            // stands in for the range. The finished list is clipped to covered, so folded lines
            // between two groups bring in no styles.
            auto group = [&](std::size_t a, std::size_t b, bool long_line) {
                ByteRange r{line_start_offset(core.text, a), line_start_offset(core.text, b + 1)};
                if (!long_line && view.syntax_highlighting && view.highlighter) {
                    auto got = highlighter_styles(view.highlighter, r, es.highlight_styles.get());
                    syntax.insert(syntax.end(), got.begin(), got.end());
                } else {
                    syntax.push_back({r, {}});
                }
                covered.push_back(r);
            };
            for (std::size_t i = 0; i < visible.size();) {
                std::size_t line = visible[i];
                auto len = [&](std::size_t l) { return line_end_offset(core.text, l) - line_start_offset(core.text, l); };
                if (len(line) >= long_line_bytes) {
                    group(line, line, true);
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j + 1 < visible.size() && visible[j + 1] == visible[j] + 1 && len(visible[j + 1]) < long_line_bytes)
                    ++j;
                group(line, visible[j], false);
                i = j + 1;
            }
            HighlightList diags;
            if (view.diagnostics)
                for (const DiagnosticEntry* d : view.diagnostics->range(vis)) {
                    platform::HighlightStyle s;
                    // The cap keeps the index inside the colour table: severities past the fourth
                    // level take its last colour.
                    std::size_t level = std::min<std::size_t>(std::size_t(d->severity), 3);
                    s.underline = platform::UnderlineStyle{1, es.diagnostic_colors[level], true};
                    diags.push_back({d->range, s});
                }
            HighlightList semantic = hooks.semantic_token_styles(core.text, vis, es.highlight_styles.get());
            if (auto hover = hooks.hover_definition_style(es)) syntax.push_back(*hover);
            // The hovered definition was appended at the end, so the list is put back in order of
            // start before it is combined.
            std::sort(syntax.begin(), syntax.end(),
                      [](const HighlightEntry& a, const HighlightEntry& b) { return a.range.start < b.range.start; });
            HighlightList list = combine_highlights_ordered(syntax, semantic);
            if (auto composed = compose_decoration_collections(list, hooks.decoration_layers(), vis))
                list = std::move(*composed);
            list = combine_highlights_ordered(list, diags);
            // The owner's set covers the whole text; only what meets the shown lines is combined.
            list = combine_highlights_ordered(list, view.extra_highlights.meeting(vis));
            if (view.focus_mode) {
                std::size_t cl = core.text.offset_to_line(cursor);
                auto blank = [&](std::size_t l) { return slice_line(core.text, l).empty(); };
                std::size_t p0 = cl, p1 = cl;
                while (p0 > 0 && !blank(p0 - 1)) --p0;
                while (p1 + 1 < line_count && !blank(p1 + 1)) ++p1;
                HighlightList fade;
                for (std::size_t l : visible)
                    if (l < p0 || l > p1) {
                        platform::HighlightStyle f;
                        f.fade_out = 0.6f;
                        fade.push_back({{line_start_offset(core.text, l), line_end_offset(core.text, l)}, f});
                    }
                list = combine_highlights_ordered(list, fade);
            }
            highlights = clip_styles_to_ranges(list, covered);
        } else if (auto composed = compose_decoration_collections({}, editor_mode ? hooks.decoration_layers()
                                                                                  : std::vector<HighlightList>{},
                                                                  vis)) {
            highlights = std::move(*composed);
        }
    }

    // Runs over the visible display text [vstart, vend).
    std::optional<ByteRange> marked;
    if (core.marked_range) marked = ime_marked_display_range(core.text, core.marked_range->range(), core.masked);
    // Makes the range relative to the visible text. The offsets are unsigned, so the min stops
    // them at 0 instead of letting them wrap around: 95 to 104 with the visible text starting at
    // 100 becomes 0 to 4.
    if (marked) marked = ByteRange{marked->start - std::min(marked->start, vstart), marked->end - std::min(marked->end, vstart)};
    platform::UnderlineStyle ime_underline{1, text_color, false};
    std::vector<TextRun> runs;
    {
        TextRun base;
        base.len = vend - vstart;
        base.font = font;
        base.color = text_color;
        // Without highlights one base run covers the visible text and is split where the
        // composition's underline begins and ends.
        if (!highlights || empty) {
            runs = split_run_for_ime_underline(base, 0, base.len, marked, ime_underline);
        } else {
            // Gaps between highlights take the base run.
            std::size_t at = vstart;
            auto push = [&](std::size_t s, std::size_t e, const platform::HighlightStyle& h) {
                // The undimmed colour is passed on purpose: styled_run halves the alpha of a
                // disabled field itself, and text_color would halve it twice.
                TextRun r = styled_run(style, style.color, h, core.disabled, e - s);
                for (auto& p : split_run_for_ime_underline(r, s - vstart, e - vstart, marked, ime_underline))
                    if (p.len > 0) runs.push_back(std::move(p));
            };
            for (const auto& h : *highlights) {
                // The runs must cover the visible text without gaps or overlaps, because the rows
                // cut their share out by position. Clamping the start to what is already covered
                // gives overlapping bytes to the earlier entry: 0 to 10 and 5 to 15 become 0 to 10
                // and 10 to 15.
                std::size_t s = std::clamp(h.range.start, at, vend), e = std::clamp(h.range.end, s, vend);
                if (s > at) push(at, s, {});
                if (e > s) push(s, e, h.style);
                at = std::max(at, e);
            }
            if (vend > at) push(at, vend, {});
        }
    }

    // Colour swatches (code editor).
    std::vector<ColorSwatch> swatches;
    if (editor_mode && !empty) swatches = view.extras().document_color_swatches(core.text, first_line);

    // Whitespace indicators.
    std::optional<std::pair<ShapedLine, ShapedLine>> indicators;
    if (view.show_whitespace) {
        platform::Hsla c = es.whitespace_color.value_or(es.muted_foreground);
        Shaper half{ts, font, font_size / 2};
        indicators = std::pair{half("\u2022", c), shape("\u2192", c)};
    }

    // Per-line layout.
    auto lines = std::make_shared<std::vector<LineLayout>>();
    if (empty) {
        TextRun base;
        base.font = font;
        base.color = placeholder_color;
        base.len = in.placeholder.size();
        std::vector<ShapedLine> shaped;
        bool bg = false;
        if (single) {
            shaped.push_back(ts.shape_line(in.placeholder, font_size,
                                           in.placeholder.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{base}));
        } else {
            for (auto& [text, rs] : placeholder_line_runs(in.placeholder, {base})) {
                bg = bg || has_background(rs);
                shaped.push_back(ts.shape_line(text, font_size, rs));
            }
        }
        LineLayout l = LineLayout().lines(std::move(shaped));
        l.has_background = bg;
        lines->push_back(std::move(l).with_whitespaces(indicators));
        ll.line_starts.push_back(0);
        if (!single) {
            ll.visible_lines = {0};
            ll.end_line = 1;
        }
    } else if (single) {
        std::string text = shown_line(core, 0);
        std::vector<TextRun> rs = runs;
        // Runs are cut at byte offsets and might end inside a character of several bytes; shaping
        // gets them moved to character boundaries.
        if (auto aligned = align_runs_to_char_boundaries(text, rs)) rs = std::move(*aligned);
        bool bg = has_background(rs);
        LineLayout l = LineLayout().lines({ts.shape_line(text, font_size, rs)});
        l.has_background = bg;
        lines->push_back(std::move(l).with_whitespaces(indicators));
        ll.line_starts.push_back(0);
    } else {
        // Concealed ranges: not under a widget, sorted, merged.
        std::vector<ByteRange> concealed;
        const std::size_t shown_start = visible.empty() ? 0 : line_start_offset(core.text, visible.front());
        const std::size_t shown_end = visible.empty() ? 0 : line_end_offset(core.text, visible.back()) + 1;
        for (const auto& r : view.concealed) {
            if (r.end <= shown_start || r.start >= shown_end) continue;
            // A widget needs its own bytes to stay in the row, where they are turned into blanks
            // that hold its place. Concealing them too would take that place away.
            bool under_widget = std::any_of(view.inline_widgets.begin(), view.inline_widgets.end(),
                                            [&](const InlineWidget& w) { return r.start < w.range.end && w.range.start < r.end; });
            if (!under_widget && r.start < r.end) concealed.push_back(r);
        }
        std::sort(concealed.begin(), concealed.end(), [](auto& a, auto& b) { return a.start < b.start; });
        std::vector<ByteRange> merged;
        for (const auto& r : concealed) {
            // Overlapping and touching ranges become one, as 2 to 5 and 4 to 8 become 2 to 8,
            // because the steps below subtract their lengths and would count shared bytes twice.
            if (!merged.empty() && r.start <= merged.back().end) merged.back().end = std::max(merged.back().end, r.end);
            else merged.push_back(r);
        }
        std::optional<float> org_blank;
        for (std::size_t line : visible) {
            std::size_t ls = line_start_offset(core.text, line);
            std::size_t display_ls = core.masked ? masked_display_offset(core.text, ls) : ls;
            std::string text = shown_line(core, line);
            const LineItem* item = map.wrapper().line_item(line);
            // The wrapper's rows are byte ranges of the real text and do not fit a string of
            // bullets, so a masked line is laid out as one row.
            std::vector<ByteRange> row_ranges = item && !core.masked ? item->rows.to_vector()
                                                                     : std::vector<ByteRange>{{0, text.size()}};
            std::vector<ByteRange> line_concealed;
            for (const auto& r : merged)
                if (r.end > ls && r.start < ls + text.size())
                    line_concealed.push_back({std::max(r.start, ls) - ls, std::min(r.end, ls + text.size()) - ls});
            std::vector<ShapedLine> shaped;
            bool bg = false;
            for (const ByteRange& row : row_ranges) {
                std::size_t row_end = std::min(row.end, text.size()), row_start = std::min(row.start, row_end);
                // The runs count from the start of the visible text, so the line's display offset
                // is made relative to vstart before the row's share is cut out.
                std::vector<TextRun> rs = runs_for_range(runs, display_ls - vstart, {row_start, row_end});
                if (!swatches.empty()) {
                    std::vector<ColorSwatch> local;
                    for (auto s : swatches) {
                        if (s.range.end <= vstart) continue;
                        // Swatches are shifted into the same coordinates as the runs, since the
                        // split below compares the two.
                        s.range = {s.range.start - std::min(s.range.start, vstart), s.range.end - vstart};
                        local.push_back(s);
                    }
                    rs = split_runs_by_bg_segments(display_ls - vstart + row_start, rs, local);
                }
                std::string row_text = text.substr(row_start, row_end - row_start);
                std::vector<ByteRange> row_concealed;
                for (const auto& c : line_concealed)
                    if (c.end > row_start && c.start < row_end)
                        row_concealed.push_back({std::max(c.start, row_start) - row_start, std::min(c.end, row_end) - row_start});
                // From here row_text is shorter than the row's bytes in the buffer, and offsets
                // into the row have to be reduced by the concealed bytes before them.
                row_text = strip_concealed_bytes(row_text, row_concealed);
                struct Space {
                    std::size_t start, end;
                    float width;
                };
                std::vector<Space> spaces;
                for (const auto& w : view.inline_widgets) {
                    // A widget has to lie wholly inside this row; one that reaches over a row's
                    // edge gets no space here.
                    if (w.range.start < ls + row_start || w.range.end > ls + row_end) continue;
                    std::size_t s = w.range.start - ls - row_start, e = w.range.end - ls - row_start;
                    // A widget at bytes 10 to 30 of the row, with 2 to 5 concealed before it,
                    // covers 7 to 27 of the shown text.
                    std::size_t shift = 0;
                    for (const auto& c : row_concealed)
                        if (c.end <= s) shift += c.len();
                    s -= shift, e -= shift;
                    if (e > row_text.size()) continue;
                    // Bytes are replaced one for one, so the length of the row and the offsets of
                    // its runs still hold.
                    for (std::size_t k = s; k < e; ++k) row_text[k] = ' ';
                    spaces.push_back({s, e, w.width});
                }
                // The runs lose the same bytes as the text did. This must happen before the
                // alignment and the shaping, both of which match runs against row_text.
                rs = adjust_runs_for_concealed(rs, row_concealed);
                if (auto aligned = align_runs_to_char_boundaries(row_text, rs)) rs = std::move(*aligned);
                bg = bg || has_background(rs);
                ShapedLine sl = ts.shape_line(row_text, font_size, rs);
                for (const auto& sp : spaces) {
                    auto x_at = [&](std::size_t idx) {
                        for (const auto& g : sl.glyphs)
                            if (g.index >= idx) return g.x;
                        return sl.width;
                    };
                    float xs = x_at(sp.start), xe = x_at(sp.end);
                    // The blanks are widened or narrowed to the widget's width: 20 blanks of 8
                    // take 160, so a widget 40 wide pulls the glyphs after it left by 120.
                    // Positions are read again for each widget, so a second one in the row sees
                    // the shift made by the first.
                    float delta = sp.width - (xe - xs);
                    // The first blank is kept as the glyph that marks where the widget starts; the
                    // ones behind it would otherwise lie over the text that follows.
                    std::erase_if(sl.glyphs, [&](const platform::ShapedGlyph& g) { return g.index > sp.start && g.index < sp.end; });
                    for (auto& g : sl.glyphs)
                        if (g.index >= sp.end) g.x += delta;
                    sl.width += delta;
                }
                // Lines that wrap are left out, because their tags may sit in a later row where
                // the column means nothing.
                if (view.tags_column && row_ranges.size() == 1)
                    stretch_tag_padding(sl, row_text, ls + row_start, row_concealed, map.wrapper().tag_padding_ranges(),
                                        *view.tags_column, wrap_width.value_or(bounds.size.width - gutter - 10));
                shaped.push_back(std::move(sl));
            }
            float wrap_indent_x = 0;
            if (item && item->indent > 0 && shaped.size() >= 2) {
                std::size_t b = 0, chars = 0;
                // The indent is counted in characters, while x_for_index takes a byte index. The
                // inner loop steps over UTF-8 continuation bytes, so b stops behind the last whole
                // character.
                while (b < text.size() && chars < item->indent) {
                    ++b;
                    while (b < text.size() && (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) ++b;
                    ++chars;
                }
                wrap_indent_x = shaped[0].x_for_index(b);
            }
            LineLayout l = LineLayout().lines(std::move(shaped)).with_concealed(line_concealed, text.size())
                               .with_whitespaces(indicators);
            l.wrap_indent = wrap_indent_x;
            l.has_background = bg;
            // Replaces the indent set above for headings and list items, so wrapped rows line up
            // with the text behind the marker: "** title" has two stars and indents by three
            // blanks. A line that starts with a star but is no heading keeps its earlier indent.
            if (!core.masked && l.rows().size() >= 2) {
                if (!org_blank) {
                    platform::Font f = runs.empty() ? font : runs.front().font;
                    TextRun r;
                    r.len = 1;
                    r.font = f;
                    org_blank = ts.shape_line(" ", font_size, {r}).width;
                }
                if (auto stars = heading_stars(text)) l.wrap_indent = float(*stars + 1) * *org_blank;
                else if (text.empty() || text[0] != '*')
                    if (auto n = org_list_prefix_len(text)) l.wrap_indent = float(*n) * *org_blank;
            }
            lines->push_back(std::move(l));
            ll.line_starts.push_back(display_ls);
        }
    }

    // Content width.
    float content_width = 0;
    if (wrap_width) {
        content_width = *wrap_width;
    } else if (single || empty) {
        for (const auto& l : *lines) content_width = std::max(content_width, l.width());
    } else {
        // Shapes just the line with the most bytes and takes its width for the whole text. Lines
        // outside the view count too, which keeps the horizontal scroll range from changing while
        // scrolling down; shaping them all would cost too much per frame.
        std::size_t longest = 0, longest_len = 0;
        for (std::size_t i = 0; i < map.wrapper().line_count(); ++i)
            if (const LineItem* it = map.wrapper().line_item(i); it && it->len > longest_len)
                longest = i, longest_len = it->len;
        content_width = shape(shown_line(core, longest), style.color).width;
    }

    // Per-line indents, alignments and height factors.
    for (std::size_t k = 0; k < ll.visible_lines.size(); ++k) {
        std::size_t line = ll.visible_lines[k];
        if (view.line_indent_chars) {
            const auto& v = *view.line_indent_chars;
            ll.line_indents.push_back(float(line < v.size() ? v[line] : 0) * space_width);
        }
        if (view.line_alignments) {
            const auto& v = *view.line_alignments;
            ll.line_aligns.push_back(line < v.size() ? v[line] : 3);
        }
        ll.row_heights.push_back(factor_of(line));
    }
    for (std::size_t k = 0; k < lines->size(); ++k) {
        (*lines)[k].x_offset = ll.line_indent(k);
        (*lines)[k].alignment = k < ll.line_aligns.size() ? ll.line_aligns[k] : 3;
    }
    // point_for_offset and layout_match_range read the shaped lines from ll, so the cursors and
    // paths below cannot be worked out before this.
    ll.lines = lines;

    // Inline completion ghost text (code editor).
    if (editor_mode && in.focused && view.inline_completion) {
        std::size_t cl = core.text.offset_to_line(cursor);
        if (cl >= first_line && cl < end_line) {
            platform::Hsla ghost = es.muted_foreground.opacity(0.5f);
            std::string_view t = *view.inline_completion;
            std::size_t nl = t.find('\n');
            std::string_view first = t.substr(0, nl);
            if (!first.empty()) ps.ghost_first_line = shape(first, ghost);
            // "foo(\n  bar\n)" gives "foo(" beside the cursor and two ghost lines, "  bar" and
            // ")". An empty piece is shaped as a blank, so it still takes up a line. Text without
            // a break skips the loop and adds no height.
            while (nl != std::string_view::npos) {
                std::size_t next = t.find('\n', nl + 1);
                std::string_view piece = t.substr(nl + 1, next == std::string_view::npos ? std::string_view::npos : next - nl - 1);
                ps.ghost_lines.push_back(shape(piece.empty() ? " " : piece, ghost));
                nl = next;
            }
            ps.ghost_height = lh * float(ps.ghost_lines.size());
        }
    }

    // Content height: folded rows do not count.
    float text_height = 0;
    if (view.fold_animation) {
        for (std::size_t line = 0; line < line_count; ++line)
            text_height += lh * float(map.visible_wrap_row_count_for_line(line)) * factor_of(line);
    } else {
        text_height = lh * float(single ? 1 : std::max<std::size_t>(rows, 1));
    }
    float bottom_space = empty_bottom_height(editor_mode, view.empty_bottom_lines, element_h, lh);
    // Ghost lines use up the empty space at the bottom before they add to the content: 40 of ghost
    // text with 100 of free space adds 100, not 140.
    float content_height = text_height + std::max(ps.ghost_height, bottom_space);
    float scroll_w = gutter + content_width;
    if (view.text_align == 0) scroll_w = std::max(bounds.size.width, scroll_w + 10);
    ps.scroll_size = {scroll_w, std::max(element_h, content_height)};

    // Cursors and cursor follow.
    const std::size_t visible_count = end_line - first_line;
    const float padding = cursor_surrounding_padding(view.mode.auto_grow_layout() != nullptr,
                                                     view.cursor_surrounding_lines, visible_count, lh);
    Pt offset = view.scroll_handle.offset();
    const float right_margin = view.text_align == 0 ? 10.0f : view.text_align == 1 ? 2.0f : 0.0f;
    auto head_row = [&](std::size_t off) { return core.text.offset_to_line(std::min(off, core.text.len())); };
    // Gives the caret position of a text offset, without gutter or scroll. The display row serves
    // as the fallback, so a cursor outside the laid-out lines still has a height to scroll to.
    auto point_of = [&](std::size_t text_off, bool affinity) {
        std::size_t line = head_row(text_off);
        std::size_t d = core.masked ? masked_display_offset(core.text, text_off) : text_off;
        std::size_t fallback = map.buffer_line_to_display_row(line);
        return point_for_offset(ll, single ? 0 : line, d, affinity, fallback);
    };
    const auto& sels = core.selections.all();
    std::optional<Pt> active_head;
    for (std::size_t i = 0; i < sels.size(); ++i) {
        Selection sel = sels[i];
        // The first selection is the active one. It is worked out even when far outside the view,
        // because following depends on it; other cursors well outside the shown lines are skipped.
        bool active = i == 0;
        if (active && core.marked_range) sel = Selection::cursor(0, core.marked_range->end);
        std::size_t row = head_row(sel.head());
        if (!active && !single && (row > end_line + 2 || row + 2 < first_line)) continue;
        Pt head = point_of(sel.head(), active ? core.end_of_line_affinity : false);
        if (active) {
            active_head = head;
            ps.current_row = row;
            // The view follows the cursor just when the selection changed since the last paint, or
            // scrolling away by wheel would be undone at once. Selecting the whole text does not
            // scroll to its end either.
            bool same = view.last_selection && *view.last_selection == sel;
            bool whole = sel.end - sel.start == core.text.len() && core.text.len() > 0;
            if (!same && !whole && !view.keep_scroll_position) {
                float avail = bounds.size.width - gutter - right_margin;
                // In an element 500 wide with a gutter of 50 and a margin of 10, 440 are
                // available. A cursor at x 600 with no scroll sets the offset to -160, which
                // places it at the right margin.
                if (head.x + offset.x > avail) offset.x = avail - head.x;
                if (!view.extras().auto_scroll_active() && !single) {
                    // A cursor that stepped just past the bottom scrolls one line; one
                    // further down (typing after the view was moved away from it, a
                    // paste of many lines) is brought to that place at once.
                    if (head.y + offset.y > element_h - padding + lh) offset.y = element_h - padding - lh - head.y;
                    else if (head.y + offset.y > element_h - padding) offset.y -= lh;
                    else if (head.y + offset.y < padding) offset.y = std::min(0.0f, offset.y + lh);
                }
                if (head.x + offset.x < 0) offset.x = -head.x;
                // The step above moves up by a single line. A cursor still above the view after
                // that, as when it jumped far up, is brought to the top edge at once.
                if (!view.extras().auto_scroll_active() && !single && head.y + offset.y < 0) offset.y = -head.y;
            }
        }
        float x_in_use = view.pending_scroll ? view.pending_scroll->x : offset.x;
        float x = x_in_use + gutter + head.x + bounds.origin.x;
        // Keeps the cursor, 2 wide, inside the right edge when right-aligned text ends there.
        if (view.text_align == 2) x = std::min(x, bounds.right() - 2);
        // The cursor is 85% of the line height and centred: 17 high and 1.5 down for a line of 20.
        // The vertical scroll is not in y yet, since it is settled after this loop, while x
        // already has the horizontal one.
        float y = bounds.origin.y + head.y + (lh - 0.85f * lh) / 2;
        ps.cursors.push_back({{{x, y}, {2, 0.85f * lh}}, active});
    }
    // A pending scroll replaces whatever following the cursor worked out. The offset is then
    // clamped again, this time with ghost lines and bottom space counted in the height.
    if (view.pending_scroll) offset = {view.pending_scroll->x, view.pending_scroll->y};
    offset.y = clamp_auto_grow_vertical_scroll_offset(view.mode, offset.y, content_height, element_h);
    if (single) offset.y = 0;
    ps.scroll_offset = offset;
    // The paths, hitboxes and elements below are placed from this origin, so the offset must not
    // change after it.
    const Pt text_origin = bounds.origin + offset;
    ps.text_origin_bounds = {text_origin, bounds.size};
    for (const auto& c : ps.cursors)
        if (c.is_active) {
            ll.cursor_bounds = c.bounds;
            // Adds the vertical scroll that was left out when the cursor was placed, so the stored
            // bounds are where it appears on screen.
            ll.cursor_bounds->origin.y += offset.y;
            break;
        }

    // Search matches, selections, hover symbol, swatches.
    if (view.search && view.search->open) {
        static const std::vector<ByteRange> none;
        const auto& matches = view.search->matcher.matches() ? *view.search->matcher.matches() : none;
        // The index runs over the whole list of matches, visible or not, because
        // current_match_index refers to that list. Matches not wholly inside the laid-out text
        // yield no path.
        for (std::size_t i = 0; i < matches.size(); ++i)
            if (auto p = layout_match_range(matches[i], ll, text_origin))
                ps.search_match_paths.push_back({std::move(*p), i == view.search->matcher.current_match_index()});
    }
    if (in.focused) {
        for (std::size_t i = 0; i < sels.size(); ++i) {
            const Selection& sel = sels[i];
            // While a composition is open it stands in for the active selection, which is
            // therefore not drawn.
            if (i == 0 && core.marked_range && !core.marked_range->is_empty()) continue;
            if (sel.is_empty()) continue;
            std::size_t s = core.masked ? masked_display_offset(core.text, sel.start) : sel.start;
            std::size_t e = core.masked ? masked_display_offset(core.text, sel.end) : sel.end;
            // layout_match_range refuses a range that leaves the laid-out text, so a long
            // selection is cut to the visible part first; otherwise selecting the whole document
            // would show nothing.
            s = std::max(s, ll.visible_start), e = std::min(e, ll.visible_end);
            if (s < e)
                if (auto p = layout_match_range({s, e}, ll, text_origin)) ps.selection_paths.push_back(std::move(*p));
        }
    }
    if (editor_mode) {
        if (auto r = view.extras().hover_symbol_range()) ps.hover_symbol_path = layout_match_range(*r, ll, text_origin);
        ps.hover_definition_hitbox = view.extras().hover_definition_hitbox(window);
        for (const auto& s : swatches)
            if (auto p = layout_match_range(s.range, ll, text_origin)) ps.color_swatch_paths.push_back({std::move(*p), s.color});
    }

    // Line numbers.
    if (code && code->line_number) {
        std::vector<std::vector<ShapedLine>> numbers;
        for (std::size_t k = 0; k < ll.visible_lines.size() && k < lines->size(); ++k) {
            std::size_t line = ll.visible_lines[k];
            std::string n = std::to_string(line + 1);
            if (n.size() < number_digits) n.insert(0, number_digits - n.size(), ' ');
            bool current = ps.current_row && *ps.current_row == line;
            std::vector<ShapedLine> entry{shape(n, current ? es.foreground : es.muted_foreground)};
            // Adds an empty entry per further wrap row. paint_text takes a line's height in the
            // gutter from the number of entries, so leaving these out would move the later numbers
            // up.
            for (std::size_t r = 1; r < (*lines)[k].rows().size(); ++r) entry.push_back(shape("", es.muted_foreground));
            numbers.push_back(std::move(entry));
        }
        ps.line_numbers = std::move(numbers);
    }

    // Indent guides.
    if (code && code->indent_guides && !single && code->tab_size.tab_size > 0) {
        std::size_t tab = code->tab_size.tab_size;
        float tab_width = shape(std::string(tab, ' '), style.color).width;
        platform::PathBuilder path;
        bool any = false;
        // The guides of the last line with content are repeated on blank lines below it, so they
        // run through a block without a gap.
        std::vector<float> remembered;
        float y = visible_top;
        for (std::size_t k = 0; k < ll.visible_lines.size() && k < lines->size(); ++k) {
            std::string text = slice_line(core.text, ll.visible_lines[k]);
            auto seg = [&](float x) {
                path.move_to(text_origin + Pt{x, y});
                path.line_to(text_origin + Pt{x, y + lh});
                any = true;
            };
            bool blank = text.find_first_not_of(" \t\r") == std::string::npos;
            if (!blank) {
                std::size_t cols = 0;
                for (char c : text) {
                    if (c == ' ') ++cols;
                    else if (c == '\t') cols += tab;
                    else break;
                }
                remembered.clear();
                // Rounds up, so a partly filled step gets a guide too: 6 columns with a tab size
                // of 4 give two guides, at columns 0 and 4.
                for (std::size_t j = 0; j < (cols + tab - 1) / tab; ++j) {
                    float x = gutter + tab_width * float(j);
                    seg(x);
                    remembered.push_back(x);
                }
            } else {
                for (float x : remembered) seg(x);
            }
            y += lh * float((*lines)[k].rows().size());
        }
        if (any) ps.indent_guides = path.stroke(es.guide_color, 1);
    }

    // The scrollbar record.
    if (!single) {
        const TextPadding& pad = view.padding;
        // Leaves the gutter out of the scrollbar: its area starts further right by this amount and
        // its content width shrinks by the same. Without a gutter nothing is taken off.
        float h = gutter == 0 ? 0 : pad.left + gutter - 10;
        view.scrollbar = ScrollbarRecord{
            {{bounds.origin.x + h, bounds.origin.y - pad.top},
             {pad.right + bounds.size.width - h, pad.bottom + element_h + pad.top}},
            {pad.right + ps.scroll_size.width - h + 10, ps.scroll_size.height},
            offset,
            core.soft_wrap};
    }

    // Gutter hitbox, fold chevrons, markers, inline widgets.
    ps.gutter_hitbox = window.insert_hitbox({{bounds.origin.x, text_origin.y + visible_top}, {gutter, element_h}});
    if (code && code->folding && !single) {
        float y = visible_top;
        // Counts chevrons, not lines. It forms the element ids, so they differ from one another
        // within the frame, and it is also passed to a custom icon builder.
        std::size_t k = 0;
        for (std::size_t i = 0; i < ll.visible_lines.size() && i < lines->size(); ++i) {
            std::size_t line = ll.visible_lines[i];
            if (map.fold_map().is_fold_candidate(line)) {
                bool folded = map.fold_map().is_folded_at(line);
                platform::AnyElement icon;
                if (es.fold_icon_builder && *es.fold_icon_builder) {
                    icon = (*es.fold_icon_builder)(k, folded);
                } else {
                    std::string d = folded ? "m9 18 6-6-6-6" : "m6 9 6 6 6-6";
                    std::string svg =
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                        "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
                        "<path d=\"" + d + "\"/></svg>";
                    icon = platform::svg().data(std::move(svg)).size(platform::px(16));
                }
                // Copied into the handler, which runs on a later click when the frame inputs may
                // be gone.
                auto toggle = in.toggle_fold;
                platform::AnyElement chevron =
                    platform::div()
                        .id(platform::ElementId("fold", k))
                        .size(platform::px(16))
                        .child(std::move(icon))
                        .on_mouse_down(platform::MouseButton::left,
                                       [toggle, line](const platform::MouseDownEvent&, platform::Window& w,
                                                      platform::App& a) {
                                           // Stops the click here, so that it does not also reach
                                           // handlers that would act on the text underneath.
                                           w.stop_propagation();
                                           if (toggle) toggle(line, w, a);
                                       });
                chevron.layout_as_root({bounds.origin.x + 1 + gutter - 10 - 18, text_origin.y + (lh - 16) / 2 + y},
                                       {18, lh}, window, app);
                ps.fold_icons.push_back({line, folded, std::move(chevron)});
                ++k;
            }
            y += lh * float((*lines)[i].rows().size());
        }
    }
    if (!view.gutter_markers.empty()) {
        float y = visible_top;
        std::size_t k = 0;
        for (std::size_t i = 0; i < ll.visible_lines.size() && i < lines->size(); ++i) {
            std::size_t line = ll.visible_lines[i];
            // The first marker found for a line is shown; further ones for the same line are
            // ignored.
            auto it = std::find_if(view.gutter_markers.begin(), view.gutter_markers.end(),
                                   [&](const GutterMarker& m) { return m.line == line; });
            if (it != view.gutter_markers.end()) {
                platform::Hsla tint = it->color ? platform::rgba_hex(*it->color).to_hsla() : style.color;
                // The handler keeps its own copy, so it does not depend on the view's marker list,
                // which may have changed by the time of the click.
                auto cb = it->on_click;
                platform::AnyElement marker =
                    platform::div()
                        .id(platform::ElementId("gutter-marker", k))
                        .cursor(platform::CursorStyle::pointing_hand)
                        .size(platform::px(16))
                        .child(platform::svg().path(it->icon).tint(tint).size(platform::px(16)))
                        .on_mouse_down(platform::MouseButton::left,
                                       [cb](const platform::MouseDownEvent&, platform::Window& w, platform::App&) {
                                           w.stop_propagation();
                                           if (cb && *cb) (*cb)();
                                       });
                marker.layout_as_root({text_origin.x + 1 + gutter - 5 - 18, text_origin.y + (lh - 16) / 2 + y},
                                      {18, lh}, window, app);
                ps.gutter_markers.push_back({line, std::move(marker)});
                ++k;
            }
            y += lh * float((*lines)[i].rows().size()) * ll.row_height(i);
        }
    }
    if (!view.inline_widgets.empty() && !single) {
        for (const auto& w : view.inline_widgets) {
            if (w.range.start >= core.text.len()) continue;
            std::size_t line = core.text.offset_to_line(w.range.start);
            auto k = ll.index_of(line);
            // Skips a widget whose line is outside the layout, folded away or nearly closed, so
            // that no image hangs over the lines that took its place.
            if (!k || *k >= lines->size() || ll.row_height(*k) <= 0.01f) continue;
            auto pos = (*lines)[*k].position_for_index(w.range.start - line_start_offset(core.text, line), ll.metrics(), false);
            if (!pos) continue;
            float swap = view.swap_animation ? view.swap_animation->y_offset(line, now) : 0.0f;
            // line_top takes partly folded lines above into account, and the swap offset is scaled
            // from line heights to pixels, so the widget moves together with the text it sits in.
            Pt at = text_origin + Pt{gutter + pos->x, ll.line_top(*k) + pos->y + lh * swap};
            // The platform loads the image: regular files only, size-capped, decoded off the UI thread.
            platform::AnyElement img = platform::img(w.path).size(platform::px(w.width), platform::px(w.height));
            img.layout_as_root(at, {w.width, w.height}, window, app);
            ps.inline_widgets.push_back(std::move(img));
        }
    }
    return ps;
}

}  // namespace input
