// The structure of a note kept by every output: the preview's HTML, the
// Markdown and the Typst of the PDF. Each case is a small note that once came
// out with structure lost or invented.
#include "org_render/md_export.hpp"
#include "org_render/preview.hpp"
#include "org_render/typst_export.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path, colour and size arguments are fixed, so two cases differ only in their Org text.
std::string html(std::string_view org) { return preview::org_to_html(org, std::nullopt, "1a1a1a", 14.0f); }
std::string markdown(std::string_view org) { return md_export::org_to_markdown(org); }
std::string typst(std::string_view org) { return typst_export::org_to_typst(org, "a4", 2.5f); }

// One note and the fragments to look for in each of its three outputs. Rows are filled by position
// and six fields share one type, so two swapped lists still compile and test the wrong output. An
// empty list checks nothing.
struct Case {
    const char* name;
    std::string org;
    std::vector<std::string> html_has;
    // A fragment counts wherever it occurs, so the note's own words must not contain it: "END"
    // works for the inline task because only its end line has those capitals.
    std::vector<std::string> html_lacks;
    std::vector<std::string> markdown_has;
    std::vector<std::string> markdown_lacks;
    std::vector<std::string> typst_has;
    std::vector<std::string> typst_lacks;
};

// Converts each note once per output, then searches the results for every fragment on its own; the
// order of fragments in the output is not checked.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Lives until the end of the loop body, so each failure below names its case.
        SCOPED_TRACE(c.name);
        const std::string h = html(c.org), m = markdown(c.org), t = typst(c.org);
        // EXPECT carries on after a failure, so one run reports all the wrong fragments of a note,
        // each with the full output.
        for (const auto& s : c.html_has) EXPECT_NE(h.find(s), std::string::npos) << s << "\nin\n" << h;
        for (const auto& s : c.html_lacks) EXPECT_EQ(h.find(s), std::string::npos) << s << "\nin\n" << h;
        for (const auto& s : c.markdown_has) EXPECT_NE(m.find(s), std::string::npos) << s << "\nin\n" << m;
        for (const auto& s : c.markdown_lacks) EXPECT_EQ(m.find(s), std::string::npos) << s << "\nin\n" << m;
        for (const auto& s : c.typst_has) EXPECT_NE(t.find(s), std::string::npos) << s << "\nin\n" << t;
        for (const auto& s : c.typst_lacks) EXPECT_EQ(t.find(s), std::string::npos) << s << "\nin\n" << t;
    }
}

}  // namespace

// Rows pair what must survive with what a misreading would add. In the first, "target" also stands
// outside the verbatim text, so a radio target wrongly taken from it would turn that word into a
// link: "<a", "](" or "#link". The dollar row expects "\$5" in Typst, where a bare dollar sign
// opens math.
TEST(NoteStructure, NothingLostOrInvented) {
    check({
        {"a radio target in verbatim links nothing and keeps the verbatim text",
         "Each target here.\n\nWrite =<<<target>>>= for one.\n\n: <<<target>>> and a target\n",
         {"Each target here.", "&lt;&lt;&lt;target&gt;&gt;&gt;", "&lt;&lt;&lt;target&gt;&gt;&gt; and a target"},
         {"<a"},
         {"Each target here."},
         {"]("},
         {"Each target here."},
         {"#link"}},
        {"numbered items with checkboxes keep their numbers",
         "1. [ ] one\n2. [X] two\n",
         {"<ol><li>\u2610 one</li><li>\u2611 two</li></ol>"},
         {},
         {"1. [ ] one", "2. [x] two"},
         {},
         {"1. #text(font: \"DejaVu Sans\")[\u2610] one", "2. #text(font: \"DejaVu Sans\")[\u2611] two"},
         {}},
        {"an untagged item with a sub-list in a description list keeps its text",
         "- term :: meaning\n- plain words\n  - sub item\n",
         {"<dt>term</dt>", "plain words", "sub item"},
         {},
         {"plain words", "sub item"},
         {},
         {"plain words", "sub item"},
         {}},
        {"an inline task's end line is no heading",
         "* Top\ntext\n*************** TODO Call back\nbody\n*************** END\nafter\n",
         {"<h1>Top</h1>", "body", "after"},
         {">END<", "END"},
         {"# Top", "body", "after"},
         {"END"},
         {"= Top", "body", "after"},
         {"END"}},
        {"dollar amounts are no formula",
         "It costs $5 and $10 today.\n",
         {"It costs $5 and $10 today."},
         {"latex", "<i>"},
         {"It costs $5 and $10 today."},
         {},
         {"\\$5 and \\$10"},
         {}},
        {"a heading keeps its TODO keyword",
         "* TODO Write it\n** DONE Sent\n",
         {">TODO</span> Write it</h1>", ">DONE</span> Sent</h2>"},
         {},
         {"# **TODO** Write it", "## ~~DONE~~ Sent"},
         {},
         {"[TODO] Write it", "[DONE] Sent"},
         {}},
        {"a byte-order mark before the title keyword",
         "\xEF\xBB\xBF#+TITLE: My note\nBody.\n",
         {"Body."},
         {"TITLE", "\xEF\xBB\xBF"},
         {"title: \"My note\"", "Body."},
         {"TITLE", "\xEF\xBB\xBF"},
         {"My note", "Body."},
         {"TITLE", "\xEF\xBB\xBF"}},
    });
}
