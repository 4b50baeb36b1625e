#pragma once

// The text system: fonts, metrics, shaping into lines whose glyphs carry
// their byte index and x, and a line wrapper. `FakeTextSystem` gives every
// character the same advance so tests can compute positions exactly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/result.hpp"

namespace platform {

class Scene;

enum class FontStyle { normal, italic, oblique };

struct FontWeight {
    float value = 400;
    static constexpr float thin = 100, light = 300, normal = 400, medium = 500, semibold = 600, bold = 700, black = 900;
    bool operator==(const FontWeight&) const = default;
};

struct Font {
    std::string family;
    FontWeight weight;
    FontStyle style = FontStyle::normal;
    std::vector<std::string> fallbacks;  // tried in order for missing characters
    bool operator==(const Font&) const = default;
};

using FontId = std::uint32_t;

// In pixels at the size asked for; descent is positive below the baseline.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float cap_height = 0;
    float line_gap = 0;
};

struct UnderlineStyle {
    float thickness = 1;
    std::optional<Hsla> color;  // the run's colour when absent
    bool wavy = false;
    bool operator==(const UnderlineStyle&) const = default;
};

struct StrikethroughStyle {
    float thickness = 1;
    std::optional<Hsla> color;
    bool operator==(const StrikethroughStyle&) const = default;
};

// A styled run of `len` bytes of the text being shaped.
struct TextRun {
    std::size_t len = 0;
    Font font;
    Hsla color = black();
    std::optional<Hsla> background;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;
    bool operator==(const TextRun&) const = default;
};

struct ShapedGlyph {
    std::size_t index = 0;  // byte offset of the glyph's text
    float x = 0;            // left edge
    float advance = 0;
    FontId font = 0;
    bool is_emoji = false;
    bool operator==(const ShapedGlyph&) const = default;
};

// A glyph as the font draws it: which face of the text system that shaped
// it, the glyph number in that face, and its pen position relative to the
// line's baseline origin. `index` is the byte offset of its cluster.
struct RasterGlyph {
    std::uint32_t face = 0;
    std::uint32_t glyph = 0;
    float x = 0;
    float y = 0;
    std::size_t index = 0;
    bool operator==(const RasterGlyph&) const = default;
};

// One shaped line of text (no wrapping): glyphs in text order.
struct ShapedLine {
    std::string text;
    float font_size = 0;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    std::vector<ShapedGlyph> glyphs;
    // The glyphs to draw, so painting never shapes again; empty when the
    // text system has no real fonts (the fake one).
    std::vector<RasterGlyph> raster_glyphs;
    std::vector<TextRun> runs;

    // The x where the character at byte `index` starts; the width at or past the end.
    float x_for_index(std::size_t index) const;
    // The byte index of the character under `x`, none past the end (or before 0).
    std::optional<std::size_t> index_for_x(float x) const;
    // The character boundary closest to `x`, clamped to the line.
    std::size_t closest_index_for_x(float x) const;
    std::size_t len() const { return text.size(); }

    // Records the glyph runs (with underline and strike-through) into `scene`,
    // the baseline `line_height` centred below `origin`.
    void paint(Point origin, float line_height, Scene& scene) const;
    // Records the runs' backgrounds as quads.
    void paint_background(Point origin, float line_height, Scene& scene) const;
};

// A fragment of a line to wrap: text, or an element of a fixed width that
// never breaks (an inline widget). `len` is the bytes the element stands for.
struct LineFragment {
    std::string_view text;
    float element_width = 0;
    std::size_t element_len = 0;
    static LineFragment of_text(std::string_view t) { return {t, 0, 0}; }
    static LineFragment element(float width, std::size_t len) { return {{}, width, len}; }
};

struct WrapBoundary {
    std::size_t ix = 0;  // byte offset (into the fragments' concatenation) where a new row starts
    std::size_t next_indent = 0;  // columns of continuation indent on the row it starts
    bool operator==(const WrapBoundary&) const = default;
};

class TextSystem {
public:
    virtual ~TextSystem() = default;
    virtual std::vector<std::string> all_font_families() const = 0;
    // Resolves a font (family, weight, style, fallbacks) to an id.
    virtual Result<FontId> font_id(const Font& font) = 0;
    virtual FontMetrics metrics(FontId font, float font_size) const = 0;
    virtual float advance(FontId font, float font_size, char32_t c) const = 0;
    // `runs` cover `text` exactly (their lengths add up to its length).
    virtual ShapedLine shape_line(std::string_view text, float font_size, const std::vector<TextRun>& runs) = 0;
    // Registers font data held in memory (bundled faces).
    virtual Result<void> add_font_data(std::string data) = 0;
};

// Breaks fragments into rows no wider than `width`. Breaks fall where the
// Unicode line-breaking rules allow one (between ideographs, after hyphens,
// never before a non-breaking space …) or after white space, which hangs at
// the row's end; a word wider than a row is cut between character clusters.
// An element wraps like a letter of the word around it. Rows after
// the first may start indented by the first row's leading white space, kept
// when it leaves room, and capped at 256 columns.
std::vector<WrapBoundary> wrap_line(TextSystem& text, const Font& font, float font_size,
                                    const std::vector<LineFragment>& fragments, float width,
                                    bool continuation_indent = false);

// Every character advances by `advance_em` × size; metrics are fixed fractions
// of the size. Unknown families resolve when listed in `families`.
class FakeTextSystem final : public TextSystem {
public:
    explicit FakeTextSystem(float advance_em = 0.5f);
    std::vector<std::string> all_font_families() const override { return families; }
    Result<FontId> font_id(const Font& font) override;
    FontMetrics metrics(FontId font, float font_size) const override;
    float advance(FontId font, float font_size, char32_t c) const override;
    ShapedLine shape_line(std::string_view text, float font_size, const std::vector<TextRun>& runs) override;
    Result<void> add_font_data(std::string data) override;

    std::vector<std::string> families{"Sans", "Mono"};
    std::vector<Font> fonts;  // index = FontId
    float advance_em;
};

}  // namespace platform
