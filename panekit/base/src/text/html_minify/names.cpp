// The minifier's name tables and its escapes.

#include "base/text/html_minify.hpp"

#include <unordered_set>

namespace html_minify {
namespace {

using NameSet = std::unordered_set<std::string_view>;

// Built on the first call and shared afterwards. The views point at string literals, so the set
// owns no text and nothing in it can dangle; keep that in mind before adding a name built at run
// time.
const NameSet& void_elements() {
    static const NameSet names{"area", "base",  "br",       "col",   "command", "embed",  "hr",    "img",  "input",
                               "keygen", "link", "menuitem", "meta", "param",   "source", "track", "wbr"};
    return names;
}

// Wider than the familiar "p" and "li" cases: "isindex", "basefont" and "frame" are listed too.
// Listing a name only makes it a candidate, as the lookup sees no siblings or parent.
const NameSet& optional_end_tags() {
    static const NameSet names{"p",     "dd",    "dt",    "li",     "td",      "th",       "tr",      "frame",
                               "tbody", "tfoot", "thead", "option", "isindex", "basefont", "colgroup"};
    return names;
}

const NameSet& block_elements() {
    static const NameSet names{
        "p",      "br",     "dd",      "dl",      "dt",      "h1",         "h2",        "h3",      "h4",
        "h5",     "h6",     "hr",      "li",      "ol",      "td",         "th",        "tr",      "ul",
        "div",    "nav",    "pre",     "body",    "form",    "head",       "html",      "link",    "main",
        "meta",   "aside",  "table",   "title",   "dialog",  "figure",     "footer",    "header",  "hgroup",
        "option", "script", "source",  "address", "article", "details",    "section",   "fieldset", "blockquote",
        "figcaption"};
    return names;
}

// Everything here is also in block_elements() except "menu", while "table", "figure" and "main"
// are block names that are absent here, so neither table can stand in for the other.
const NameSet& paragraph_closers() {
    static const NameSet names{"address", "article", "aside", "blockquote", "div", "dl",      "fieldset", "footer",
                               "form",    "h1",      "h2",    "h3",         "h4",  "h5",      "h6",       "header",
                               "hr",      "menu",    "nav",   "ol",         "p",   "pre",     "section",  "ul"};
    return names;
}

}  // namespace

// These four lookups compare bytes exactly, so names must arrive in lower case: "br" is found,
// "BR" is not.
bool is_self_closing(std::string_view name) { return void_elements().contains(name); }
bool optional_end_tag(std::string_view name) { return optional_end_tags().contains(name); }
bool is_block_element_name(std::string_view name) { return block_elements().contains(name); }
bool is_paragraph_closer(std::string_view name) { return paragraph_closers().contains(name); }

// An empty result means the character is written as it stands, which includes both quote
// characters. The returned view points at a literal and stays valid.
std::optional<std::string_view> reserved_entity(char c) {
    switch (c) {
    case '&': return "&#38;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return std::nullopt;
    }
}

// Adds the apostrophe and falls through for the rest, so '<' still gives "&lt;".
std::optional<std::string_view> reserved_entity_with_apos(char c) {
    if (c == '\'') return "&#39;";
    return reserved_entity(c);
}

}  // namespace html_minify
