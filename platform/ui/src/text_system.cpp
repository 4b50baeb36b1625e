#include "platform/text_system.hpp"

#include <algorithm>
#include <array>

#include "platform/scene.hpp"
#include "platform/unicode.hpp"

namespace platform {

float ShapedLine::x_for_index(std::size_t index) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), index,
                               [](const ShapedGlyph& g, std::size_t ix) { return g.index < ix; });
    return it == glyphs.end() ? width : it->x;
}

std::optional<std::size_t> ShapedLine::index_for_x(float x) const {
    if (x < 0) return std::nullopt;
    for (auto& g : glyphs)
        if (x >= g.x && x < g.x + g.advance) return g.index;
    return std::nullopt;
}

std::size_t ShapedLine::closest_index_for_x(float x) const {
    for (auto& g : glyphs)
        if (x < g.x + g.advance / 2) return g.index;
    return text.size();
}

namespace {
float baseline_y(const ShapedLine& line, Point origin, float line_height) {
    float padding = (line_height - (line.ascent + line.descent)) / 2;
    return origin.y + padding + line.ascent;
}

// Calls f(run, first glyph, end glyph, start x, end x) for each run.
template <class F>
void for_each_run(const ShapedLine& line, F&& f) {
    std::size_t run_start = 0, g = 0;
    for (auto& run : line.runs) {
        std::size_t run_end = run_start + run.len;
        std::size_t first = g;
        while (g < line.glyphs.size() && line.glyphs[g].index < run_end) ++g;
        float x0 = line.x_for_index(run_start), x1 = line.x_for_index(run_end);
        f(run, first, g, x0, x1);
        run_start = run_end;
    }
}
}  // namespace

void ShapedLine::paint(Point origin, float line_height, Scene& scene) const {
    float base = baseline_y(*this, origin, line_height);
    for_each_run(*this, [&](const TextRun& run, std::size_t first, std::size_t end, float x0, float x1) {
        if (first == end) return;
        GlyphRun gr;
        gr.origin = {origin.x, base};
        std::size_t byte0 = glyphs[first].index;
        std::size_t byte1 = end < glyphs.size() ? glyphs[end].index : text.size();
        gr.text = text.substr(byte0, byte1 - byte0);
        gr.glyphs.assign(glyphs.begin() + static_cast<std::ptrdiff_t>(first), glyphs.begin() + static_cast<std::ptrdiff_t>(end));
        // A cluster belongs to the run its first byte is in (raster glyphs are in text order).
        auto rg = std::lower_bound(raster_glyphs.begin(), raster_glyphs.end(), byte0,
                                   [](const RasterGlyph& g, std::size_t ix) { return g.index < ix; });
        auto rg_end = std::lower_bound(rg, raster_glyphs.end(), byte1,
                                       [](const RasterGlyph& g, std::size_t ix) { return g.index < ix; });
        gr.raster_glyphs.assign(rg, rg_end);
        gr.font_size = font_size;
        gr.color = run.color;
        scene.insert(std::move(gr));
        if (run.underline) {
            scene.insert(UnderlinePrimitive{{origin.x + x0, base + descent / 2}, x1 - x0, run.underline->thickness,
                                            run.underline->color.value_or(run.color), run.underline->wavy, false});
        }
        if (run.strikethrough) {
            scene.insert(UnderlinePrimitive{{origin.x + x0, base - ascent * 0.35f}, x1 - x0, run.strikethrough->thickness,
                                            run.strikethrough->color.value_or(run.color), false, true});
        }
    });
}

void ShapedLine::paint_background(Point origin, float line_height, Scene& scene) const {
    for_each_run(*this, [&](const TextRun& run, std::size_t, std::size_t, float x0, float x1) {
        if (!run.background || x1 <= x0) return;
        Quad q;
        q.bounds = {{origin.x + x0, origin.y}, {x1 - x0, line_height}};
        q.background = *run.background;
        scene.insert(q);
    });
}

