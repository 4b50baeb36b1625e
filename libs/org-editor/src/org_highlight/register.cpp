/*
 * Describes Org to the highlighter and registers it under the name "org", the one
 * `OrgEditor::make` gives its input. The query maps syntax nodes to style names, and
 * `OrgSyntaxProvider` supplies the tree those patterns run against. Registration has to come
 * before a lookup by that name can find this configuration.
 */
#include "org_editor/org_highlight.hpp"

#include <memory>

#include "component/highlighter/registry.hpp"
#include "org_editor/syntax_provider.hpp"

namespace org_highlight {

// The text is static, so the returned view never dangles. Backslashes are doubled even in the raw
// string because the query language unescapes its own strings: the priority pattern becomes
// `^\[#.\]$`, which matches "[#A]". The table number pattern accepts "1,234.5" but not "-5".
std::string_view highlights_query() {
    // Node and field names are the Org grammar's; OrgSyntaxProvider speaks the
    // same vocabulary over our own tree and honours the same predicates.
    static constexpr std::string_view query = R"query(; Headings
(stars) @keyword
(headline (item) @title)
(item . (expr) @constant (#eq? @constant "TODO"))
(item . (expr) @string.special (#eq? @string.special "DONE"))
(item (expr) @label (#match? @label "^\\[#.\\]$"))
(tag_list (tag) @label)
(tag_list ":" @label)

; Planning
(plan) @comment
(timestamp) @number
(entry) @number

; Properties
(property_drawer) @comment
(property name: (expr) @property)
(property (value) @string)

; Directives
(directive "#+" @attribute)
(directive name: (expr) @attribute)
(directive ":" @attribute)
(directive (value) @string)

(comment) @comment

; Blocks
(block name: (expr) @tag)
(block end_name: (expr) @tag)
(block parameter: (expr) @string)
(block (contents) @text.literal)
(block name: (expr) @keyword.directive (#match? @keyword.directive "(?i)^begin_(VERSE|QUOTE|CENTER)$"))
(dynamic_block name: (expr) @tag)
(drawer name: (expr) @attribute)

; Lists
(bullet) @punctuation.list_marker
(checkbox) @boolean
(checkbox status: (expr) @boolean)

; Tables
(hr) @punctuation.delimiter
(cell (contents (expr) @number (#match? @number "^\\d+([.,]\\d+)*$")))

; Footnotes and LaTeX
(fndef label: (expr) @label)
(latex_env) @string.special
)query";
    return query;
}

highlighter::LanguageConfig language_config() {
    auto config = highlighter::LanguageConfig::make("org", nullptr, {"org"}, highlights_query(), "", "");
    // Without this the configuration would hold a query but no source of nodes, as the argument
    // after the name above is null.
    config.provider = std::make_shared<OrgSyntaxProvider>();
    return config;
}

void register_language() { component::LanguageRegistry::singleton().register_language("org", language_config()); }

}  // namespace org_highlight
