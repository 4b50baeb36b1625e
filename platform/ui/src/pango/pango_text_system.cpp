/*
 * Shapes lines of text with Pango, answers font queries, and paints the shaped glyphs with cairo.
 * A requested font becomes an index into two parallel lists, and shape_line turns text and runs
 * into positioned glyphs that paint_glyph_run later draws by face number. The measuring methods
 * share one font map and context, with caches for lines, advances, metrics and family names that
 * are emptied whenever the map is rebuilt. Fonts registered with fontconfig become visible to a
 * map made afterwards, so folder registration belongs before the text system is constructed, while
 * add_font_data rebuilds the map itself.
 */
#include "pango/pango_text_system_impl.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "platform/program_files.hpp"
#include "platform/unicode.hpp"

namespace platform {

namespace {

int pango_weight(FontWeight w) { return static_cast<int>(std::clamp(w.value, 100.0f, 1000.0f)); }

PangoStyle pango_style(FontStyle s) {
    switch (s) {
        case FontStyle::italic: return PANGO_STYLE_ITALIC;
        case FontStyle::oblique: return PANGO_STYLE_OBLIQUE;
        default: return PANGO_STYLE_NORMAL;
    }
}

// Pango counts in 1024ths of a device unit: 1536 becomes 1.5.
float from_pango(int units) { return static_cast<float>(units) / PANGO_SCALE; }

// The old hash feeds into each step, so the result depends on the order of the values as well as
// on the values.
void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t bits_of(const Hsla& c) {
    return (std::uint64_t{bits_of(c.h)} << 32 | bits_of(c.s)) ^ (std::uint64_t{bits_of(c.l)} << 16 | bits_of(c.a));
}

// A hash of what a shaped line depends on; the cache compares the text, size
// and runs themselves, so two lines sharing a hash never share an entry.
std::uint64_t cache_hash(std::string_view text, float size, const std::vector<TextRun>& runs) {
    std::uint64_t h = std::hash<std::string_view>{}(text);
    mix(h, bits_of(size));
    for (const TextRun& r : runs) {
        mix(h, r.len);
        mix(h, std::hash<std::string_view>{}(r.font.family));
        mix(h, bits_of(r.font.weight.value));
        mix(h, static_cast<std::uint64_t>(r.font.style));
        mix(h, bits_of(r.color));
    }
    return h;
}

bool shapes_as(const ShapedLine& line, std::string_view text, float size, const std::vector<TextRun>& runs) {
    return line.font_size == size && line.text == text && line.runs == runs;
}

// Reaching this count empties the whole line cache in shape_line; there is no eviction of single
// entries.
constexpr std::size_t max_cached_lines = 8192;

}  // namespace

namespace {

// Fontconfig's own spelling of a file name, as its patterns hold it.
std::string fontconfig_file_name(const std::string& path) {
    // Fontconfig allocates the result, which is why it is copied and then released with FcStrFree.
    // On a null result the path is used as given.
    FcChar8* name = FcStrCopyFilename(reinterpret_cast<const FcChar8*>(path.c_str()));
    if (!name) return path;
    std::string out(reinterpret_cast<const char*>(name));
    FcStrFree(name);
    return out;
}

// The files of the application fonts fontconfig holds already.
std::unordered_set<std::string> registered_font_files(FcConfig* config) {
    std::unordered_set<std::string> files;
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    // The set may be null when no application font has been added, hence the test inside the loop
    // condition.
    for (int i = 0; set && i < set->nfont; ++i) {
        // The string stays owned by the pattern and must not be freed here. A file holding several
        // faces appears in several patterns, and the set folds these into one name.
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            files.emplace(reinterpret_cast<const char*>(file));
    }
    return files;
}

}  // namespace

// Counts the font files of the folder that are available after the call, including those
// registered before it, so calling twice gives the same number. A path that is not a directory
// gives 0, and a file fontconfig rejects is not counted.
std::size_t register_font_folder(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return 0;
    FcConfig* config = FcConfigGetCurrent();
    // Fontconfig adds a file as often as it is given: a second registration
    // would double every face, and every match and list would pay for it.
    auto registered = registered_font_files(config);
    std::size_t count = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        auto ext = entry.path().extension().string();
        if (!entry.is_regular_file(ec) || (ext != ".ttf" && ext != ".otf")) continue;
        auto path = entry.path().string();
        // Tries both spellings, because the pattern may hold fontconfig's form of the name rather
        // than the one the directory walk produced.
        if (registered.count(path) || registered.count(fontconfig_file_name(path))) {
            ++count;
        } else if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            ++count;
        }
    }
    return count;
}

