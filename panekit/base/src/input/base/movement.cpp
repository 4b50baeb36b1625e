/*
 * Works out where the caret lands when it moves by character, word, line end or display row.
 * Offsets are bytes into the rope, and results are kept out of CR LF pairs, inline widgets and
 * folded rows for character steps. Word steps use ICU's segmentation, while line and vertical
 * steps ask the row layout about soft-wrapped rows and fall back when there is none.
 * preferred_column_at records the horizontal goal that vertical_target later aims for.
 */
#include "base/input/movement.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/unicode.hpp"

namespace input {

namespace {

bool row_hidden(std::span<const FoldedLines> folds, std::size_t row) {
    return std::any_of(folds.begin(), folds.end(), [&](const FoldedLines& f) { return f.hides(row); });
}

// The fold's first line is excluded because it stays visible as the header; the last line is
// included.
const FoldedLines* fold_holding(std::span<const FoldedLines> folds, std::size_t row) {
    for (const FoldedLines& f : folds)
        if (f.start_line < row && row <= f.end_line) return &f;
    return nullptr;
}

bool between_cr_lf(const Rope& text, std::size_t o) {
    return o > 0 && o < text.len() && text.byte_at(o - 1) == '\r' && text.byte_at(o) == '\n';
}

}  // namespace

// The order matters: the step first lands on a character boundary, then leaves a CR LF pair, then
// a widget, and the fold test uses the row finally reached.
std::size_t next_boundary(const Rope& text, std::size_t offset, const BoundaryContext& context) {
    // Adding one to the largest offset would wrap round to zero, so that value is passed on as it
    // is.
    std::size_t o = text.clip_offset(offset == SIZE_MAX ? offset : offset + 1, Bias::Right);
    if (between_cr_lf(text, o)) ++o;
    for (const ByteRange& w : context.inline_widgets) {
        // The widget's start is a valid stop, its inside is not. For a widget over bytes 4..9, a
        // step from 4 reaches 5 and is moved to 9.
        if (w.start < o && o < w.end) {
            o = std::min(w.end, text.len());
            break;
        }
    }
    std::size_t row = text.offset_to_line(o);
    if (row_hidden(context.folds, row))
        if (const FoldedLines* f = fold_holding(context.folds, row)) return line_start_offset(text, f->end_line);
    return o;
}

std::size_t previous_boundary(const Rope& text, std::size_t offset, const BoundaryContext& context) {
    // An offset beyond the text is treated as one past its end, so the step lands on the end
    // itself; zero stays zero, as subtracting would wrap round.
    std::size_t b = text.clip_offset(offset == 0 ? 0 : std::min(offset, text.len() + 1) - 1, Bias::Left);
    if (between_cr_lf(text, b)) --b;
    for (auto it = context.inline_widgets.rbegin(); it != context.inline_widgets.rend(); ++it) {
        // Here the last byte inside counts as well: from 9, a step back over a widget at 4..9
        // reaches 8 and is moved to 4.
        if (it->start <= b && b < it->end) {
            b = it->start;
            break;
        }
    }
    std::size_t row = text.offset_to_line(b);
    if (row_hidden(context.folds, row))
        if (const FoldedLines* f = fold_holding(context.folds, row)) return line_end_offset(text, f->start_line);
    return b;
}

namespace {

// Segment boundaries of UTF-8 text by Unicode word segmentation (UAX #29), as
// byte offsets including 0 and the length. Falls back to the two ends when ICU
// cannot build its iterator.
std::vector<std::size_t> word_segments(const std::string& s) {
    std::vector<std::size_t> out{0};
    UErrorCode status = U_ZERO_ERROR;
    // Reading the UTF-8 directly makes ICU report breaks as byte offsets, so no conversion from
    // UTF-16 is needed.
    UText* ut = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && it) {
        it->setText(ut, status);
        if (U_SUCCESS(status)) {
            it->first();
            for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
                out.push_back(static_cast<std::size_t>(b));
        }
    }
    if (ut) utext_close(ut);
    // Closes the list after a failure. For empty text the single 0 is already the end, so the
    // callers find no segment.
    if (out.back() != s.size()) out.push_back(s.size());
    return out;
}

bool has_non_space(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto d = platform::unicode::decode_at(s, i);
        if (!platform::unicode::is_white_space(d.code_point)) return true;
        i += d.length ? d.length : 1;
    }
    return false;
}

}  // namespace

