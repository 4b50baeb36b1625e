#pragma once
// The HTML writer. Forms: the document in <main>, each section in <section>,
// headings <hN> (N = stars, at most 6) holding the title only, <p> paragraphs,
// <b> <i> <u> <s> <code> emphasis, <a href="path">description</a> links,
// <img src="path"> for image links without description, <br/> line breaks,
// <sub>/<sup>, <pre><code class="language-X"> source blocks,
// <pre class="example"> example blocks and fixed-width lines,
// <p class="verse"> verse blocks, <blockquote>, <div class="center">, lists as
// <ul>/<ol>/<dl>, tables with <thead>/<tbody>, raw @@html:...@@ snippets and
// html export blocks, planning lines as paragraphs with timestamps in
// <span class="timestamp-wrapper"><span class="timestamp">. A list item's first
// paragraph has no <p>; a checkbox is written as ☐ ☑ ☒. LaTeX fragments and
// environments are written as their (escaped) source. Keywords, drawers,
// property drawers, comments, comment blocks, macros, inline calls and clocks
// are left out; text is escaped.

#include <string>
#include <string_view>

#include "org_syntax/parser.hpp"
#include "org_syntax/tree.hpp"

namespace org_syntax {

std::string write_html(const Tree& tree);
// parse + write_html with the given configuration.
std::string org_to_html(std::string_view text, const Config& config = {});

// "&", "<", ">" escaped (and '"' too when for_attribute).
void append_escaped(std::string& out, std::string_view text, bool for_attribute = false);

}  // namespace org_syntax
