#pragma once

// The Pango text system's class, seen by the cairo rasteriser so it can paint
// glyph runs with the fonts they were shaped with.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pango_text_system.hpp"
#include "platform/scene.hpp"

namespace platform {

class PangoTextSystem final : public TextSystem {
public:
    PangoTextSystem();
    ~PangoTextSystem() override;

    std::vector<std::string> all_font_families() const override;
    Result<FontId> font_id(const Font& font) override;
    FontMetrics metrics(FontId font, float font_size) const override;
    float advance(FontId font, float font_size, char32_t c) const override;
    ShapedLine shape_line(std::string_view text, float font_size, const std::vector<TextRun>& runs) override;
    Result<void> add_font_data(std::string data) override;

    // Draws a glyph run at its origin (the left end of the baseline): from its
    // raster glyphs with the faces that shaped them, or (a run without them,
    // or with a glyph no face has) by laying its text out again.
    void paint_glyph_run(cairo_t* cr, const GlyphRun& run) const;
    std::size_t cache_size() const { return cache_.size(); }

private:
    PangoFontDescription* description(FontId font, float size) const;
    void reset_font_map();
    std::uint32_t face_id(PangoFont* font);
    void paint_laid_out(cairo_t* cr, const GlyphRun& run) const;

    PangoFontMap* font_map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::vector<Font> fonts_;
    std::vector<std::string> families_;  // resolved family per font id
    // The font map's families, listed once per map: every new font resolves
    // its family against them.
    mutable std::optional<std::vector<std::string>> installed_families_;
    std::string font_dir_;               // where add_font_data writes its files
    std::size_t added_fonts_ = 0;

    // Shaped lines by a hash of their text, size and runs (each entry holds
    // all three, which a lookup compares); cleared wholesale when it grows
    // past its bound, so a frame's working set is reshaped at most once.
    std::unordered_multimap<std::uint64_t, ShapedLine> cache_;
    mutable std::unordered_map<std::uint64_t, float> advances_;
    mutable std::map<std::pair<FontId, int>, FontMetrics> metrics_;
    // Every face (a font at a size) glyphs were shaped with, referenced so a
    // scene recorded before a font map reset still paints; ids index `faces_`.
    std::vector<PangoFont*> faces_;
    std::unordered_map<PangoFont*, std::uint32_t> face_ids_;
};

}  // namespace platform
