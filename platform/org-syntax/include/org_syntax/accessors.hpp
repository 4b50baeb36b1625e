#pragma once
// Reading the meaning of nodes. Each accessor expects a node of the kind it
// names and gives an empty or neutral answer for any other node.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_syntax/tree.hpp"

namespace org_syntax {

// ---- headlines
int headline_level(const Tree& tree, NodeId headline);                       // number of stars
std::optional<std::string_view> headline_keyword(const Tree& tree, NodeId headline);
bool headline_is_done(const Tree& tree, NodeId headline);                   // keyword is a done keyword
std::optional<char> headline_priority(const Tree& tree, NodeId headline);
NodeId headline_title(const Tree& tree, NodeId headline);                   // title node or no_node
std::vector<std::string_view> headline_tags(const Tree& tree, NodeId headline);
NodeId headline_section(const Tree& tree, NodeId headline);                 // section or no_node
// The line closing an inline task: 15 stars or more and the title "END",
// no keyword. It is structure, not a heading: outputs write nothing for it
// (its section still belongs to the text around it).
bool headline_is_inline_task_end(const Tree& tree, NodeId headline);

// ---- lists and items
bool list_is_ordered(const Tree& tree, NodeId list);
bool list_is_descriptive(const Tree& tree, NodeId list);
std::string_view item_bullet(const Tree& tree, NodeId item);
NodeId item_tag(const Tree& tree, NodeId item);                             // item_tag node or no_node
std::optional<char> item_checkbox(const Tree& tree, NodeId item);           // ' ', 'X', '-', ...
std::optional<long long> item_counter(const Tree& tree, NodeId item);       // from "[@N]"

// ---- blocks, drawers, keywords
std::string_view block_name(const Tree& tree, NodeId block);                // after "begin_", as written: "src", "QUOTE", "foo"
std::string_view block_parameters(const Tree& tree, NodeId block);          // rest of the begin line, trimmed
std::string_view src_block_language(const Tree& tree, NodeId block);        // first parameter of a src block
std::string_view export_block_backend(const Tree& tree, NodeId block);
std::string_view block_value(const Tree& tree, NodeId block);               // raw contents of a block
std::string_view drawer_name(const Tree& tree, NodeId drawer);              // also dynamic blocks
std::string_view keyword_key(const Tree& tree, NodeId keyword);
std::string_view keyword_value(const Tree& tree, NodeId keyword);
bool keyword_is_affiliated(const Tree& tree, NodeId keyword);               // CAPTION, NAME, ATTR_*, ...
std::string_view property_name(const Tree& tree, NodeId property);
std::string_view property_value(const Tree& tree, NodeId property);

// ---- tables
bool table_row_is_rule(const Tree& tree, NodeId row);

// ---- footnotes
std::string_view footnote_label(const Tree& tree, NodeId node);             // definition or reference; empty for anonymous

// ---- links
enum class LinkForm { bracket, angle, plain };
LinkForm link_form(const Tree& tree, NodeId link);
std::string_view link_path(const Tree& tree, NodeId link);                  // as written, escapes kept
// The path as it is meant: a path filled over two lines ("[[*A long\n  title]]")
// has each line break and the blanks around it as one space.
std::string link_path_joined(const Tree& tree, NodeId link);
bool link_has_description(const Tree& tree, NodeId link);
NodeId link_description(const Tree& tree, NodeId link);                     // description node or no_node

// ---- object leaves
std::string_view export_snippet_backend(const Tree& tree, NodeId snippet);
std::string_view export_snippet_value(const Tree& tree, NodeId snippet);
std::string_view entity_name(const Tree& tree, NodeId entity);
std::string_view entity_unicode(const Tree& tree, NodeId entity);           // the character(s) it stands for
std::string_view macro_name(const Tree& tree, NodeId macro);
std::string_view target_value(const Tree& tree, NodeId target);             // target or radio target text
bool timestamp_is_active(const Tree& tree, NodeId timestamp);

// Names of entities: the Unicode text of `\name`, when known.
std::optional<std::string_view> lookup_entity(std::string_view name);

}  // namespace org_syntax
