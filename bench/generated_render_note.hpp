/*
 * Appends numbered sections of Org text to one string until the requested size is reached, and
 * keeps the default-size result in a function-local static that callers share by reference.
 */
#pragma once
// A generated note of about `note_size` bytes for the render benchmarks: tagged
// TODO headings, paragraphs with emphasis, links and footnotes, 200 inline and
// 50 display formulas, aligned tables, source blocks, checkbox lists, planning
// lines.

#include <cstddef>
#include <string>

inline std::string generated_render_note(std::size_t note_size = 880 * 1024) {
    std::string out;
    out.reserve(note_size + 4096);
    out += "#+TITLE: Generated\n#+TAG_FACES: (\"urgent\" . (:foreground \"#fff\" :background \"#c0392b\"))\n\n";
    std::size_t section = 0;
    std::size_t inline_math = 0;
    std::size_t display_math = 0;
    // The size is checked only between sections, so the text ends on a whole section and
    // overshoots by less than one; the extra 4096 bytes reserved above cover that.
    while (out.size() < note_size) {
        const std::string n = std::to_string(section);
        out += "* TODO [#B] Project " + n + " with a [[https://example.org/" + n + "][link]] [1/3] :work:urgent:\n";
        out += "SCHEDULED: <2024-03-01 Fri> DEADLINE: <2024-03-08 Fri>\n";
        out += "Some *bold* and /italic/ text, =verbatim= and ~code~, a ==highlight== and a note[fn:" + n +
               "] with a [[file:notes.org::*Heading][file link]] and https://bare.example.org/" + n + ".\n";
        // Even sections get an inline formula until the cap, so the 200th lands in section 398;
        // display formulas, every eighth section, reach 50 at section 392. A small note ends
        // before either cap.
        if (inline_math < 200 && section % 2 == 0) {
            out += "An inline formula $x_{" + n + "}^2$ in the text.\n";
            ++inline_math;
        }
        out += "More prose follows here -- with dashes --- and dots... and \\alpha entities and <https://x.org>.\n\n";
        out += "** DONE Details " + n + " :home:\n";
        out += "- [ ] first item with *bold*\n- [X] second item\n- [-] third item\n\n";
        out += "| <l> | <c> | <r> |\n| Name | Value | Note |\n|------+-------+------|\n| a " + n +
               " | 1.5 |  |\n| b | 2 | /y/ |\n\n";
        out += "#+begin_src python -n 3\ndef f(x):\n    return x * 2  # SCHEDULED: not an icon\n#+end_src\n\n";
        if (display_math < 50 && section % 8 == 0) {
            out += "\\begin{equation}\nE_{" + n + "} = mc^2\n\\end{equation}\n\n";
            ++display_math;
        }
        out += "[fn:" + n + "] The footnote text of " + n + ".\n\n";
        ++section;
    }
    return out;
}

// The 880 KB note, made once.
inline const std::string& rendered_note() {
    // Built on the first call, so a benchmark should call this before its timed loop to keep the
    // generation out of the result.
    static const std::string text = generated_render_note();
    return text;
}
