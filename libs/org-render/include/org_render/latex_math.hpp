#pragma once
// LaTeX fragments in the preview: the conversion cuts each fragment out of the
// Org text before the parser runs, leaves a unique marker in its place, and
// puts the mathematics back into the HTML afterwards.
//
// `postprocess_latex` is the one seam between the conversion and the
// mathematics. Until formulas are rendered to images, it writes each
// fragment's source back in place of its marker, with its delimiters and
// HTML-escaped, as the writer would have shown it. It is pure and safe on any
// thread; one forward scan over the HTML.

#include <string>
#include <string_view>
#include <vector>

#include "org_core/org_ops/inline_markup.hpp"

namespace preview {

struct LatexPlaceholder {
    std::string marker;               // U+FEFF "LATEX" index "XETAL" U+FEFF
    std::string latex;                // the source between the delimiters
    org_ops::LatexDelimiter kind;     // delimiter form, or environment with its name
    bool display = false;
    bool operator==(const LatexPlaceholder&) const = default;
};

// The marker of the fragment with this index.
std::string latex_marker(std::size_t index);

// The HTML with every placeholder's marker replaced by its mathematics.
// A marker that is not in the HTML changes nothing.
std::string postprocess_latex(std::string_view html, const std::vector<LatexPlaceholder>& placeholders,
                              std::string_view color_hex, float font_size);

}  // namespace preview
