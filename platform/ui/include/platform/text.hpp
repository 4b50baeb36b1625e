#pragma once

// Text elements: a measured leaf that takes the inherited text style, wraps
// to its width (unless white-space is nowrap) and paints shaped lines.
// Highlights restyle byte ranges (colour, background, weight, underline …);
// alternatively the caller hands in the runs themselves.
//
// After layout the element's `TextLayout` answers where characters lie:
// which byte index sits under a point and where an index is drawn, over all
// wrapped rows. Rows are shaped once per measured width and painted from the
// stored lines, so painting never shapes again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/text_system.hpp"

namespace platform {

class Scene;

struct TextHighlight {
    std::size_t start = 0;
    std::size_t end = 0;
    TextStyleRefinement style;
};

// The rows of a laid-out text. Coordinates are relative to the layout's
// origin (the element's top-left corner); rows are `line_height` apart. A
// "\n" belongs to no row: it ends one and the next starts after it.
class TextLayout {
public:
    struct Row {
        std::size_t start = 0;  // byte range of the row in the text
        std::size_t end = 0;
        float x = 0;  // left edge after alignment
        ShapedLine line;
    };

    // Shapes `text` with `runs` (covering it exactly) at `font_size`, wrapped
    // to `wrap_width` with `font`'s advances when one is given.
    static TextLayout shape(TextSystem& text_system, const std::string& text, const std::vector<TextRun>& runs,
                            const Font& font, float font_size, float line_height, std::optional<float> wrap_width);
    // One already shaped row.
    static TextLayout single_line(ShapedLine line, float line_height);

    const std::vector<Row>& rows() const { return rows_; }
    float line_height() const { return line_height_; }
    // The widest row and the rows' total height.
    Size size() const;
    // Moves the rows for `align` within `width`.
    void align(TextAlign align, float width);

    // The byte index of the character under `point`; none between rows, before
    // a row's start or past its end.
    std::optional<std::size_t> index_for_position(Point point) const;
    // Where the character at `index` starts (its row's top). An index that ends
    // one row and starts the next counts as the next row's start unless
    // `trailing`, which keeps it at the end of the row before. None past the text.
    std::optional<Point> position_for_index(std::size_t index, bool trailing = false) const;

    void paint(Point origin, Scene& scene) const;

private:
    std::vector<Row> rows_;
    float line_height_ = 0;
    std::size_t text_len_ = 0;
};

// Rows kept by the owner of a text between frames (see Text::reuse): the key
// they were shaped for and the layouts of the last few wrap widths, newest
// first. One layout pass may offer a text several widths (its narrowest, its
// widest, then the width it gets), so a single layout would be shaped anew
// every frame.
struct TextLayoutCache {
    struct Entry {
        std::optional<float> wrap_width;
        std::shared_ptr<TextLayout> layout;
    };
    static constexpr std::size_t max_entries = 4;

    std::string text;
    std::vector<TextRun> runs;
    Font font;
    float font_size = 0;
    float line_height = 0;
    std::vector<Entry> entries;
};

class Text final : public Element {
public:
    explicit Text(std::string text);
    Text&& highlights(std::vector<TextHighlight> h) && {
        highlights_ = std::move(h);
        return std::move(*this);
    }
    // The runs to draw with, instead of runs built from highlights; their
    // lengths must add up to the text's length (otherwise they are ignored).
    Text&& runs(std::vector<TextRun> r) && {
        runs_ = std::move(r);
        return std::move(*this);
    }
    // A layout made beforehand (one shaped row, say): laid out at its size
    // without measuring.
    Text&& with_layout(TextLayout layout) && {
        prepared_ = std::make_shared<TextLayout>(std::move(layout));
        return std::move(*this);
    }

    // Reuses the rows in `cache` when the text, runs, font and width are
    // those they were shaped for, and keeps the new rows there otherwise.
    Text&& reuse(std::shared_ptr<TextLayoutCache> cache) && {
        cache_ = std::move(cache);
        return std::move(*this);
    }

    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

    const std::string& content() const { return text_; }
    // The layout of the last measure; none before layout.
    std::shared_ptr<const TextLayout> layout() const;

    struct Layout;

private:
    std::string text_;
    std::vector<TextHighlight> highlights_;
    std::vector<TextRun> runs_;
    std::shared_ptr<TextLayout> prepared_;
    std::shared_ptr<TextLayoutCache> cache_;
    std::shared_ptr<Layout> layout_;
};

inline Text text(std::string s) { return Text(std::move(s)); }

// Builds the runs covering `text` for a base style and highlights (which may overlap; later win).
std::vector<TextRun> text_runs(std::string_view text, const TextStyle& base, const std::vector<TextHighlight>& highlights);

}  // namespace platform
