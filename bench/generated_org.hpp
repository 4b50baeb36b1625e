#pragma once
// A generated Org note of about `size` bytes: headings with keywords, cookies,
// tags and planning, property drawers, lists, tables, source and quote blocks,
// drawers and footnotes, repeated. Shared by the benchmarks.

#include <iterator>
#include <string>

inline std::string generated_org(std::size_t size) {
    static const char* const sections[] = {
        "* TODO [#A] Project *alpha* with [[https://example.org][a link]] :work:plan:\n"
        "SCHEDULED: <2024-03-01 Fri 10:00 +1w>\n:PROPERTIES:\n:ID: 1234-abcd\n:END:\n"
        "Some /italic/ and _underlined_ text, =verbatim= and ~code~, with \\alpha and x^{2} and H_2O.\n"
        "A second line of the paragraph with a footnote[fn:1] and a [[file:notes.org::*Heading][file link]].\n\n",
        "** Lists\n- [ ] first item with *bold*\n- [X] second item\n  - nested one\n  - nested two\n"
        "- term :: description of the term\n1. one\n2. two\n\n",
        "** Table\n| Name | Value | Note |\n|------+-------+------|\n| a    |   1.5 | x    |\n| b    |  2,25 | /y/  |\n\n",
        "** Code\n#+begin_src python -n 1\ndef f(x):\n    return x * 2\n#+end_src\n#+begin_quote\nA quote with "
        "@@html:<b>@@raw@@html:</b>@@.\n#+end_quote\n: fixed width\n-----\n",
        "*** DONE Notes :home:\nCLOSED: [2024-02-01 Thu 09:00]\n:LOGBOOK:\nCLOCK: [2024-02-01 Thu 08:00]--[2024-02-01 Thu "
        "09:00] =>  1:00\n:END:\n#+CAPTION: A caption\n[[./image.png]]\n[fn:1] The footnote text.\n\n",
    };
    std::string out;
    out.reserve(size + 1024);
    std::size_t i = 0;
    while (out.size() < size) out += sections[i++ % std::size(sections)];
    return out;
}