// A non-empty environment variable wins over the data folder. With neither available the result is
// empty, which register_font_folder answers with 0.
std::string bundled_font_dir() {
    const char* env = std::getenv("QUORVEL_FONT_DIR");
    if (env && *env) return env;
    const auto data = fs::data_dir();
    return data ? (*data / "fonts").string() : std::string();
}

std::size_t register_bundled_fonts() { return register_font_folder(bundled_font_dir()); }

std::optional<std::string> resolve_font_family(const std::string& family, const std::vector<std::string>& installed) {
    auto has = [&](std::string_view f) {
        return std::any_of(installed.begin(), installed.end(), [&](const std::string& i) {
            return i.size() == f.size() && std::equal(i.begin(), i.end(), f.begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                   });
        });
    };
    // The match ignores letter case and returns the caller's spelling, not the installed one.
    if (has(family)) return family;
    // The bundled faces are named too: without their files the desktop's stand in.
    static const std::vector<std::string> ui_names{".SystemUIFont", "SF Pro Text", "SF Pro", "Helvetica Neue", "Helvetica",
                                                   "IBM Plex Sans"};
    static const std::vector<std::string> mono_names{"SF Mono", "Menlo", "Monaco", "Courier New", "Courier", "IBM Plex Mono"};
    auto first_of = [&](std::initializer_list<const char*> options) -> std::optional<std::string> {
        for (auto* o : options)
            if (has(o)) return std::string(o);
        return std::nullopt;
    };
    if (std::find(ui_names.begin(), ui_names.end(), family) != ui_names.end())
        return first_of({"SF Pro Text", "IBM Plex Sans", "DejaVu Sans", "Liberation Sans", "Sans"}).value_or("Sans");
    if (std::find(mono_names.begin(), mono_names.end(), family) != mono_names.end())
        return first_of({"IBM Plex Mono", "DejaVu Sans Mono", "Liberation Mono", "Monospace"}).value_or("Monospace");
    // Fontconfig's generic aliases always resolve.
    for (auto* generic : {"Sans", "Sans-serif", "Serif", "Monospace", "Mono"})
        if (g_ascii_strcasecmp(family.c_str(), generic) == 0) return family;
    return std::nullopt;
}

PangoTextSystem::PangoTextSystem() { reset_font_map(); }

PangoTextSystem::~PangoTextSystem() {
    // Releases the references face_id took, one for each entry.
    for (PangoFont* f : faces_) g_object_unref(f);
    if (context_) g_object_unref(context_);
    if (font_map_) g_object_unref(font_map_);
    if (!font_dir_.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::filesystem::remove_all(font_dir_, ec);
    }
}

// Replaces the map and context, then empties what was measured or listed with the old ones. The
// font and face lists are kept, so font ids and face numbers already stored in shaped lines keep
// their meaning.
void PangoTextSystem::reset_font_map() {
    if (context_) g_object_unref(context_);
    if (font_map_) g_object_unref(font_map_);
    // A map of our own sees the application fonts added before it was made.
    font_map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // The FreeType request returns null where cairo lacks that backend; the platform's default map
    // then takes its place.
    if (!font_map_) font_map_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(font_map_);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted metrics and the unrounded positions set below keep advances fractional, so summed
    // positions are not distorted by rounding at every glyph.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    cache_.clear();
    advances_.clear();
    metrics_.clear();
    installed_families_.reset();
}

// Lists the families once and keeps the result until reset_font_map drops it. The names come back
// sorted and without duplicates.
std::vector<std::string> PangoTextSystem::all_font_families() const {
    if (installed_families_) return *installed_families_;
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(font_map_, &families, &n);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(pango_font_family_get_name(families[i]));
    // Frees just the array; the family objects belong to the font map.
    g_free(families);
    std::sort(out.begin(), out.end());
    // std::unique removes neighbouring duplicates only, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    installed_families_ = out;
    return out;
}

