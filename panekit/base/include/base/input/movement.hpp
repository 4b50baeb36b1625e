#pragma once
// Cursor movement targets: character steps (a CR LF pair, an inline widget's
// text and the hidden lines of a fold are one step each), word steps by Unicode
// word segmentation, line starts and ends (of wrapped rows in the code editor),
// and vertical steps by display rows at a preferred column.
//
// Soft wrap, folds and the last painted layout belong to the code-editor layer
// and the text element; movement reads them through `RowLayout`, so it runs
// without a window (no layout behaves as before the first paint).

#include <cstddef>
#include <optional>
#include <span>

#include "base/input/rope_ext.hpp"
#include "base/input/selection.hpp"

namespace input {

// A closed fold over buffer lines: the lines strictly between start and end are hidden.
struct FoldedLines {
    std::size_t start_line = 0;
    std::size_t end_line = 0;
    bool hides(std::size_t line) const { return start_line < line && line < end_line; }
};

// What a character step must step over besides CR LF pairs.
struct BoundaryContext {
    std::span<const ByteRange> inline_widgets;
    std::span<const FoldedLines> folds;
};

std::size_t next_boundary(const Rope& text, std::size_t offset, const BoundaryContext& context = {});
std::size_t previous_boundary(const Rope& text, std::size_t offset, const BoundaryContext& context = {});

// Word stops; a masked input is one word.
std::size_t next_end_of_word_at(const Rope& text, std::size_t offset, bool masked = false);
std::size_t previous_start_of_word_at(const Rope& text, std::size_t offset, bool masked = false);

// A hit of a laid-out line: the byte index within the line and whether it lies
// at the end of a wrapped row.
struct RowHit {
    std::size_t index = 0;
    bool at_row_end = false;
};

// Soft wrap, folds and the last paint, as movement sees them.
class RowLayout {
public:
    virtual ~RowLayout() = default;
    // The wrapped row holding the offset, as an absolute byte range; none when
    // the line is not wrapped by this layout.
    virtual std::optional<ByteRange> wrap_row(std::size_t offset, bool affinity) const = 0;
    // The display row of the offset (a hidden row maps to the nearest visible one).
    virtual std::size_t display_row(std::size_t offset, bool affinity) const = 0;
    virtual std::size_t display_row_count() const = 0;
    // Offset of the start of a display row.
    virtual std::size_t display_row_start(std::size_t row) const = 0;
    // Row of the offset within its buffer line (0 for an unwrapped line).
    virtual std::size_t local_row(std::size_t offset) const = 0;
    // Whether the buffer line was laid out by the last paint.
    virtual bool line_painted(std::size_t line) const = 0;
    // Hit test of a painted line at x on one of its rows.
    virtual std::optional<RowHit> closest_index(std::size_t line, float x, std::size_t local_row) const = 0;
    // Pixel x of a byte column of a painted line.
    virtual std::optional<float> x_for_index(std::size_t line, std::size_t column, bool affinity) const = 0;
};

// Code editor: the start (end) of the wrapped row at the offset, or of the line
// when the offset already is that row boundary or soft wrap is off.
std::size_t start_of_line_at(const Rope& text, std::size_t offset, bool affinity, const RowLayout* layout,
                             bool soft_wrap);
std::size_t end_of_line_at(const Rope& text, std::size_t offset, bool affinity, const RowLayout* layout,
                           bool soft_wrap);

struct VerticalTarget {
    std::size_t offset = 0;
    bool affinity = false;
    bool operator==(const VerticalTarget&) const = default;
};

// The offset `delta` display rows away at the preferred column, held at the
// first and last rows; unchanged without a layout.
VerticalTarget vertical_target(const Rope& text, const RowLayout* layout, std::size_t offset,
                               std::optional<PreferredColumn> preferred, bool affinity, long delta);

// The preferred column taken at an offset; none when its line is not painted.
std::optional<PreferredColumn> preferred_column_at(const Rope& text, const RowLayout* layout,
                                                   std::size_t offset, bool affinity);

}  // namespace input
