#pragma once
// The HTML minifier: writes a parsed HTML tree back out as compact HTML that
// parses to the same document less the whitespace that does not matter for
// layout. It drops comments, doctypes and processing instructions, collapses
// insignificant whitespace, leaves out start and end tags that HTML lets a
// parser imply, leaves attribute values unquoted where that is safe and escapes
// reserved characters.
//
// Guarantees beyond the plain rules: an attribute value holding "&" is always
// quoted and escaped (a second parse would decode character references again);
// a leading line feed of a "pre", "textarea" or "listing" survives (the tree
// builder drops one line feed after such a start tag, so one more is written);
// an optional end tag is left out only where the next parse implies it at the
// same place; raw-text elements are written unescaped; whitespace between
// words is never lost, whatever inline elements stand between them; a text
// that ends right at a form's end tag is followed by an empty comment (the
// tree builder would move it out of the form otherwise).
//
// Pure functions; any thread. The tree walk lives in src/text/html_minify/.

#include "platform/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace html_minify {

// Parses `html` as a complete document (with the depth bound of html::parse)
// and writes it minified, with collapse whitespace on and comments dropped.
// Fails on a tree no markup gives back: a list item the parser left inside
// another list item (or a definition inside a definition) with nothing between
// that would stop the inner start tag from closing the outer element, an
// element whose start tag closes an open "p" left inside a "p", an "a" left
// inside an "a" and the like (see nests_unwritably in the minifier). The
// error's message is then kUnwritableNesting.
platform::Result<std::string> minify(std::string_view html);
inline constexpr const char* kUnwritableNesting = "the HTML nests elements in a way no markup gives back";

// The four name tables.
bool is_self_closing(std::string_view name);        // void elements
bool writable_attribute_name(std::string_view name);  // one a tag written plainly gives back
bool optional_end_tag(std::string_view name);       // end tags HTML lets be omitted
bool is_block_element_name(std::string_view name);  // whitespace around them is insignificant
bool is_paragraph_closer(std::string_view name);    // start tags that close an open "p"

// Escapes of one byte: "&" → "&#38;", "<" → "&lt;", ">" → "&gt;", and with the
// apostrophe variant also "'" → "&#39;"; nothing for any other byte.
std::optional<std::string_view> reserved_entity(char c);
std::optional<std::string_view> reserved_entity_with_apos(char c);

}  // namespace html_minify