// Returns the index of an equal font if there is one, otherwise resolves and records a new one. A
// failure is not recorded, so the same request is tried again next time and can succeed after
// add_font_data has brought the family in.
Result<FontId> PangoTextSystem::font_id(const Font& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) return static_cast<FontId>(i);
    auto installed = all_font_families();
    // Collects the resolved names into the comma-separated list Pango accepts as a family. If the
    // family itself is unknown and the fallbacks resolve to "DejaVu Sans" and "Serif", the list is
    // "DejaVu Sans,Serif".
    std::string families;
    if (auto r = resolve_font_family(font.family, installed)) families = *r;
    for (auto& fb : font.fallbacks)
        if (auto r = resolve_font_family(fb, installed)) families += (families.empty() ? "" : ",") + *r;
    if (families.empty()) return Error("Font family not found: " + font.family);
    // Both lists must grow together, since a FontId indexes the two of them.
    fonts_.push_back(font);
    families_.push_back(families);
    return static_cast<FontId>(fonts_.size() - 1);
}

// The caller owns the result and must free it with pango_font_description_free. An id outside the
// list gets "Sans" rather than an error.
PangoFontDescription* PangoTextSystem::description(FontId font, float size) const {
    PangoFontDescription* d = pango_font_description_new();
    if (font < fonts_.size()) {
        pango_font_description_set_family(d, families_[font].c_str());
        pango_font_description_set_weight(d, static_cast<PangoWeight>(pango_weight(fonts_[font].weight)));
        pango_font_description_set_style(d, pango_style(fonts_[font].style));
    } else {
        pango_font_description_set_family(d, "Sans");
    }
    // An absolute size is in device units, not points, so the screen resolution does not scale it.
    // A size of 13.5 is passed as 13824, and anything below 1 is raised to 1.
    pango_font_description_set_absolute_size(d, std::max(size, 1.0f) * PANGO_SCALE);
    return d;
}

FontMetrics PangoTextSystem::metrics(FontId font, float font_size) const {
    // Keys the size in 64ths, so 13.5 becomes 864 and sizes rounding to the same 64th share one
    // entry.
    auto key = std::make_pair(font, static_cast<int>(std::lround(font_size * 64)));
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    PangoFontDescription* d = description(font, font_size);
    PangoFontMetrics* m = pango_context_get_metrics(context_, d, nullptr);
    FontMetrics out;
    out.ascent = from_pango(pango_font_metrics_get_ascent(m));
    out.descent = from_pango(pango_font_metrics_get_descent(m));
    int height = pango_font_metrics_get_height(m);
    // Pango reports a height of 0 when it does not know it, which leaves no gap. With height 18,
    // ascent 12 and descent 3 the gap is 3; a height smaller than their sum is held at 0.
    out.line_gap = height > 0 ? std::max(0.0f, from_pango(height) - out.ascent - out.descent) : 0;
    // Pango does not report the cap height; the ink top of "H" gives it.
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, "H", 1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // The baseline comes in Pango units and the ink box in whole pixels, both measured from the
    // layout's top. A baseline of 15 with ink starting at 4 gives a cap height of 11.
    out.cap_height = static_cast<float>(pango_layout_get_baseline(layout)) / PANGO_SCALE - static_cast<float>(ink.y);
    g_object_unref(layout);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    metrics_[key] = out;
    return out;
}

// Measures the character laid out on its own, so kerning with neighbours is not included.
float PangoTextSystem::advance(FontId font, float font_size, char32_t c) const {
    // Packs three values into one key: the code point fits in the low 21 bits, the size in 64ths
    // starts at bit 21, and the font id starts at bit 53.
    std::uint64_t key = (static_cast<std::uint64_t>(font) << 53) ^
                        (static_cast<std::uint64_t>(std::lround(font_size * 64)) << 21) ^ c;
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    std::string text = unicode::encode_utf8(c);
    PangoFontDescription* d = description(font, font_size);
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    float w = from_pango(logical.width);
    g_object_unref(layout);
    pango_font_description_free(d);
    advances_[key] = w;
    return w;
}

