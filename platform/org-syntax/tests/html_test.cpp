// Org snippets and the HTML the writer gives for them.
#include <gtest/gtest.h>

#include "org_syntax/html.hpp"

namespace org_syntax {
namespace html_test {
namespace {

// Checks the exact HTML that `org_to_html` gives for small Org texts. A `Case` pairs an input with
// its complete expected output, and each table of cases goes through `expect_html`, which compares
// them one by one. The tests are grouped by headings, omitted elements, blocks, lists with tables,
// and inline objects. Since whole strings are compared, the <main> wrapper, spaces and line ends
// count, and a change in the writer's layout shows up in many cases at once.
struct Case {
    const char* org;
    const char* html;
};

// Uses a non-fatal check, so one wrong case does not hide the ones after it. `n` must be the
// length of the array; callers pass std::size.
void expect_html(const Case* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Adds the Org input to a failure message, which otherwise would show only the two HTML
        // strings.
        SCOPED_TRACE(cases[i].org);
        EXPECT_EQ(org_to_html(cases[i].org), cases[i].html);
    }
}

TEST(OrgHtml, DocumentSectionsAndHeadings) {
    // Headings are siblings of the sections, not their parents, so the output is flat even where
    // headlines nest. The level follows the stars and stops at 6: seven stars still give h6.
    // Priority and tags are dropped, while the keyword stays in a span whose class tells open from
    // done. Planning lines are written out as a paragraph.
    const Case cases[] = {
        {"", "<main></main>"},
        {"Some *bold* text\n", "<main><section><p>Some <b>bold</b> text</p></section></main>"},
        {"* TODO [#A] Head /it/ :a:b:\nbody\n** Sub\n",
         "<main><h1><span class=\"todo\" style=\"color: #c62828;\">TODO</span> Head <i>it</i></h1><section><p>body</p>"
         "</section><h2>Sub</h2></main>"},
        {"* DONE Shipped\n", "<main><h1><span class=\"done\" style=\"color: #2e7d32;\">DONE</span> Shipped</h1></main>"},
        {"******* Seven\n", "<main><h6>Seven</h6></main>"},
        // An inline task: its heading stays, its end line is no heading of its own.
        {"* A\n*************** Task\nin\n*************** END\nafter\n",
         "<main><h1>A</h1><h6>Task</h6><section><p>in</p></section><section><p>after</p></section></main>"},
        {"*************** END is a title\n", "<main><h6>END is a title</h6></main>"},
        {"intro\n* A\n", "<main><section><p>intro</p></section><h1>A</h1></main>"},
        {"* A\nSCHEDULED: <2024-01-01 Mon> DEADLINE: <2024-01-02 Tue>\n",
         "<main><h1>A</h1><section><p>SCHEDULED: <span class=\"timestamp-wrapper\"><span class=\"timestamp\">&lt;2024-01-01 "
         "Mon&gt;</span></span> DEADLINE: <span class=\"timestamp-wrapper\"><span class=\"timestamp\">&lt;2024-01-02 "
         "Tue&gt;</span></span></p></section></main>"},
    };
    expect_html(cases, std::size(cases));
}

TEST(OrgHtml, OmittedElements) {
    // Omitted elements leave nothing behind, not even a blank line, but their section can remain:
    // a headline with only a property drawer still gets an empty <section>. The keyword name must
    // match in full, so "#+HTMLX:" is dropped like other keywords.
    const Case cases[] = {
        {"#+TITLE: x\n# comment\n:LOGBOOK:\nlog\n:END:\n#+begin_comment\nc\n#+end_comment\ntext\n",
         "<main><section><p>text</p></section></main>"},
        {"* A\n:PROPERTIES:\n:ID: 1\n:END:\n", "<main><h1>A</h1><section></section></main>"},
        // "#+HTML:" is raw HTML of one line, like an HTML export block.
        {"#+html: <hr class=\"x\">\n#+HTMLX: no\n", "<main><section><hr class=\"x\">\n</section></main>"},
    };
    expect_html(cases, std::size(cases));
}

TEST(OrgHtml, Blocks) {
    // Code loses the comma that protects a line start, so "  ,* x" becomes "  * x". In the list
    // item, the lines "    ls" and "  pwd" share two blanks, which are removed and leave "  ls"
    // and "pwd"; the empty line between them does not lower that number. Export blocks are copied
    // unescaped for html and dropped for latex, whereas a LaTeX environment is kept as escaped
    // text.
    const Case cases[] = {
        {"#+begin_src rust\nfn main() {}\n  ,* x\n#+end_src\n",
         "<main><section><pre><code class=\"language-rust\">fn main() {}\n  * x\n</code></pre></section></main>"},
        {"#+begin_src\na < b\n#+end_src\n", "<main><section><pre><code>a &lt; b\n</code></pre></section></main>"},
        {"#+begin_example\nx\n#+end_example\n", "<main><section><pre class=\"example\">x\n</pre></section></main>"},
        // A block in a list item loses the indentation all its lines share.
        {"- a\n  #+begin_src sh\n    ls\n\n  pwd\n  #+end_src\n",
         "<main><section><ul><li>a<pre><code class=\"language-sh\">  ls\n\npwd\n</code></pre></li></ul></section></main>"},
        {": a\n: b\n", "<main><section><pre class=\"example\">a\nb\n</pre></section></main>"},
        {"#+begin_verse\na *b*\nc\n#+end_verse\n", "<main><section><p class=\"verse\">a <b>b</b>\nc\n</p></section></main>"},
        {"#+begin_quote\nq\n#+end_quote\n", "<main><section><blockquote><p>q</p></blockquote></section></main>"},
        {"#+begin_center\nc\n#+end_center\n", "<main><section><div class=\"center\" style=\"text-align: center;\"><p>c</p></div></section></main>"},
        {"#+begin_export html\n<b>raw</b>\n#+end_export\n#+begin_export latex\n\\x\n#+end_export\n",
         "<main><section><b>raw</b>\n</section></main>"},
        {"\\begin{equation}\nx<y\n\\end{equation}\n",
         "<main><section>\\begin{equation}\nx&lt;y\n\\end{equation}\n</section></main>"},
        {"-----\n", "<main><section><hr/></section></main>"},
    };
    expect_html(cases, std::size(cases));
}

TEST(OrgHtml, ListsAndTables) {
    // The first paragraph of an item is written without <p>, later ones with it, so "- a", blank
    // line, "  b" gives "a<p>b</p>". The counter "[@7]" becomes the value attribute. A rule after
    // the first table row turns that row into the head; without a rule the rows all go into
    // <tbody>.
    const Case cases[] = {
        {"- [ ] a\n- [X] b\n- [-] c\n- d\n", "<main><section><ul><li>☐ a</li><li>☑ b</li><li>☒ c</li><li>d</li></ul></section></main>"},
        {"1. one\n2. [@7] two\n", "<main><section><ol><li>one</li><li value=\"7\">two</li></ol></section></main>"},
        {"- t :: d\n", "<main><section><dl><dt>t</dt><dd>d</dd></dl></section></main>"},
        // A tag where the list is no description list keeps its text.
        {"- a\n- t one :: d\n", "<main><section><ul><li>a</li><li>t one :: d</li></ul></section></main>"},
        {"1. t :: d\n", "<main><section><ol><li>t :: d</li></ol></section></main>"},
        {"- a\n\n  b\n", "<main><section><ul><li>a<p>b</p></li></ul></section></main>"},
        {"- a\n  b\n", "<main><section><ul><li>a\nb</li></ul></section></main>"},
        {"| a | b |\n|---+---|\n| 1 | 2 |\n",
         "<main><section><table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></"
         "table></section></main>"},
        {"| 1 | 2 |\n", "<main><section><table><tbody><tr><td>1</td><td>2</td></tr></tbody></table></section></main>"},
    };
    expect_html(cases, std::size(cases));
}

TEST(OrgHtml, Objects) {
    // Omitted objects keep the blanks around them: "{{{m}}}" between two spaces leaves both, and
    // so does a target. A bracket link to a picture becomes <img> only without a description. A
    // double quote is escaped inside an attribute but stays as it is in text.
    const Case cases[] = {
        {"/i/ _u_ +s+ =v= ~c~\n", "<main><section><p><i>i</i> <u>u</u> <s>s</s> <code>v</code> <code>c</code></p></section></main>"},
        {"[[https://a.b][desc]] [[file:pic.png]] [[file:x.org]] [[img.PNG][alt]]\n",
         "<main><section><p><a href=\"https://a.b\">desc</a> <img src=\"file:pic.png\"> <a href=\"file:x.org\">file:x.org</a> "
         "<a href=\"img.PNG\">alt</a></p></section></main>"},
        {"see https://x.y/z and www.x.y\n", "<main><section><p>see <a href=\"https://x.y/z\">https://x.y/z</a> and www.x.y</p></section></main>"},
        {"a \\\\\nb\n", "<main><section><p>a <br/>\nb</p></section></main>"},
        {"@@html:<span>@@x@@html:</span>@@ @@latex:\\y@@\n", "<main><section><p><span>x</span> </p></section></main>"},
        {"\\(a<b\\) $x$ \\alpha\\lt{}\n", "<main><section><p>\\(a&lt;b\\) $x$ α&lt;</p></section></main>"},
        {"1 < 2 & \"q\"\n", "<main><section><p>1 &lt; 2 &amp; \"q\"</p></section></main>"},
        {"H_{2}O x^{th} [1/2] <<t>> <<<r>>>\n", "<main><section><p>H<sub>2</sub>O x<sup>th</sup> [1/2]  r</p></section></main>"},
        {"[2024-01-01 Mon]\n",
         "<main><section><p><span class=\"timestamp-wrapper\"><span class=\"timestamp\">[2024-01-01 "
         "Mon]</span></span></p></section></main>"},
        {"src_sh{ls -l} {{{m}}} call_f()\n", "<main><section><p><code>ls -l</code>  </p></section></main>"},
        {"[[a\"b][x]]\n", "<main><section><p><a href=\"a&quot;b\">x</a></p></section></main>"},
    };
    expect_html(cases, std::size(cases));
}

// The footnote section of the preview writes a definition's text alone and
// unwraps <main>, <section> and a single <p> from the result.
TEST(OrgHtml, DefinitionTextAloneIsOneParagraph) {
    // This text has no final newline, yet must give the same HTML as the line that ends with one
    // in DocumentSectionsAndHeadings.
    EXPECT_EQ(org_to_html("Some *bold* text"), "<main><section><p>Some <b>bold</b> text</p></section></main>");
}

}  // namespace
}  // namespace html_test
}  // namespace org_syntax
