/*
 * Builds the source of a LaTeX document whose single page is cut to the size of one formula. The
 * formula is set into a saved box first, because the page width and height are computed from that
 * box. The remaining lengths cancel LaTeX's default margins, and the box is then placed in the
 * middle of the page.
 */
#include "org_render/latex_render.hpp"

#include <fmt/format.h>

namespace latex_render {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The size test comes first and min_size must not be below the mark's length, or the subtraction
// would wrap. Callers ask for one character more than both marks together, so "$$" alone is not
// taken for a formula in single dollars.
bool starts_ends(std::string_view s, std::string_view mark, std::size_t min_size) {
    return s.size() >= min_size && s.substr(0, mark.size()) == mark && s.substr(s.size() - mark.size()) == mark;
}

// "rgb" components of six hex digits; black for anything else.
std::string rgb_components(std::string_view color) {
    unsigned parts[3] = {0, 0, 0};
    bool ok = color.size() == 6;
    for (std::size_t i = 0; ok && i < 6; ++i) {
        const char c = color[i];
        unsigned v = 0;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else ok = false;
        // Two digits make one component: "ff8000" gives 255, 128, 0 and prints as
        // 1.0000,0.5020,0.0000.
        parts[i / 2] = parts[i / 2] * 16 + v;
    }
    // Digits before the bad one have already been added up, so all three parts are cleared.
    if (!ok) parts[0] = parts[1] = parts[2] = 0;
    return fmt::format("{:.4f},{:.4f},{:.4f}", parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0);
}

}  // namespace

std::string latex_document(std::string_view latex, bool display, const org_ops::LatexDelimiter& kind,
                           std::uint32_t math_size, std::string_view color) {
    constexpr std::string_view margin = "2pt";
    std::string content;
    if (kind.kind == org_ops::LatexDelimiter::Kind::Environment) {
        std::string_view body = trim(latex);
        // Double dollars are tested first, since such a body also starts and ends with a single
        // one.
        if (starts_ends(body, "$$", 5)) body = body.substr(2, body.size() - 4);
        else if (starts_ends(body, "$", 3)) body = body.substr(1, body.size() - 2);
        // Trimmed again for blanks that stood inside the dollars, as in "$$ x $$".
        body = trim(body);
        // A saved box is set in horizontal mode, where display environments do not work; the
        // parbox gives them a paragraph 4in wide.
        content = fmt::format("\\parbox{{4in}}{{\\color{{quorvelfg}}\\begin{{{0}}}{1}\\end{{{0}}}}}", kind.environment,
                              body);
    } else {
        // Single dollars with \displaystyle, because double dollars start no display inside a
        // horizontal box.
        content = display ? fmt::format("\\color{{quorvelfg}}$\\displaystyle {}$", latex)
                          : fmt::format("\\color{{quorvelfg}}${}$", latex);
    }
    std::string doc;
    doc += fmt::format("\\documentclass[{}pt]{{article}}\n", math_size);
    doc += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{amsfonts}\n\\usepackage{color}\n";
    doc += fmt::format("\\definecolor{{quorvelfg}}{{rgb}}{{{}}}\n", rgb_components(color));
    doc += "\\pagestyle{empty}\n\\begin{document}\n\\newsavebox{\\mybox}\n";
    doc += fmt::format("\\savebox{{\\mybox}}{{{}}}\n", content);
    // The margin is added once per side: a box 50pt wide gives a page of 54pt.
    doc += fmt::format("\\pdfpagewidth=\\dimexpr\\wd\\mybox+{0}+{0}\\relax\n", margin);
    doc += fmt::format("\\pdfpageheight=\\dimexpr\\ht\\mybox+\\dp\\mybox+{0}+{0}\\relax\n", margin);
    doc += "\\setlength{\\topmargin}{0pt}\n\\setlength{\\headheight}{0pt}\n\\setlength{\\headsep}{0pt}\n";
    doc += "\\setlength{\\topskip}{0pt}\n\\setlength{\\textheight}{\\pdfpageheight}\n";
    doc += "\\setlength{\\textwidth}{\\pdfpagewidth}\n\\setlength{\\oddsidemargin}{-1in}\n";
    doc += "\\setlength{\\evensidemargin}{-1in}\n";
    // TeX places its origin one inch in from the left and top edges. The side margins of -1in undo
    // that, so this offset alone leaves the left margin.
    doc += fmt::format("\\setlength{{\\hoffset}}{{{}}}\n", margin);
    doc += "\\setlength{\\voffset}{-1in}\n\\setlength{\\parindent}{0pt}\n";
    // Equal stretch above and below shares out the spare height, leaving 2pt on either side of the
    // box.
    doc += "\\vbox to \\pdfpageheight{\\vfil\\usebox{\\mybox}\\vfil}\n\\end{document}\n";
    return doc;
}

}  // namespace latex_render