// Repairs the text, fits the runs to it, and looks for a cached line before shaping. Afterwards
// the glyphs are put in text order and clusters are split so that each character has an entry.
// Byte indices in the result refer to line.text, which can differ from text_in where invalid UTF-8
// was replaced.
ShapedLine PangoTextSystem::shape_line(std::string_view text_in, float font_size, const std::vector<TextRun>& runs_in) {
    std::string repaired;
    std::string_view text = text_in;
    if (!unicode::is_valid_utf8(text_in)) text = repaired = unicode::to_valid_utf8_lossy(text_in);
    // Pango ends a layout's text at a NUL byte, so the rest of the line would be
    // neither drawn nor found by a click. A blank, one byte too, keeps every
    // byte index where the text has it.
    if (text.find('\0') != std::string_view::npos) {
        // The view may still point at the caller's bytes, which must not be changed, so they are
        // copied first. If it already points at the repaired string, the replacement works in
        // place.
        if (text.data() != repaired.data()) repaired.assign(text);
        std::replace(repaired.begin(), repaired.end(), '\0', ' ');
        text = repaired;
    }
    // Runs must cover the text exactly; a short list is extended by its last run.
    std::optional<std::vector<TextRun>> fitted;
    std::size_t covered = 0;
    for (auto& r : runs_in) covered += r.len;
    // Runs of 3 and 4 bytes over 10 bytes of text become 3 and 7, and runs of 3 and 5 over 6 bytes
    // become 3 and 3. If the runs before the last already pass the end, as with 6 and 6 over 4
    // bytes, a single run of 4 with the first run's style remains. An empty list gets one default
    // run.
    if (covered != text.size()) {
        fitted = runs_in;
        if (fitted->empty()) fitted->push_back(TextRun{});
        std::size_t rest = 0;
        for (std::size_t i = 0; i + 1 < fitted->size(); ++i) rest += (*fitted)[i].len;
        if (rest > text.size()) {
            fitted->resize(1);
            (*fitted)[0].len = text.size();
        } else {
            fitted->back().len = text.size() - rest;
        }
    }
    const std::vector<TextRun>& runs = fitted ? *fitted : runs_in;

    // Computed from the repaired text and fitted runs, which are also what the entry stores.
    // Several entries may share a key, so each candidate is compared in full.
    const std::uint64_t key = cache_hash(text, font_size, runs);
    for (auto [it, end] = cache_.equal_range(key); it != end; ++it)
        if (shapes_as(it->second, text, font_size, runs)) return it->second;

    ShapedLine line;
    line.text = text;
    line.font_size = font_size;
    line.runs = runs;

    std::vector<FontId> run_fonts;
    PangoAttrList* attrs = pango_attr_list_new();
    std::size_t start = 0;
    for (auto& r : runs) {
        auto id = font_id(r.font);
        // A font that cannot be resolved falls back to the first one recorded. If none is recorded
        // yet, "Sans" is added so that index 0 exists.
        FontId fid = id ? *id : 0;
        if (!id && fonts_.empty()) {
            Font sans;
            sans.family = "Sans";
            fid = font_id(sans).value_or(0);
        }
        run_fonts.push_back(fid);
        PangoFontDescription* d = description(fid, font_size);
        // The attribute copies the description, which can be freed straight away, while the list
        // takes over the attribute. Its range is in bytes, with the end excluded.
        PangoAttribute* a = pango_attr_font_desc_new(d);
        a->start_index = static_cast<guint>(start);
        a->end_index = static_cast<guint>(start + r.len);
        pango_attr_list_insert(attrs, a);
        pango_font_description_free(d);
        start += r.len;
    }
    // Finds the run holding a byte by adding up lengths: with runs of 3 and 4, byte 2 is in the
    // first and byte 3 in the second. A byte past the end gets the last run's font.
    auto font_at = [&](std::size_t byte) {
        std::size_t s = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            s += runs[i].len;
            if (byte < s) return run_fonts[i];
        }
        return run_fonts.empty() ? FontId{0} : run_fonts.back();
    };

    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* base = description(run_fonts.empty() ? 0 : run_fonts[0], font_size);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    // The line's height follows the first run's font, even when later runs use others.
    FontMetrics m = metrics(run_fonts.empty() ? 0 : run_fonts[0], font_size);
    line.ascent = m.ascent;
    line.descent = m.descent;

    // The line belongs to the layout, so everything needed from it must be read before the layout
    // is released.
    if (PangoLayoutLine* pl = pango_layout_get_line_readonly(layout, 0)) {
        float x = 0;
        for (GSList* it = pl->runs; it; it = it->next) {
            auto* run = static_cast<PangoGlyphItem*>(it->data);
            PangoGlyphString* gs = run->glyphs;
            int item_offset = run->item->offset;
            std::uint32_t face = face_id(run->item->analysis.font);
            // Marks where this run's entries begin, so that a glyph is not merged into the last
            // entry of the run before it.
            const std::size_t run_first = line.glyphs.size();
            for (int i = 0; i < gs->num_glyphs; ++i) {
                float adv = from_pango(gs->glyphs[i].geometry.width);
                // Cluster offsets count from the start of the item, so the item's own offset turns
                // them into byte indices of the whole text.
                std::size_t index = static_cast<std::size_t>(item_offset + gs->log_clusters[i]);
                const PangoGlyphInfo& info = gs->glyphs[i];
                // Empty glyphs have nothing to draw but still move x on below.
                if (info.glyph != PANGO_GLYPH_EMPTY)
                    line.raster_glyphs.push_back({face, info.glyph, x + from_pango(info.geometry.x_offset),
                                                  from_pango(info.geometry.y_offset), index});
                // Several glyphs of one cluster (marks) make one entry; the
                // shaper keeps a cluster's glyphs next to each other in its run.
                if (line.glyphs.size() > run_first && line.glyphs.back().index == index) {
                    line.glyphs.back().advance += adv;
                } else {
                    ShapedGlyph g;
                    g.index = index;
                    g.x = x;
                    g.advance = adv;
                    g.font = font_at(index);
                    char32_t c = unicode::decode_at(text, index).code_point;
                    // Judged by the first character of the cluster alone.
                    g.is_emoji = c >= 0x1F300 && c <= 0x1FAFF;
                    line.glyphs.push_back(g);
                }
                x += adv;
            }
        }
        // The pen has passed every glyph here, in visual order. The sorts below reorder entries
        // without touching their x.
        line.width = x;
        // Right-to-left runs come in visual order; queries want text order.
        std::stable_sort(line.glyphs.begin(), line.glyphs.end(),
                         [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.index < b.index; });
        // Being stable, the sort keeps the glyphs of one cluster in the order the shaper gave
        // them.
        std::stable_sort(line.raster_glyphs.begin(), line.raster_glyphs.end(),
                         [](const RasterGlyph& a, const RasterGlyph& b) { return a.index < b.index; });
        // A cluster of several characters (a ligature) lends its start to the
        // characters inside it, so every character boundary has an x.
        std::vector<ShapedGlyph> full;
        // Each entry covers the bytes up to the next entry's index, or to the end of the text. An
        // "ffi" ligature at x 10 with advance 15 becomes three entries at 10, 15 and 20, each 5
        // wide. The raster glyphs are left alone, so the ligature is still drawn whole.
        for (std::size_t gi = 0; gi < line.glyphs.size(); ++gi) {
            auto g = line.glyphs[gi];
            std::size_t end = gi + 1 < line.glyphs.size() ? line.glyphs[gi + 1].index : text.size();
            std::vector<std::size_t> inner;
            for (std::size_t b = g.index; b < end;) {
                inner.push_back(b);
                b = unicode::next_char(text, b);
            }
            if (inner.size() <= 1) {
                full.push_back(g);
                continue;
            }
            float part = g.advance / static_cast<float>(inner.size());
            for (std::size_t k = 0; k < inner.size(); ++k) {
                ShapedGlyph p = g;
                p.index = inner[k];
                p.x = g.x + part * static_cast<float>(k);
                p.advance = part;
                full.push_back(p);
            }
        }
        line.glyphs = std::move(full);
    }
    g_object_unref(layout);

    // Checked before inserting, which keeps the cache within its limit. The line being returned is
    // a separate local object and is not affected by the clearing.
    if (cache_.size() >= max_cached_lines) cache_.clear();
    cache_.emplace(key, line);
    return line;
}