namespace {

// White space that hangs at the end of a row instead of pushing it wider.
bool hangs(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

bool is_element(const LineFragment& f) { return f.element_len || f.element_width > 0; }

// The advances of one font at one size as a line asks for them, ASCII kept in
// a table: a text system's lookup costs more than the rest of the wrap of a
// character.
class Advances {
public:
    Advances(TextSystem& ts, FontId id, float font_size) : ts_(ts), id_(id), size_(font_size) { ascii_.fill(-1.0f); }
    float operator()(char32_t c) {
        if (c >= ascii_.size()) return ts_.advance(id_, size_, c);
        float& w = ascii_[c];
        if (w < 0) w = ts_.advance(id_, size_, c);
        return w;
    }

private:
    TextSystem& ts_;
    FontId id_;
    float size_;
    std::array<float, 128> ascii_;
};

// Whether the fragments need more than one row: only then are the break rules run.
bool overflows(Advances& advance, const std::vector<LineFragment>& fragments, float width) {
    float x = 0;
    bool first = true;
    for (auto& f : fragments) {
        if (is_element(f)) {
            if (!first && x + f.element_width > width) return true;
            x += f.element_width;
            first = false;
            continue;
        }
        for (std::size_t i = 0; i < f.text.size();) {
            auto d = unicode::decode_at(f.text, i);
            i += std::max<std::size_t>(1, d.length);
            if (d.code_point == U'\n') continue;
            float adv = advance(d.code_point);
            if (!first && !hangs(d.code_point) && x + adv > width) return true;
            x += adv;
            first = false;
        }
    }
    return false;
}

// Whether `pos` is in the increasing list `v`, reading it from `i` on; calls
// come with increasing positions.
bool reaches(const std::vector<std::size_t>& v, std::size_t& i, std::size_t pos) {
    while (i < v.size() && v[i] < pos) ++i;
    return i < v.size() && v[i] == pos;
}

}  // namespace

std::vector<WrapBoundary> wrap_line(TextSystem& ts, const Font& font, float font_size,
                                    const std::vector<LineFragment>& fragments, float width, bool continuation_indent) {
    std::vector<WrapBoundary> out;
    auto fid = ts.font_id(font);
    FontId id = fid ? *fid : 0;
    Advances advance(ts, id, font_size);
    if (!overflows(advance, fragments, width)) return out;
    float space = advance(U' ');

    // Leading white space of the first row, for the continuation indent.
    std::size_t indent_cols = 0;
    if (continuation_indent) {
        for (auto& f : fragments) {
            if (f.element_len) break;
            std::size_t i = 0;
            while (i < f.text.size() && (f.text[i] == ' ' || f.text[i] == '\t')) ++i, ++indent_cols;
            if (i < f.text.size()) break;
        }
        indent_cols = std::min<std::size_t>(indent_cols, 256);
        if (indent_cols * space >= width / 2) indent_cols = 0;  // keep room for text
    }
    float indent_w = static_cast<float>(indent_cols) * space;

    // The break rules see an element as letters of its length, so it wraps
    // like part of the word around it and offsets stay those of the line.
    std::string joined;
    for (auto& f : fragments) {
        if (is_element(f)) joined.append(f.element_len, 'a');
        else joined.append(f.text);
    }
    const auto breaks = unicode::line_break_opportunities(joined);
    // In ASCII every character starts a cluster but the LF of a CR LF, which
    // needs no list of them.
    const bool ascii =
        std::all_of(joined.begin(), joined.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto clusters = ascii ? std::vector<std::size_t>{} : unicode::grapheme_boundaries(joined);
    auto starts_cluster = [&](std::size_t here, std::size_t& ix) {
        if (!ascii) return reaches(clusters, ix, here);
        return here > 0 && here < joined.size() && !(joined[here - 1] == '\r' && joined[here] == '\n');
    };
    std::size_t break_ix = 0, cluster_ix = 0;

    float x = 0;
    std::size_t offset = 0;     // byte offset of the current piece in the concatenation
    std::size_t row_start = 0;  // where the current row starts
    std::optional<std::size_t> break_at;  // last break opportunity in this row
    float width_since_break = 0;
    // Last character cluster start: where a word too long for a row is cut.
    std::size_t cluster_at = 0;
    float width_since_cluster = 0;

    auto start_row = [&](std::size_t ix, float carried) {
        out.push_back({ix, indent_cols});
        row_start = ix;
        x = indent_w + carried;
        break_at.reset();
        width_since_break = carried;
    };
    auto overflow = [&]() {
        if (break_at && *break_at > row_start) start_row(*break_at, width_since_break);
        else if (cluster_at > row_start) start_row(cluster_at, width_since_cluster);
        // else one cluster wider than the row: it stays whole.
    };
    // Besides the Unicode rules a row may always start after white space, as
    // before punctuation that the rules keep with the word before the blanks
    // (the tags of an Org heading after their padding, "a ? b : c").
    bool prev_hanging = false;
    auto arrive = [&](std::size_t here, bool hanging) {
        bool after_space = prev_hanging && !hanging;
        prev_hanging = hanging;
        if (reaches(breaks, break_ix, here) || after_space) {
            break_at = here;
            width_since_break = 0;
        }
        if (starts_cluster(here, cluster_ix) || here == 0) {
            cluster_at = here;
            width_since_cluster = 0;
        }
    };
    auto advance_by = [&](float w) {
        x += w;
        width_since_break += w;
        width_since_cluster += w;
    };

    for (auto& f : fragments) {
        if (is_element(f)) {
            arrive(offset, false);
            cluster_at = offset;  // never cut inside an element
            width_since_cluster = 0;
            if (x + f.element_width > width && offset > row_start) overflow();
            advance_by(f.element_width);
            offset += f.element_len;
            continue;
        }
        std::size_t i = 0;
        while (i < f.text.size()) {
            auto d = unicode::decode_at(f.text, i);
            std::size_t next = i + std::max<std::size_t>(1, d.length);
            char32_t c = d.code_point;
            if (c == U'\n') {
                i = next;
                continue;
            }
            float adv = advance(c);
            std::size_t here = offset + i;
            arrive(here, hangs(c));
            if (!hangs(c) && x + adv > width && here > row_start) overflow();
            advance_by(adv);
            i = next;
        }
        offset += f.text.size();
    }
    return out;
}

FakeTextSystem::FakeTextSystem(float advance) : advance_em(advance) {}

Result<FontId> FakeTextSystem::font_id(const Font& font) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font) return static_cast<FontId>(i);
    auto known = [&](const std::string& f) { return std::find(families.begin(), families.end(), f) != families.end(); };
    bool found = known(font.family);
    for (auto& fb : font.fallbacks) found = found || known(fb);
    if (!found) return Error("Font family not found: " + font.family);
    fonts.push_back(font);
    return static_cast<FontId>(fonts.size() - 1);
}

