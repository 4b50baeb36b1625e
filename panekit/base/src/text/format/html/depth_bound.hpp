#pragma once
// A linear pass over HTML text, before the HTML5 parser sees it, that bounds how
// deeply elements can nest. The parser's scope checks grow with the depth (tens
// of thousands of unclosed "div"s take seconds) and every walk over its tree
// recurses, so start tags that would open an element deeper than the bound are
// left out, together with their end tags; their text stays.
//
// The pass follows the tree builder closely enough for real documents (implied
// end tags of "p", "li", "dd"/"dt", cells, rows, options) and errs towards
// counting too deep, so a crafted text cannot nest much beyond the bound.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace html {

inline constexpr std::size_t kMaxNestingDepth = 256;

// The text with the too-deep tags left out, or nothing when no tag had to go.
std::optional<std::string> bound_nesting_depth(std::string_view html, std::size_t max_depth = kMaxNestingDepth);

// Whether an HTML element of that lowercase name is one of the tree builder's
// "special" elements (those an end tag of another element does not close
// past). The MathML and SVG elements that are special too are not HTML ones.
bool is_special_element_name(std::string_view name);
// Whether a start tag of that name closes an open "p" in button scope (in a
// document without a doctype, where "table" does not).
bool closes_open_paragraph(std::string_view name);
// Whether an HTML element of that name bounds the button scope (where the
// search for an open "p" to close stops).
bool bounds_button_scope(std::string_view name);
// Whether an HTML element of that name bounds the default scope (again
// without the MathML and SVG elements that do).
bool bounds_scope(std::string_view name);
// Whether an element of that name puts a marker in the list of active
// formatting elements (where the search for an open "a" stops).
bool is_formatting_marker(std::string_view name);

}  // namespace html