// Segments the text after the offset and returns the end of the first segment that is not just
// white space. In "foo bar" from 3, the space is skipped and the result is 7. Punctuation counts
// as a segment too. Masked text is crossed in one step.
std::size_t next_end_of_word_at(const Rope& text, std::size_t offset, bool masked) {
    if (masked) return text.len();
    std::size_t o = text.clip_offset(offset, Bias::Left);
    std::string rest = text.slice_string(o, text.len());
    auto bounds = word_segments(rest);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        std::string_view seg(rest.data() + bounds[i], bounds[i + 1] - bounds[i]);
        if (has_non_space(seg)) return o + bounds[i + 1];
    }
    return text.len();
}

// Mirrors next_end_of_word_at on the text before the offset: in "foo bar " from 8, the trailing
// space is skipped and the result is 4.
std::size_t previous_start_of_word_at(const Rope& text, std::size_t offset, bool masked) {
    if (masked) return 0;
    std::size_t o = text.clip_offset(offset, Bias::Left);
    std::string before = text.slice_string(0, o);
    auto bounds = word_segments(before);
    for (std::size_t i = bounds.size() - 1; i > 0; --i) {
        std::string_view seg(before.data() + bounds[i - 1], bounds[i] - bounds[i - 1]);
        if (has_non_space(seg)) return bounds[i - 1];
    }
    return 0;
}

// Goes to the start of the wrapped row, or to the start of the whole line when the caret is
// already there, so a second call goes further. Affinity tells which of two rows an offset at a
// wrap point belongs to.
std::size_t start_of_line_at(const Rope& text, std::size_t offset, bool affinity, const RowLayout* layout,
                             bool soft_wrap) {
    std::size_t row = offset_to_point(text, offset).row;
    std::size_t start = line_start_offset(text, row);
    if (!soft_wrap || !layout) return start;
    auto wrap = layout->wrap_row(offset, affinity);
    if (!wrap) return start;
    return wrap->start != offset ? wrap->start : start;
}

// As start_of_line_at, but towards the end: first the wrapped row, then the whole line.
std::size_t end_of_line_at(const Rope& text, std::size_t offset, bool affinity, const RowLayout* layout,
                           bool soft_wrap) {
    std::size_t row = offset_to_point(text, offset).row;
    std::size_t end = line_end_offset(text, row);
    if (!soft_wrap || !layout) return end;
    auto wrap = layout->wrap_row(offset, affinity);
    if (!wrap) return end;
    return wrap->end != offset ? wrap->end : end;
}

// Moves by delta display rows and returns the offset with its affinity. Without a layout the caret
// stays; without a preferred column it goes to the start of the target row.
VerticalTarget vertical_target(const Rope& text, const RowLayout* layout, std::size_t offset,
                               std::optional<PreferredColumn> preferred, bool affinity, long delta) {
    if (!layout) return {offset, affinity};
    std::size_t row = layout->display_row(offset, affinity);
    std::size_t count = layout->display_row_count();
    std::size_t last = count == 0 ? 0 : count - 1;
    long target = static_cast<long>(row) + delta;
    // The signed target is limited to the existing rows: row 1 moved by -3 gives -2, hence row 0.
    std::size_t t = target < 0 ? 0 : std::min(static_cast<std::size_t>(target), last);
    std::size_t o = std::min(layout->display_row_start(t), text.len());
    if (!preferred) return {o, false};
    std::size_t line = text.offset_to_line(o);
    std::size_t s = line_start_offset(text, line);
    if (layout->line_painted(line)) {
        auto hit = layout->closest_index(line, preferred->x, layout->local_row(o));
        if (!hit) return {o, false};
        // A hit at the end of a wrapped row shares its offset with the next row's start, so the
        // flag is returned as affinity to keep the caret on the row aimed for.
        return {std::min(s + hit->index, text.len()), hit->at_row_end};
    }
    std::size_t content = line_end_offset(text, line) - s;
    // An unpainted line has no x positions, so the byte column is used, cut to the line: column 12
    // on a line of 5 bytes gives 5.
    return {s + std::min(content, preferred->column), false};
}

// Stores both x and column, because vertical_target needs x on painted lines and the column on
// others. Gives nothing when the caret's own line is not painted.
std::optional<PreferredColumn> preferred_column_at(const Rope& text, const RowLayout* layout,
                                                   std::size_t offset, bool affinity) {
    if (!layout) return std::nullopt;
    Point p = offset_to_point(text, offset);
    if (!layout->line_painted(p.row)) return std::nullopt;
    auto x = layout->x_for_index(p.row, p.column, affinity);
    if (!x) return std::nullopt;
    return PreferredColumn{*x, p.column};
}

}  // namespace input