// Goes through a file because fontconfig is given fonts here by path. The folder is made on the
// first call, reused by later ones and removed by the destructor. The failure returns all come
// before the reset, so they leave the current map and caches in place.
Result<void> PangoTextSystem::add_font_data(std::string data) {
    if (font_dir_.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-fonts-XXXXXX").string();
        // Replaces the X characters inside tmpl itself, so afterwards tmpl holds the name of the
        // folder created.
        if (!g_mkdtemp(tmpl.data())) return Error("Failed to create a folder for fonts");
        font_dir_ = tmpl;
    }
    // The counter goes up on every attempt, so a later font does not overwrite an earlier file.
    std::string path = font_dir_ + "/font-" + std::to_string(added_fonts_++) + ".ttf";
    {
        // The enclosing block closes the stream, and so flushes it, before fontconfig opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) return Error("Failed to write font data");
    }
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str())))
        return Error("Not a font file fontconfig can read");
    // The existing map was made before this file was added; without a new one the font would not
    // be found, and cached lines would keep their old faces.
    reset_font_map();
    return {};
}

// Numbers faces in order of first use, the number being the index into faces_. The reference taken
// here keeps the font alive until destruction, so its address cannot be reused by another font and
// the pointer stays a sound key. A null font gets UINT32_MAX, which fails the range test in
// paint_glyph_run and sends the run to paint_laid_out.
std::uint32_t PangoTextSystem::face_id(PangoFont* font) {
    if (!font) return UINT32_MAX;
    if (auto it = face_ids_.find(font); it != face_ids_.end()) return it->second;
    auto id = static_cast<std::uint32_t>(faces_.size());
    faces_.push_back(PANGO_FONT(g_object_ref(font)));
    face_ids_.emplace(font, id);
    return id;
}

