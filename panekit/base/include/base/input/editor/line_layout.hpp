#pragma once
// One buffer line as the text element shaped it: its wrapped rows, the text
// left out of them (concealed ranges), the marks of visible white space. It
// answers hit tests and positions and paints itself. Indices are byte offsets
// from the line start in the buffer; concealed text is mapped in and out.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/input/rope_ext.hpp"
#include "platform/geometry.hpp"
#include "platform/text_system.hpp"

namespace platform {
class Scene;
}

namespace input {

enum class TextAlign : std::uint8_t { Left, Center, Right };

// What the hit tests take from the last layout.
struct LineLayoutMetrics {
    float line_height = 0;
    float text_area_width = 0;
    TextAlign text_style_align = TextAlign::Left;
    float column_width = 0;
};

struct WhitespaceMark {
    std::size_t row = 0;
    float x = 0;
    bool is_tab = false;
    bool operator==(const WhitespaceMark&) const = default;
};

struct WrappedLineHit {
    std::size_t row = 0;
    std::size_t row_start = 0;  // display bytes before the row
    float x = 0;                // inside the row
};

class LineLayout {
public:
    // 0 left, 1 centre, 2 right, 3 the text style's alignment.
    std::uint8_t alignment = 3;
    float wrap_indent = 0;
    float x_offset = 0;
    bool has_background = false;

    LineLayout&& lines(std::vector<platform::ShapedLine> rows) &&;
    LineLayout&& with_concealed(std::vector<ByteRange> concealed, std::size_t full_len) &&;
    LineLayout&& with_whitespaces(std::optional<std::pair<platform::ShapedLine, platform::ShapedLine>> indicators) &&;

    const std::vector<platform::ShapedLine>& rows() const { return rows_; }
    const std::vector<WhitespaceMark>& whitespaces() const { return whitespaces_; }
    const std::vector<ByteRange>& concealed() const { return concealed_; }
    std::size_t len() const { return len_; }
    float width() const { return width_; }

    std::optional<WrappedLineHit> wrapped_line_at(const LineLayoutMetrics& m, platform::Point p) const;
    std::optional<std::size_t> index_for_position(const LineLayoutMetrics& m, platform::Point p) const;
    // The index and whether it is the end of a row that is not the last.
    std::optional<std::pair<std::size_t, bool>> closest_index_for_position(const LineLayoutMetrics& m,
                                                                           platform::Point p) const;
    std::size_t closest_index_for_x(const LineLayoutMetrics& m, float x) const;
    std::optional<platform::Point> position_for_index(std::size_t index, const LineLayoutMetrics& m, bool affinity) const;
    std::size_t columns_past_line_end(const LineLayoutMetrics& m, platform::Point p) const;
    platform::Size size(float line_height) const;

    void paint(platform::Point origin, float line_height, platform::Scene& scene) const;
    void paint_background(platform::Point origin, float line_height, platform::Scene& scene) const;

    std::size_t display_to_buffer(std::size_t display_index) const;
    std::size_t buffer_to_display(std::size_t buffer_index) const;

private:
    float alignment_offset(const LineLayoutMetrics& m) const;
    float row_indent(std::size_t row) const { return row > 0 ? wrap_indent : 0.0f; }

    std::vector<WhitespaceMark> whitespaces_;
    std::vector<ByteRange> concealed_;
    std::optional<std::pair<platform::ShapedLine, platform::ShapedLine>> indicators_;
    std::size_t len_ = 0;
    std::vector<platform::ShapedLine> rows_;
    float width_ = 0;
};

}  // namespace input
