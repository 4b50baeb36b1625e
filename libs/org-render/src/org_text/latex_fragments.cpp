/*
 * Swaps LaTeX fragments for markers and stores each marker with its source, kind and display flag
 * in `placeholders`.
 */
#include "org_text_passes.hpp"

namespace preview {

std::string cut_latex_fragments(std::string_view text, std::vector<LatexPlaceholder>& placeholders) {
    const std::vector<org_ops::OrgLatexFragment> fragments = org_ops::compute_latex_fragment_ranges(text);
    if (fragments.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size() + fragments.size() * 16);
    std::size_t pos = 0;
    for (const org_ops::OrgLatexFragment& f : fragments) {
        if (f.start < pos || f.end > text.size()) continue;  // fragments never overlap; guard anyway
        out += text.substr(pos, f.start - pos);
        // The number is the list's current size, so entries already there keep their markers
        // distinct. The marker is copied to the output before it is moved into the list.
        std::string marker = latex_marker(placeholders.size());
        out += marker;
        placeholders.push_back({std::move(marker), f.content, f.kind, f.display});
        pos = f.end;
    }
    out += text.substr(pos);
    return out;
}

}  // namespace preview