FontMetrics FakeTextSystem::metrics(FontId, float size) const { return {0.8f * size, 0.2f * size, 0.7f * size, 0}; }

float FakeTextSystem::advance(FontId, float size, char32_t) const { return advance_em * size; }

ShapedLine FakeTextSystem::shape_line(std::string_view text, float font_size, const std::vector<TextRun>& runs) {
    ShapedLine line;
    line.text = std::string(text);
    line.font_size = font_size;
    line.runs = runs;
    line.ascent = 0.8f * font_size;
    line.descent = 0.2f * font_size;
    float x = 0;
    std::size_t i = 0;
    std::size_t run_ix = 0, run_end = runs.empty() ? text.size() : runs[0].len;
    while (i < text.size()) {
        while (run_ix + 1 < runs.size() && i >= run_end) run_end += runs[++run_ix].len;
        auto d = unicode::decode_at(text, i);
        FontId fid = 0;
        if (!runs.empty()) {
            auto r = font_id(runs[run_ix].font);
            fid = r ? *r : 0;
        }
        float adv = advance(fid, font_size, d.code_point);
        line.glyphs.push_back({i, x, adv, fid, false});
        x += adv;
        i += std::max<std::size_t>(1, d.length);
    }
    line.width = x;
    return line;
}

Result<void> FakeTextSystem::add_font_data(std::string data) {
    if (data.empty()) return Error("Empty font data");
    return success();
}

}  // namespace platform