// Draws the stored glyphs directly where possible, without shaping again. A single glyph with an
// unknown face or the missing-glyph flag sends the whole run to paint_laid_out instead.
void PangoTextSystem::paint_glyph_run(cairo_t* cr, const GlyphRun& run) const {
    if (run.glyphs.empty() || run.text.empty()) return;
    // Glyphs a face lacks are drawn by Pango as hex boxes: only a layout does that.
    bool drawable = !run.raster_glyphs.empty() &&
                    std::all_of(run.raster_glyphs.begin(), run.raster_glyphs.end(), [&](const RasterGlyph& g) {
                        return g.face < faces_.size() && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
                    });
    if (!drawable) return paint_laid_out(cr, run);
    auto c = run.color.to_rgba();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    // One show per stretch of glyphs of one face; cairo keeps their rasterised
    // forms per scaled font.
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(run.raster_glyphs.size());
    for (std::size_t i = 0; i < run.raster_glyphs.size();) {
        std::uint32_t face = run.raster_glyphs[i].face;
        glyphs.clear();
        // The inner loop moves the outer index, so faces 0, 0, 1, 0 make three stretches, drawn in
        // that order.
        for (; i < run.raster_glyphs.size() && run.raster_glyphs[i].face == face; ++i) {
            auto& g = run.raster_glyphs[i];
            glyphs.push_back({g.glyph, run.origin.x + g.x, run.origin.y + g.y});
        }
        cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(faces_[face]));
        // The index is already past this stretch, so continuing skips its glyphs and goes on with
        // the next face.
        if (!font) continue;
        cairo_set_scaled_font(cr, font);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }
}

// Shapes the run's text again and lets Pango draw it. The run must have at least one glyph, which
// the early return in paint_glyph_run ensures.
void PangoTextSystem::paint_laid_out(cairo_t* cr, const GlyphRun& run) const {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, nullptr);
    // Takes over the measuring context's options and unrounded positions, so the new layout is
    // spaced by the same settings as the shaped line.
    pango_cairo_context_set_font_options(pango_layout_get_context(layout),
                                         pango_cairo_context_get_font_options(context_));
    pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    // Re-shape with the same fonts through the shared font map's faces.
    PangoAttrList* attrs = pango_attr_list_new();
    // Glyph indices may count from the start of a longer line while the layout holds just this
    // run's text, so the first index is subtracted: with a first glyph at 10, one at 14 starts at
    // byte 4.
    std::size_t base = run.glyphs.front().index;
    for (std::size_t i = 0; i < run.glyphs.size();) {
        std::size_t j = i;
        while (j < run.glyphs.size() && run.glyphs[j].font == run.glyphs[i].font) ++j;
        std::size_t s = run.glyphs[i].index - base;
        // A stretch of one font ends where the next begins, and the last reaches the end of the
        // text.
        std::size_t e = j < run.glyphs.size() ? run.glyphs[j].index - base : run.text.size();
        PangoFontDescription* d = description(run.glyphs[i].font, run.font_size);
        PangoAttribute* a = pango_attr_font_desc_new(d);
        a->start_index = static_cast<guint>(s);
        a->end_index = static_cast<guint>(e);
        pango_attr_list_insert(attrs, a);
        pango_font_description_free(d);
        i = j;
    }
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, run.text.data(), static_cast<int>(run.text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto c = run.color.to_rgba();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    if (PangoLayoutLine* pl = pango_layout_get_line_readonly(layout, 0)) {
        // The layout begins at the run's own first glyph, so that glyph's x is added to the
        // origin. Pango places the line's baseline, not its top, at the current point.
        cairo_move_to(cr, run.origin.x + run.glyphs.front().x, run.origin.y);
        pango_cairo_show_layout_line(cr, pl);
    }
    g_object_unref(layout);
}

std::shared_ptr<TextSystem> make_pango_text_system() { return std::make_shared<PangoTextSystem>(); }

}  // namespace platform
