#pragma once
// The conversion's rewrites of the writer's HTML, in the order the conversion
// runs them. They rely on the writer's exact forms (see org_syntax/html.hpp);
// each is pure apart from file-existence tests and the icon cache, and each
// is one forward scan (or a pattern walk) over the HTML.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_core/tags.hpp"
#include "org_text_passes.hpp"

namespace preview {

// «<p class="verse">a⏎  b⏎</p>» becomes «<p class="verse">a<br/>  b</p>», the
// blanks starting a line no-break spaces.
std::string verse_blocks_to_lines(std::string_view html);
// Each <sup>/<sub> element becomes its content in Unicode form (emit_sub_sup).
std::string unicode_sub_superscripts(std::string_view html);
// "⟦FNREF:key:n⟧" becomes a reference link; any other "⟦…⟧" disappears.
std::string footnote_reference_links(std::string_view html);
// "<hr/><p><b>Footnotes</b></p>" and one paragraph per definition; empty
// without definitions.
std::string footnote_section(const std::vector<FootnoteDefinition>& definitions);
// Table k gets the styles of alignment entry k (nothing when no entry has any).
std::string align_table_cells(std::string_view html, const std::vector<TableAlignment>& alignments);
// Image links become images when the file exists (or the path is relative).
std::string image_links_to_images(std::string_view html, const std::optional<std::string>& base_folder);
// Writer images get their style, or become links when the file is missing.
std::string style_inline_images(std::string_view html, const std::optional<std::string>& base_folder);
// A paragraph of an italic caption and an image becomes a figure.
std::string captioned_figures(std::string_view html);
// href values in the preview's link schemes.
std::string rewrite_link_targets(std::string_view html, const std::optional<std::string>& base_folder);
// Web addresses in text (not in attributes, not in links) become links.
std::string link_bare_urls(std::string_view html);
// The pills of each record go before the closing tag of the first heading of
// its level whose text contains its title.
std::string insert_tag_pills(std::string_view html, const std::vector<HeadingTagRecord>& records,
                             const tags::TagFaces& faces);
std::string remove_zero_width_spaces(std::string_view html);
// "SCHEDULED:" and "DEADLINE:" outside code get their icon.
std::string add_planning_icons(std::string_view html, std::string_view color_hex);
// Code and example block k gets « data-line-start="n"» from entry k.
std::string add_code_line_starts(std::string_view html, const std::vector<std::optional<std::uint64_t>>& starts);

}  // namespace preview
