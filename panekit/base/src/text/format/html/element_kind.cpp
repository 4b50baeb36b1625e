/*
 * Turns an element node into its kind by way of the element's name. One map from lowercase names
 * to kinds is the single source, and a table indexed by the parser's tag number is filled from it
 * once, so a known tag costs one array read. An element without a known tag has its name looked up
 * in the map directly. Both tables are built on first use and only read afterwards.
 */
#include "text/format/html/element_kind.hpp"

#include "text/gumbo_tree.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace html {

namespace {

ElementKind kind_of_name(std::string_view name) {
    using K = ElementKind;
    // The keys are views of string literals, so they stay valid as long as the map does.
    static const std::unordered_map<std::string_view, ElementKind> kinds = [] {
        std::unordered_map<std::string_view, ElementKind> map{
            {"style", K::Style}, {"script", K::Script}, {"p", K::P},      {"h1", K::H1},
            {"h2", K::H2},       {"h3", K::H3},         {"h4", K::H4},    {"h5", K::H5},
            {"h6", K::H6},       {"ul", K::Ul},         {"ol", K::Ol},    {"li", K::Li},
            {"blockquote", K::Blockquote},              {"div", K::Div},  {"pre", K::Pre},
            {"table", K::Table}, {"hr", K::Hr},         {"br", K::Br},    {"img", K::Img},
            {"a", K::A},         {"b", K::Bold},        {"strong", K::Bold},
            {"i", K::Italic},    {"em", K::Italic},     {"s", K::Strike}, {"del", K::Strike},
            {"u", K::Underline}, {"code", K::Code},     {"sub", K::SubSup},
            {"sup", K::SubSup},  {"mark", K::Mark},     {"span", K::Span},
            {"thead", K::TableSection},                 {"tbody", K::TableSection},
            {"td", K::Cell},     {"th", K::Cell},       {"dt", K::Term},  {"dd", K::Description}};
        // The other elements whose children are blocks.
        for (std::string_view name : {"html", "body", "head", "address", "article", "aside", "details", "summary",
                                      "dialog", "dl", "fieldset", "figcaption", "figure", "footer", "form",
                                      "header", "main", "nav", "section"}) {
            // `emplace` leaves an existing entry alone, so a name listed above with a kind of its
            // own would keep that kind.
            map.emplace(name, K::BlockList);
        }
        return map;
    }();
    const auto found = kinds.find(name);
    return found == kinds.end() ? K::Other : found->second;
}

}  // namespace

ElementKind element_kind(const GumboNode* node) {
    static const std::vector<ElementKind> known = [] {
        std::vector<ElementKind> table(GUMBO_TAG_UNKNOWN + 1, ElementKind::Other);
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
            table[tag] = kind_of_name(gumbo_normalized_tagname(static_cast<GumboTag>(tag)));
        }
        return table;
    }();
    // `v` is a union, so `v.element` may only be read once the node is known to be an element.
    if (!rich_text_detail::is_element(node)) return ElementKind::Other;
    const GumboTag tag = node->v.element.tag;
    // The upper bound keeps the index inside the table, whatever tag number the node carries.
    if (tag != GUMBO_TAG_UNKNOWN && tag < GUMBO_TAG_UNKNOWN) return known[tag];
    return kind_of_name(rich_text_detail::element_name(node));
}

}  // namespace html
