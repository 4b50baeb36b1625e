#pragma once
// The three stages of the Org to HTML conversion, callable one by one so their
// costs can be measured apart: the Org-text passes with their side tables,
// the writer, and the HTML passes.

#include "org_core/org_ops/todo_keywords.hpp"
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "org_core/tags.hpp"
#include "org_text_passes.hpp"

namespace preview {

struct PreparedText {
    std::string text;
    std::vector<TableAlignment> alignments;
    std::vector<FootnoteDefinition> footnotes;
    std::vector<LatexPlaceholder> formulas;
    std::vector<HeadingTagRecord> heading_tags;
    tags::TagFaces tag_faces;
    std::vector<std::optional<std::uint64_t>> code_line_starts;
};

PreparedText run_org_text_passes(std::string_view input);
// The writer knows the TODO keywords the note declares (its "#+TODO:" lines).
std::string run_writer(std::string_view text, const org_ops::TodoKeywords& keywords);
// With `pending` given, formulas come only from the caches (see postprocess_latex).
std::string run_html_passes(std::string html, const PreparedText& tables, const std::optional<std::string>& base_folder,
                            std::string_view color_hex, float font_size,
                            std::vector<PendingFormula>* pending = nullptr,
                            const std::unordered_set<std::string>* failed = nullptr);

}  // namespace preview
