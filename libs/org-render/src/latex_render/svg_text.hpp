#pragma once
// Reading and adjusting the root element of a rendered formula's SVG text.

#include <optional>
#include <string>
#include <string_view>

namespace latex_render {

struct RootAttributes {
    std::optional<double> width;  // "pt" dropped
    std::optional<double> height;
    std::optional<double> baseline_ratio;  // as written, unchecked
};
// Empty when the text is not XML.
RootAttributes svg_root_size(std::string_view svg);

// Puts " {attribute}" right after the root element's name.
void insert_root_attribute(std::string& svg, std::string_view attribute);

// The root's width and height times `factor`, three decimals and no unit; the
// text unchanged when the root has no numeric width and height.
std::string scale_root_size(std::string_view svg, double factor);

// Every glyph (a "<use" element) outlined in `color` (six hex digits) with
// lines `width` units wide, so the formula is as heavy as the text around it.
std::string outline_glyphs(std::string_view svg, std::string_view color, double width);

}  // namespace latex_render
