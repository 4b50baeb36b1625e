#include "html_passes.hpp"

#include <algorithm>
#include <map>

#include "org_syntax/html.hpp"
#include "text_lines.hpp"

namespace preview {

std::string footnote_reference_links(std::string_view html) {
    static constexpr std::string_view open = "\u27E6";
    static constexpr std::string_view close = "\u27E7";
    if (html.find(open) == std::string_view::npos) return std::string(html);
    std::map<std::string, std::size_t, std::less<>> references;
    std::string out;
    out.reserve(html.size() + 256);
    std::size_t pos = 0;
    std::size_t next_close = 0;
    bool close_known = false;
    while (true) {
        const std::size_t start = html.find(open, pos);
        if (start == std::string_view::npos) break;
        out += html.substr(pos, start - pos);
        const std::size_t inner = start + open.size();
        // The closing bracket is searched for again only once the scan has passed it. When none is
        // left, npos is kept, and the remaining opening brackets are copied as plain text without
        // further searches.
        if (!close_known || (next_close != std::string_view::npos && next_close < inner)) {
            next_close = html.find(close, inner);
            close_known = true;
        }
        if (next_close == std::string_view::npos) {
            out += open;
            pos = inner;
            continue;
        }
        const std::string_view marker = html.substr(inner, next_close - inner);
        pos = next_close + close.size();
        if (!marker.starts_with("FNREF:")) continue;  // definition markers and stray brackets vanish
        const std::string_view rest = marker.substr(6);
        // Split at the last colon, so a key may contain colons itself: "a:b:3" gives key "a:b" and
        // number "3".
        const std::size_t colon = rest.rfind(':');
        const std::string_view key = colon == std::string_view::npos ? rest : rest.substr(0, colon);
        const std::string_view number = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const std::size_t count = ++references[std::string(key)];
        std::string id = "fnref-" + std::string(number);
        // Ids must be unique in a page: the first reference to note 3 gets "fnref-3", the second
        // "fnref-3-2".
        if (count > 1) id += "-" + std::to_string(count);
        out += "<sup><a href=\"org-fnote://def/";
        out += key;
        out += "\" id=\"";
        out += id;
        out += "\">[";
        out += number;
        out += "]</a></sup>";
    }
    out += html.substr(pos);
    return out;
}

namespace {

std::string_view strip(std::string_view s, std::string_view prefix, std::string_view suffix) {
    if (s.starts_with(prefix)) s.remove_prefix(prefix.size());
    if (s.ends_with(suffix)) s.remove_suffix(suffix.size());
    return s;
}

// Blank text gives an empty body without running the converter.
std::string definition_body(std::string_view text) {
    if (lines::trim(text).empty()) return {};
    const std::string html = org_syntax::org_to_html(text);
    std::string_view body = lines::trim(html);
    body = lines::trim(strip(body, "<main>", "</main>"));
    body = lines::trim(strip(body, "<section>", "</section>"));
    // A single paragraph is shown without its element.
    if (body.starts_with("<p>") && body.ends_with("</p>") && body.size() >= 7 && body.find("<p>", 3) == std::string_view::npos)
        body = body.substr(3, body.size() - 7);
    return std::string(body);
}

}  // namespace

std::string footnote_section(const std::vector<FootnoteDefinition>& definitions) {
    if (definitions.empty()) return {};
    std::string out = "<hr/><p><b>Footnotes</b></p>";
    // By number: an inline note is met before the definitions of notes numbered earlier.
    std::vector<const FootnoteDefinition*> ordered;
    for (const FootnoteDefinition& d : definitions) ordered.push_back(&d);
    // A stable sort keeps notes with equal numbers in the order they were given.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FootnoteDefinition* a, const FootnoteDefinition* b) { return a->number < b->number; });
    for (const FootnoteDefinition* note : ordered) {
        const FootnoteDefinition& d = *note;
        const std::string n = std::to_string(d.number);
        out += "<p id=\"fn-" + n + "\"><b>[" + n + "]</b> ";
        out += definition_body(d.text);
        out += " <a href=\"org-fnote://ref/" + d.key + "\">\u21A9\uFE0E</a></p>";
    }
    return out;
}

}  // namespace preview
