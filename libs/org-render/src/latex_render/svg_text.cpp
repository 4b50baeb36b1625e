/*
 * Reads the size attributes of a rendered formula's SVG and changes its text for display. Reading
 * goes through a tinyxml2 parse, while the edits are string splices that copy the rest of the text
 * across as it stands. RenderedLatex::from_path fills its record from the parsed root, and
 * scale_svg_dimensions reads a file, doubles its size through scale_root_size and writes it back.
 */
#include "svg_text.hpp"

#include "org_render/latex_render.hpp"
#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace latex_render {

namespace {

// The whole value has to be a number: with drop_pt "12.5pt" gives 12.5, while "12.5em" or "100%"
// leaves strtod short of the end and gives nullopt.
std::optional<double> number_attribute(const tinyxml2::XMLElement* root, const char* name, bool drop_pt) {
    const char* value = root->Attribute(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (drop_pt && text.size() >= 2 && text.compare(text.size() - 2, 2, "pt") == 0) text.resize(text.size() - 2);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return parsed;
}

// Copies the view because strtod needs a terminated string. The size pattern also admits text such
// as "1.2.3", where strtod stops early and the result is 0.
double parse_or_zero(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && !s.empty() ? v : 0.0;
}

// Groups 2 and 5 hold the numbers, 1 and 4 the text to keep around them, 3 and 6 the units. Width
// has to come before height, and [^>] keeps the match inside one tag.
const platform::regex::Regex& size_re() {
    static const platform::regex::Regex re(R"re((<svg[^>]*?)\bwidth="([\d.]+)(pt)?"([^>]*?)\bheight="([\d.]+)(pt)?")re");
    return re;
}

}  // namespace

RootAttributes svg_root_size(std::string_view svg) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(svg.data(), svg.size()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr) return {};
    return {number_attribute(root, "width", true), number_attribute(root, "height", true),
            number_attribute(root, "data-baseline-ratio", false)};
}

void insert_root_attribute(std::string& svg, std::string_view attribute) {
    const std::size_t at = svg.find("<svg");
    if (at == std::string::npos) return;
    svg.insert(at + 4, " " + std::string(attribute));
}

// With factor 2, width="10pt" height="4.5pt" becomes width="20.000" height="9.000"; groups 3 and 6
// are left out, which drops the unit.
std::string scale_root_size(std::string_view svg, double factor) {
    auto m = size_re().captures(svg);
    if (!m) return std::string(svg);
    std::string out(svg.substr(0, m->start()));
    out += m->get(1);
    out += fmt::format("width=\"{:.3f}\"", parse_or_zero(m->get(2)) * factor);
    out += m->get(4);
    out += fmt::format("height=\"{:.3f}\"", parse_or_zero(m->get(5)) * factor);
    out += svg.substr(m->end());
    return out;
}

RenderedLatex RenderedLatex::from_path(const fs::Path& path) {
    RenderedLatex r;
    r.path = path;
    auto text = fs::read_bytes(path);
    // An unreadable file still yields a record, with its path set and its sizes empty.
    if (!text.ok()) return r;
    const RootAttributes root = svg_root_size(*text);
    r.width = root.width;
    r.height = root.height;
    // strtod also accepts "nan" and "inf", so the ratio is kept only when it is finite and from 0
    // to 1.
    if (root.baseline_ratio && std::isfinite(*root.baseline_ratio) && *root.baseline_ratio >= 0 &&
        *root.baseline_ratio <= 1) {
        r.baseline_ratio = root.baseline_ratio;
    }
    return r;
}

// Each call doubles the size again, since its own output still matches the pattern. A file without
// a match counts as success and is not written.
platform::Result<void> scale_svg_dimensions(const fs::Path& path) {
    auto text = fs::read_to_string(path);
    if (!text.ok()) return platform::Error(fmt::format("Failed to read {}", fs::quoted(path)), text.error());
    auto m = size_re().captures(*text);
    if (!m) return {};
    const std::string scaled = scale_root_size(*text, 2.0);
    if (auto w = fs::write_atomic(path, scaled); !w.ok()) {
        return platform::Error(fmt::format("Failed to write {}", fs::quoted(path)), w.error());
    }
    return {};
}

std::string outline_glyphs(std::string_view svg, std::string_view color, double width) {
    const std::string stroke = fmt::format(" stroke=\"#{}\" stroke-width=\"{:.3f}\" stroke-linejoin=\"round\"", color, width);
    std::string out;
    out.reserve(svg.size() + svg.size() / 8);
    std::size_t pos = 0;
    // The search resumes at the blank after "<use", so that blank is copied with the next piece
    // and the stroke attributes land between the two.
    for (std::size_t at; (at = svg.find("<use ", pos)) != std::string_view::npos; pos = at + 4) {
        out += svg.substr(pos, at + 4 - pos);
        out += stroke;
    }
    out += svg.substr(pos);
    return out;
}

}  // namespace latex_render
