// Until formulas are rendered, each fragment shows its source as written.
#include "org_render/latex_math.hpp"

#include "org_render/html_helpers.hpp"

namespace preview {

namespace {

// The index stands between the two halves, each bounded by U+FEFF; index 3 gives LATEX3XETAL
// between two such characters.
constexpr std::string_view marker_open = "\uFEFFLATEX";
constexpr std::string_view marker_close = "XETAL\uFEFF";

// Puts the delimiters back around the stored formula, so "x" of kind InlineParen reads \(x\)
// again; an environment gets its name in both \begin and \end.
std::string fragment_source(const LatexPlaceholder& p) {
    using Kind = org_ops::LatexDelimiter::Kind;
    switch (p.kind.kind) {
        case Kind::InlineDollar: return "$" + p.latex + "$";
        case Kind::InlineParen: return "\\(" + p.latex + "\\)";
        case Kind::DisplayDollar: return "$$" + p.latex + "$$";
        case Kind::DisplayBracket: return "\\[" + p.latex + "\\]";
        case Kind::Environment:
            return "\\begin{" + p.kind.environment + "}" + p.latex + "\\end{" + p.kind.environment + "}";
    }
    return p.latex;
}

}  // namespace

std::string latex_marker(std::size_t index) {
    std::string m(marker_open);
    m += std::to_string(index);
    m += marker_close;
    return m;
}

std::string postprocess_latex(std::string_view html, const std::vector<LatexPlaceholder>& placeholders,
                              std::string_view color_hex, float font_size) {
    (void)color_hex;
    (void)font_size;
    if (placeholders.empty()) return std::string(html);
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = html.find(marker_open, pos);
        if (start == std::string_view::npos) break;
        std::size_t i = start + marker_open.size();
        std::size_t index = 0;
        bool digits = false;
        // The limit of 32 bytes counts from the start of the marker and bounds the run of digits
        // read.
        while (i < html.size() && html[i] >= '0' && html[i] <= '9' && i - start < 32) {
            index = index * 10 + static_cast<std::size_t>(html[i] - '0');
            digits = true;
            ++i;
        }
        // The full text is compared with the stored marker because the number alone is not enough:
        // leading zeros, or a long run of digits that wrapped around, could also yield a valid
        // index.
        if (!digits || html.substr(i, marker_close.size()) != marker_close || index >= placeholders.size() ||
            html.substr(start, i + marker_close.size() - start) != placeholders[index].marker) {
            // After a mismatch one byte is copied and the search resumes right behind it, so a
            // real marker that begins inside the rejected text is still found.
            out += html.substr(pos, start + 1 - pos);
            pos = start + 1;
            continue;
        }
        out += html.substr(pos, start - pos);
        // Escaped like the writer's text, and safe inside an attribute too.
        out += html_escape(fragment_source(placeholders[index]));
        pos = i + marker_close.size();
    }
    out += html.substr(pos);
    return out;
}

}  // namespace preview
