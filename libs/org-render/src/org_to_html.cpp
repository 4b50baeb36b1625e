/*
 * Turns an Org text into one HTML fragment in three stages. The text passes rewrite the Org source
 * and fill the side tables of PreparedText, the writer turns the rewritten text into HTML, and the
 * HTML passes use those tables to finish what the writer can't express. Both entry points strip
 * the byte order mark, return early on empty input and run the same stages; the cached one also
 * hands pending formulas back and can stop between stages.
 */
#include "org_render/preview.hpp"

#include "conversion_stages.hpp"
#include "html_passes.hpp"
#include "org_core/link_resolver.hpp"
#include "org_render/latex_math.hpp"
#include "org_render/prepasses.hpp"
#include "org_syntax/html.hpp"
#include "org_text_passes.hpp"
#include "text_lines.hpp"

namespace preview {


// Each pass takes the output of the one before, so their order is part of the result. Fixed-width
// lines go first: the example blocks made from them then count as verbatim for the passes after.
PreparedText run_org_text_passes(std::string_view input) {
    PreparedText p;
    // Read from the raw input, before a pass can alter the lines that define the abbreviations.
    const link_resolver::LinkAbbreviations abbreviations = link_resolver::parse_link_abbreviations(input);
    std::string text = preprocess_fixed_width(input);
    text = preprocess_block_star_escape(text);
    text = preprocess_captions(text);
    // Has to run before the alignments are collected, since an alignment row may hold the
    // zero-width space put into an empty cell here.
    text = preprocess_table_empty_cells(text);
    text = collect_table_alignments(text, p.alignments);
    text = preprocess_checkboxes(text);
    text = preprocess_angle_bracket_links(text);
    text = link_resolver::preprocess_radio_targets(text);
    text = expand_abbreviated_links(text, abbreviations);
    // Formulas are cut out before the passes that write markup into the text,
    // which must not reach inside them (the line-final "\\" of an align).
    text = cut_latex_fragments(text, p.formulas);
    text = mark_forced_line_breaks(text);
    text = mark_highlights(text);
    text = mark_footnotes(text, p.footnotes);
    text = preprocess_special_symbols(text);
    text = remove_property_lines(text);
    // The keywords come from the untouched input here and in the callers of run_writer, so titles
    // and writer work with the same set.
    p.heading_tags = collect_heading_tag_records(text, org_ops::parse_todo_keywords(input));
    p.tag_faces = tags::parse_tag_faces(text);
    p.code_line_starts = collect_code_line_starts(text);
    p.text = mark_ai_blocks(text);
    return p;
}

std::string run_writer(std::string_view text, const org_ops::TodoKeywords& keywords) {
    org_syntax::Config config = org_syntax::with_document_options(text);
    config.todo_keywords = keywords.open_states();
    config.done_keywords = keywords.done_states();
    return lines::replace_literal(org_syntax::org_to_html(text, config), "href=\"www.", "href=\"https://www.");
}

std::string run_html_passes(std::string html, const PreparedText& t, const std::optional<std::string>& base_folder,
                            std::string_view color_hex, float font_size, std::vector<PendingFormula>* pending,
                            const std::unordered_set<std::string>* failed) {
    html = verse_blocks_to_lines(html);
    html = unicode_sub_superscripts(html);
    html = footnote_reference_links(html);
    // Appended before the formula pass because the definition texts were collected after the
    // formulas were cut, and so may hold formula markers.
    html += footnote_section(t.footnotes);
    html = postprocess_latex(html, t.formulas, latex_render::RENDERER(), color_hex, font_size, pending, failed);
    html = align_table_cells(html, t.alignments);
    html = image_links_to_images(html, base_folder);
    html = style_inline_images(html, base_folder);
    html = captioned_figures(html);
    html = rewrite_link_targets(html, base_folder);
    html = link_bare_urls(html);
    html = insert_tag_pills(html, t.heading_tags, t.tag_faces);
    html = remove_zero_width_spaces(html);
    html = add_planning_icons(html, color_hex);
    html = add_code_line_starts(html, t.code_line_starts);
    return "<div>" + html + "</div>";
}

std::string org_to_html(std::string_view input, const std::optional<std::string>& base_folder,
                        std::string_view color_hex, float font_size) {
    input = without_byte_order_mark(input);
    if (input.empty()) return {};
    const PreparedText prepared = run_org_text_passes(input);
    return run_html_passes(run_writer(prepared.text, org_ops::parse_todo_keywords(input)), prepared, base_folder,
                           color_hex, font_size);
}

CachedHtml org_to_html_from_caches(std::string_view input, const std::optional<std::string>& base_folder,
                                   std::string_view color_hex, float font_size, const std::atomic<bool>* cancelled,
                                   const std::unordered_set<std::string>* failed) {
    CachedHtml out;
    input = without_byte_order_mark(input);
    if (input.empty()) return out;
    // Stores the answer in out.cancelled as well as returning it; a null flag means the run can't
    // be cancelled. Relaxed order is enough, as only the flag itself is read.
    const auto stop = [&] { return out.cancelled = cancelled && cancelled->load(std::memory_order_relaxed); };
    const PreparedText prepared = run_org_text_passes(input);
    if (stop()) return out;
    std::string html = run_writer(prepared.text, org_ops::parse_todo_keywords(input));
    if (stop()) return out;
    out.html = run_html_passes(std::move(html), prepared, base_folder, color_hex, font_size, &out.pending_formulas,
                               failed);
    // A cancel that arrives during the last stage still drops the HTML, so callers tell this case
    // from empty input by the cancelled field.
    if (stop()) out.html.clear();
    return out;
}

}  // namespace preview
