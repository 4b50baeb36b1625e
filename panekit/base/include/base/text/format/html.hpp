#pragma once
// The HTML parser of rich text: HTML text (above all the live preview's) into a
// ParsedDocument. Forgiving: every input yields a document; elements without a
// rule of their own are read as inline content. The walk never trims text
// itself: it reads the tree with the minifier's whitespace decisions applied
// (see base/text/html_minify.hpp), exactly as a second parse of the minified
// text would hold it, without parsing twice.
//
// Guarantees: the document's source is the input unchanged and its block list
// holds one block, the compacted root; no span is set. Nesting deeper than 256
// elements is cut before parsing (the text stays). Colours with non-finite
// parts, non-finite or negative sizes, and local image paths holding a NUL byte
// are read as absent.
//
// Pure functions of their input, any thread.

#include "base/text/document.hpp"
#include "base/text/node.hpp"
#include "platform/result.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace html {

platform::Result<base::ParsedDocument> parse(std::string_view html);

// The same document by the long road: parse, write minified, parse the minified
// text again and walk that tree. Slower; kept as the reference `parse` is
// checked against.
platform::Result<base::ParsedDocument> parse_reparsed(std::string_view html);

// ---- Pieces of the walk that need no tree --------------------------------

// A "style" attribute's declarations: names trimmed and lowercased, values
// trimmed; a later declaration replaces an earlier one.
std::map<std::string, std::string> parse_style(std::string_view style);
// "rgba(r, g, b, a)", "rgb(r, g, b)", "#rgb", "#rrggbb", "#rrggbbaa"; channels
// out of 0..255 are kept, non-finite ones make the colour unreadable.
std::optional<base::Hsla> parse_css_color(std::string_view text);
base::Hsla rgb_to_hsla(float r, float g, float b, float a);
// A hex colour or one of "blue", "black", "white", "yellow" (any case).
std::optional<base::Hsla> parse_mark_color(std::string_view text);
// "50%" → fraction 0.5, "12px" or "12" → 12 pixels.
std::optional<base::DefiniteLength> parse_dimension(std::string_view text);
// The file path an image source names: "file://" URLs (host "localhost" or
// none, percent-decoded when that gives valid UTF-8) and absolute paths.
std::optional<std::string> resolve_local_image_path(std::string_view src);
// Strips a leading ☑, ☐ or ☒ (and one space) from the first paragraph of a list
// item: true for ☑, false for the other two, nothing without a marker.
std::optional<bool> detect_checkbox_marker(std::vector<base::BlockNode>& blocks);

}  // namespace html
