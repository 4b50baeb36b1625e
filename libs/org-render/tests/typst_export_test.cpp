// The PDF export: the Typst document made from Org notes, as tables of whole
// bodies, and real compiles of notes into PDF files read back as text.
#include "org_render/typst_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "pdf_text.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"
#include "platform/typst/engine.hpp"
#include "platform/typst/latex_math.hpp"

namespace typst_export_test {

namespace {

const std::string head = std::string("#set page(paper: \"a4\", margin: 2.5cm)\n#set text(size: 11pt)\n"
                                     "#set heading(numbering: none)\n#set par(justify: true, linebreaks: \"simple\")\n\n") +
                         std::string(platform::typst::MATH_PRELUDE) + "\n";

// The document after the fixed head (page set-up and prelude).
std::string body(std::string_view org) {
    const std::string typst = typst_export::org_to_typst(org, "a4", 2.5f);
    if (!typst.starts_with(head)) {
        ADD_FAILURE() << "no head in:\n" << typst;
        return typst;
    }
    return typst.substr(head.size());
}

// Inline code as the export writes it: text in the raw text's face and size.
std::string code_text(std::string_view literal) {
    return "#text(font: \"DejaVu Sans Mono\", size: 0.8em, hyphenate: false, overhang: false, " + std::string(literal) + ");";
}

std::string box(std::string_view glyph) { return "#text(font: \"DejaVu Sans\")[" + std::string(glyph) + "] "; }

std::string converted(std::string_view latex) { return platform::typst::latex_to_typst(latex).value_or(std::string(latex)); }

struct Case {
    const char* name;
    std::string org;
    std::string typst;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(body(c.org), c.typst) << c.name;
}

TEST(TypstExport, EmptyNoteGivesAnEmptyDocument) { EXPECT_EQ(typst_export::org_to_typst("", "a4", 2.5f), ""); }

TEST(TypstExport, PageSetUp) {
    EXPECT_TRUE(typst_export::org_to_typst("x", "us-letter", 2.0f).starts_with(
        "#set page(paper: \"us-letter\", margin: 2cm)\n"));
    EXPECT_TRUE(typst_export::org_to_typst("x", "a5", 1.25f).starts_with("#set page(paper: \"a5\", margin: 1.25cm)\n"));
    // The paper name is a string literal too.
    EXPECT_TRUE(typst_export::org_to_typst("x", "a4\") #x(\"", 1.0f).starts_with(
        "#set page(paper: \"a4\\\") #x(\\\"\", margin: 1cm)\n"));
}

TEST(TypstExport, TitleAndAuthor) {
    check({
        {"title block", "#+TITLE: Report\n",
         "#set document(title: \"Report\")\n#align(center, text(size: 20pt, weight: \"bold\")[Report])\n#v(1em)\n"},
        {"title with quote and markup characters", "#+TITLE: A \"q\" #1 [x]\n",
         "#set document(title: \"A \\\"q\\\" #1 [x]\")\n"
         "#align(center, text(size: 20pt, weight: \"bold\")[A \"q\" \\#1 \\[x\\]])\n#v(1em)\n"},
        // A document set rule after content is refused by the compiler: the
        // author goes into the head, as a string literal.
        {"author with a quote, after text", "Text\n#+AUTHOR: Ann \"Q\" \\ B\n",
         "#set document(author: \"Ann \\\"Q\\\" \\\\ B\")\nText\n\n"},
    });
}

TEST(TypstExport, Headlines) {
    check({
        {"done in green", "* DONE Ship\n", "\n= #text(fill: green)[DONE] Ship\n"},
        {"todo in red", "* TODO Ship\n", "\n= #text(fill: red)[TODO] Ship\n"},
        {"level 9 gives six", "********* Nine\n", "\n====== Nine\n"},
        {"title markup", "** Fix *now* :tag:\n", "\n== Fix *now*\n"},
    });
}

TEST(TypstExport, TextAndCode) {
    check({
        {"markup characters escaped", "price $5 #tag <x> @y ~z\n", "price \\$5 \\#tag \\<x\\> \\@y \\~z\n\n"},
        // "//" and "/*" start comments, "]" ends the enclosing content.
        {"comment starts and brackets escaped", "a // b /* c ] d [e]\n", "a \\/\\/ b \\/\\* c \\] d \\[e\\]\n\n"},
        {"bracket inside a quote", "#+begin_quote\nsee ] here\n#+end_quote\n", "#quote(block: true)[\nsee \\] here\n\n]\n\n"},
        {"code span as a string", "~a_b#c~\n", code_text("\"a_b#c\"") + "\n\n"},
        {"a backtick in code", "~a`b~ next\n", code_text("\"a`b\"") + " next\n\n"},
        // The body of "==x==" is "=x=": one span, no marker left over.
        {"verbatim of a marked word", "==x== ~~y~~\n", code_text("\"=x=\"") + " " + code_text("\"~y~\"") + "\n\n"},
        // Raw text breaks lines and widens tabs itself.
        {"code over two lines stays raw", "=a\nb= c\n", "`a\nb` c\n\n"},
        {"code with a tab stays raw", "=a\tb= c\n", "`a\tb` c\n\n"},
        {"two lines and a backtick", "=a`\nb= c\n", "#raw(\"a`\\nb\"); c\n\n"},
        {"source block unescaped", "#+begin_src c\nint a_b = *p; // x\n#+end_src\n", "```c\nint a_b = *p; // x\n```\n\n"},
        {"a fence longer than the code's backticks", "#+begin_example\n```\n#+end_example\n", "````\n```\n````\n\n"},
        {"emphasis forms", "*b* /i/ _u_ +s+ x^{2} H_{2}O\n", "*b* _i_ #underline[u] #strike[s] x#super[2] H#sub[2]O\n\n"},
        {"forced line break written once", "a\\\\\nb\n", "a \\\nb\n\n"},
        {"entity", "\\alpha{} x\n", "\u03b1 x\n\n"},
        // A target's name marks a place; only the text around it shows.
        {"target", "<<target1>>here\n", "here\n\n"},
        {"horizontal rule", "-----\n", "#line(length: 100%)\n\n"},
        {"snippets", "@@typst:#pagebreak()@@ @@html:<b>@@\n", "#pagebreak() \n\n"},
        {"typst export block", "#+begin_export typst\n#pagebreak()\n#+end_export\n", "#pagebreak()\n\n"},
        {"drawers and comments skipped", ":NOTES:\nhidden\n:END:\n#+begin_comment\nno\n#+end_comment\nSeen\n", "Seen\n\n"},
        {"centre", "#+begin_center\nmid\n#+end_center\n", "#align(center)[\nmid\n\n]\n\n"},
    });
}

TEST(TypstExport, Lists) {
    check({
        {"plain", "- a\n- b\n", "\n- a\n\n\n- b\n\n\n\n"},
        {"ordered and nested", "1. one\n   - in\n", "\n1. one\n\n\n  - in\n\n\n\n\n\n"},
        {"descriptive", "- term :: desc\n", "\n/ term: desc\n\n\n\n"},
        // A tag where the list is no description list keeps its text.
        {"tag in an ordered list", "1. term one :: desc\n", "\n1. term one :: desc\n\n\n\n"},
    });
}

TEST(TypstExport, Tables) {
    check({
        {"two columns, rule, two rows", "| h1 | h2 |\n|----+----|\n| a | b |\n| c | d |\n",
         "#table(\n  columns: 2,\n  \"h1\",\n  \"h2\",\n  \"a\",\n  \"b\",\n  \"c\",\n  \"d\",\n)\n\n"},
        {"rule lines only", "|---+---|\n", ""},
        {"link inside its cell", "| [[https://x.org][site]] |\n", "#table(\n  columns: 1,\n  [#link(\"https://x.org\")[site]],\n)\n\n"},
        // Plain text as a string, so that cells alike are typeset once; text
        // the markup would read otherwise stays in content brackets.
        {"cells as strings or as markup", "| 0.61 | \u00e9 x | #1 | 1. x | it's | a  b | x = y | -1 | *b* |\n",
         "#table(\n  columns: 9,\n  \"0.61\",\n  \"\u00e9 x\",\n  \"#1\",\n  [1. x],\n  [it's],\n  [a  b],\n  [x = y],\n"
         "  [-1],\n  [*b*],\n)\n\n"},
        // A short row would shift every later cell into another column.
        {"short row filled", "| a | b |\n| c |\n| d | e |\n",
         "#table(\n  columns: 2,\n  \"a\",\n  \"b\",\n  \"c\",\n  \"\",\n  \"d\",\n  \"e\",\n)\n\n"},
    });
}

TEST(TypstExport, Links) {
    check({
        {"with description", "[[info:page][site]]\n", "#link(\"info:page\")[site]\n\n"},
        {"without description", "[[info:page]]\n", "#link(\"info:page\")\n\n"},
        {"file prefix removed", "[[file:pic.png]]\n", "#link(\"pic.png\")\n\n"},
        // "\#" is no string escape and a quote would end the string.
        {"target with # and quote", "[[file:notes.org::#id][n]] [[https://x.org/?q=\"a\"][q]]\n",
         "#link(\"notes.org::#id\")[n] #link(\"https://x.org/?q=\\\"a\\\"\")[q]\n\n"},
    });
}

// Internal links jump to the heading's or the target's label; one to a
// place the note lacks is its text only.
TEST(TypstExport, InternalLinks) {
    const std::string note = "* Tables Section\n:PROPERTIES:\n:CUSTOM_ID: custom-id-target\n:END:\n<<target1>>here\n"
                             "* TODO Second :tag:\n";
    check({
        {"each kind", note + "See [[*Tables Section][the /tables/]], [[#custom-id-target]], [[target1]] and [[second]].\n",
         "\n= Tables Section <heading-1>\n#metadata(none)<target-1>here\n\n"
         "\n= #text(fill: red)[TODO] Second <heading-2>\n"
         "See #link(<heading-1>)[the _tables_], #link(<heading-1>)[Tables Section], #link(<target-1>)[target1] and "
         "#link(<heading-2>)[Second].\n\n"},
        {"a place the note lacks", "* A\n[[*Gone][the *gone*]] [[#nope]] [[nothing]]\n",
         "\n= A\n#[the *gone*] \\#nope nothing\n\n"},
        {"a heading the note lacks shows its name", "* A\n[[*Gone heading]]\n", "\n= A\nGone heading\n\n"},
        {"a link filled over two lines", "* A b\nSee [[*A\nb][it]].\n", "\n= A b <heading-1>\nSee #link(<heading-1>)[it].\n\n"},
        {"unlinked places get no label", "* A\n<<alone>>text\n", "\n= A\ntext\n\n"},
    });
}

// The heading footnotes are kept under stays a heading, its text under it;
// the notes themselves are at the page foot.
TEST(TypstExport, FootnotesHeadingKept) {
    check({
        {"heading with definitions", "Text[fn:1].\n\n* Footnotes\n[fn:1] The note.\n",
         "Text#footnote[The note.]<fn-1>.\n\n\n= Footnotes\n"},
        {"what else is under it stays under it", "* Footnotes\nkept\n** Sub\n", "\n= Footnotes\nkept\n\n\n== Sub\n"},
    });
}

TEST(TypstExport, Footnotes) {
    check({
        {"anonymous", "a[fn::x *y*]\n", "a#footnote[x *y*]\n\n"},
        // The first reference carries the definition's text; later ones point to it.
        {"named with a definition", "a[fn:n] b[fn:n]\n\n[fn:n] The *text*.\n", "a#footnote[The *text*.]<fn-n> b#footnote(<fn-n>)\n\n"},
        {"named inline", "a[fn:x-1:inline] b[fn:x-1]\n", "a#footnote[inline]<fn-x_2D1> b#footnote(<fn-x_2D1>)\n\n"},
        {"without a definition", "a[fn:gone]\n", "a#footnote[]<fn-gone>\n\n"},
    });
}

TEST(TypstExport, Mathematics) {
    check({
        {"inline forms", "\\(x^2\\) $y$\n", "$" + converted("x^2") + "$ $" + converted("y") + "$\n\n"},
        {"display forms", "\\[x^2\\] $$ y $$\n", "$ " + converted("x^2") + " $ $ " + converted("y") + " $\n\n"},
        {"environment", "\\begin{aligned}\na &= b\n\\end{aligned}\nafter\n",
         "$ " + converted("\\begin{aligned}\na &= b\n\\end{aligned}") + " $\n\nafter\n\n"},
        // The symbol pass must not turn "\\sqrt" into a root sign before the converter sees it.
        {"commands that are also entities", "$\\sqrt{x^2+1}$ \\(\\pi r\\)\n",
         "$" + converted("\\sqrt{x^2+1}") + "$ $" + converted("\\pi r") + "$\n\n"},
        // What the converter refuses is text, never markup the compiler could fail on.
        {"refused inline formula", "\\(\\nosuchcommand{x}\\)\n", "\\\\(\\\\nosuchcommand{x}\\\\)\n\n"},
        {"refused display formula", "\\[\\nosuch\\]\n", "\n#align(center)[\\\\\\[\\\\nosuch\\\\\\]]\n\n\n"},
        {"numbered environment", "\\begin{equation}\nE = mc^2\n\\end{equation}\n",
         "#[#set math.equation(numbering: \"(1)\", supplement: none)\n$ " + converted("E = mc^2") + " $]\n\n"},
        {"environment with its own tag", "\\begin{equation}\nx \\tag{A}\n\\end{equation}\n",
         "#[#set math.equation(numbering: (..nums) => [(#\"A\")], supplement: none)\n$ " + converted("x") + " $]\n\n"},
    });
}

TEST(TypstExport, OrgConstructsKept) {
    check({
        {"comment and noexport subtrees left out", "* A\n* COMMENT B\nsecret\n* C :noexport:\nsecret\n* D\n",
         "\n= A\n\n= D\n"},
        {"an environment opened inside a paragraph is text", "A \\begin{foo} here.\n", "A \\\\begin{foo} here.\n\n"},
        {"checkboxes", "- [ ] a\n- [X] b\n- [-] c\n",
         "\n- " + box("\u2610") + "a\n\n\n- " + box("\u2611") + "b\n\n\n- " + box("\u2612") + "c\n\n\n\n"},
        {"alignment row left out, its alignments kept", "| <l> | <r10> |\n| a | b |\n",
         "#table(\n  columns: 2,\n  align: (left, right),\n  \"a\",\n  \"b\",\n)\n\n"},
        {"a column without a cookie aligns as Typst likes", "| a | b | c |\n| | <c> |\n",
         "#table(\n  columns: 3,\n  align: (auto, center, auto),\n  \"a\",\n  \"b\",\n  \"c\",\n)\n\n"},
        {"block escapes taken off", "#+begin_example\n,* star\n,#+begin_src\n#+end_example\n",
         "```\n* star\n#+begin_src\n```\n\n"},
        {"timestamp and inline source", "On <2024-01-02 Tue> run src_sh{ls -l}.\n",
         "On \\<2024-01-02 Tue\\> run " + code_text("\"ls -l\"") + ".\n\n"},
    });
}

TEST(TypstHelpers, Escape) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"#$*<>@\\_`~/[]", "\\#\\$\\*\\<\\>\\@\\\\\\_\\`\\~\\/\\[\\]"},
        {"= - + ( ) \" ' é 日本", "= - + ( ) \" ' é 日本"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(typst_export::typst_escape(in), out) << in;
}

// ---- real compiles

const platform::fs::Path fixtures = platform::fs::Path(QUORVEL_TEST_DATA_DIR).parent_path() / "fixtures";

TEST(PdfExport, FixtureNoteOnBothPapers) {
    const std::string note = platform::fs::read_to_string(fixtures / "dialect.org").value();
    for (const char* paper : {"a4", "us-letter"}) {
        const auto pdf = typst_export::org_to_pdf(note, paper, 2.5f);
        ASSERT_TRUE(pdf.ok()) << paper << ": " << pdf.error().message();
        EXPECT_TRUE(pdf->starts_with("%PDF-")) << paper;
        const std::string text = pdf_text(*pdf);
        EXPECT_NE(text.find("Paragraphs and inline forms"), std::string::npos) << text;
        // The named footnote's text (the compiler makes the apostrophe typographic).
        EXPECT_NE(text.find("The note\u2019s text."), std::string::npos) << text;
    }
}

TEST(PdfExport, MendedTextsReachThePage) {
    const std::string note =
        "#+TITLE: Say \"hi\"\n#+AUTHOR: Ann \"Q\"\n"
        "Slashes a // b.\n\nA comment /* c.\n\nBrackets ] d [e] and #f.\n\n"
        "A [[file:notes.org::#anchor][link with #]] and [[https://x.org/?q=\"a\"][quoted]].\n";
    const auto pdf = typst_export::org_to_pdf(note, "a4", 2.5f);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    const std::string text = pdf_text(*pdf);
    // The compiler makes straight quotes typographic.
    for (const char* whole : {"Say \u201chi\u201d", "Slashes a // b.", "A comment /* c.", "Brackets ] d [e] and #f.",
                              "link with # and quoted."})
        EXPECT_NE(text.find(whole), std::string::npos) << whole << " in:\n" << text;
}

std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Each internal link jumps within the document (no web address); the names
// of targets are not on the page; a link to a place the note lacks is text.
TEST(PdfExport, InternalLinksJumpWithinTheDocument) {
    const std::string note =
        "* Tables Section\n:PROPERTIES:\n:CUSTOM_ID: custom-id-target\n:END:\n<<target1>>here is the target.\n"
        "#+begin_export typst\n#pagebreak()\n#+end_export\n"
        "* Second heading\nSee [[*Tables Section][the tables]], [[#custom-id-target][by id]], [[target1][the target]] "
        "and [[*Gone][gone]], or [[https://x.org][away]].\n";
    const auto pdf = typst_export::org_to_pdf(note, "a4", 2.5f);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    const std::string objects = pdf_objects(*pdf);
    EXPECT_EQ(occurrences(objects, "/S/GoTo"), 3u) << objects;
    EXPECT_EQ(occurrences(objects, "/S/URI"), 1u) << objects;
    const std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("here is the target."), std::string::npos) << text;
    EXPECT_EQ(text.find("target1"), std::string::npos) << text;
    EXPECT_NE(text.find("and gone, or away."), std::string::npos) << text;
}

// Texts a note may hold that once made the compile fail, or could: each must
// give a PDF. They are compiled together, and one by one when that fails, to
// name the culprit.
TEST(PdfExport, NoOrgTextMakesTheCompileFail) {
    const std::vector<std::string> nasty = {
        "A \\begin{foo} inline and \\end{bar}.\n",
        "Unknown \\(\\nosuchcommand{x}\\) and $\\alsonot$ and \\[\\nope\\].\n",
        "\\begin{equation}\n\\unknowncmd{x}\n\\end{equation}\n",
        "\\begin{weird}\nx\n\\end{weird}\n",
        "Unbalanced $\\frac{a}{$ and $\\left( x$ and $x^$ and $a_$.\n",
        "Roots $\\sqrt{x^2+1}$, $\\sqrt[3]{y}$, \\alpha{} and \\sqrt{} outside.\n",
        "Odd math $\\text{\"#$}$ and $\\mathrm{a}$ and $a & b \\\\ c$.\n",
        "= not a heading\n\n- item\n  = nor here\n",
        "Markup # $ * < > @ \\ _ ` ~ / [ ] // /* */ \" ' here.\n",
        "[[]] and [[#]] and [[][d]] and [[file:][e]] and [[https://x.org/\"q\"]].\n",
        "Footnotes [fn:] [fn::] [fn:a:] [fn::x [fn::y]] [fn:b].\n\n[fn:b]\n",
        "| <l> | <c> |\n| *b* | ~c|d~ |\n| [fn::in a cell] | ] |\n",
        "#+begin_src\n```\n`\n#+end_src\n\n=`=, ~``~, src_c{`x`} and src_c[:exports code]{}.\n",
        "#+begin_example\n,* star\n,,* two\n#+end_example\n",
        "#+begin_verse\n  a ]\n   b #x\n#+end_verse\n",
        "#+begin_quote\n#+begin_center\n] [\n#+end_center\n#+end_quote\n",
        "- [ ] a\n  - [X] b\n    1. [-] c\n- term :: [def]\n",
        "*** \n* TODO\n* [#A] \n* DONE *x* :t:\n",
        "Invalid \xff\xfe bytes and \xc3 cut, NUL \x01 and tab\t.\n",
        "Stamps <2024-01-02 Tue 10:00>--<2024-01-03 Wed> [2024-01-02 Tue] and <%%(diary)>.\n",
        "Sub_{x} sup^{y} a_b a^b _u_ +s+ /i/ *b* *unclosed /italic and _under\n",
        "\\\\\nLine break first, then a\\\\\n\\\\\n",
    };
    std::string all;
    for (const std::string& n : nasty) all += n + "\n";
    const auto pdf = typst_export::org_to_pdf(all, "a4", 2.5f);
    if (pdf.ok()) {
        EXPECT_TRUE(pdf->starts_with("%PDF-"));
        return;
    }
    ADD_FAILURE() << pdf.error().message();
    for (const std::string& n : nasty) {
        const auto one = typst_export::org_to_pdf(n, "a4", 2.5f);
        EXPECT_TRUE(one.ok()) << n << ":\n" << (one.ok() ? "" : one.error().message()) << "\n"
                              << typst_export::org_to_typst(n, "a4", 2.5f);
    }
}

// The cheaper forms the export writes (cells as strings, inline code as
// text, the checkbox's face named) give the very pages the plain markup gives.
TEST(PdfExport, CheapFormsLookAsThePlainMarkup) {
    const std::string note = "| name | 0.61 | \u00e9 x |\n|------+------+-----|\n| a b | 1. x | #1 |\n\n"
                             "Some ~code y~ and =v=, src_sh{ls -l}.\n\n- [ ] open\n- [X] done\n- [-] half\n";
    const std::string plain = head +
                              "#table(\n  columns: 3,\n  [name],\n  [0.61],\n  [\u00e9 x],\n  [a b],\n  [1. x],\n  [\\#1],\n)\n\n"
                              "Some `code y` and `v`, `ls -l`.\n\n"
                              "- \u2610 open\n\n- \u2611 done\n\n- \u2612 half\n";
    const std::string exported = typst_export::org_to_typst(note, "a4", 2.5f);
    ASSERT_NE(exported.find("\"0.61\""), std::string::npos) << exported;
    // Both are set in the faces the export names and nothing else, so that no
    // other font the machine has (a colour emoji face, say) answers the plain
    // markup's fallback for a glyph the named face would have drawn.
    const auto compile = [](const std::string& markup) {
        auto engine = platform::typst::Engine::create(
            markup, {.font_paths = {"/usr/share/fonts/truetype/dejavu"}, .system_fonts = false},
            platform::typst::DOCUMENT_TIMEOUT);
        EXPECT_TRUE(engine.ok());
        auto pdf = engine->pdf();
        EXPECT_TRUE(pdf.ok()) << pdf.error().message();
        return pdf.ok() ? pdf_page_pixels(*pdf) : std::string();
    };
    const std::string expected = compile(plain);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(compile(exported) == expected) << "the pages differ; the export:\n" << exported;
}

// Image links show their pictures: the file beside the markup, at its natural
// size and at most the page's width; anything that is no readable picture
// stays a link.
TEST(PdfExport, ImagesShowTheirPictures) {
    auto folder = platform::fs::TempDir::create("quorvel-pdf-images");
    ASSERT_TRUE(folder.ok());
    // A picture of one pixel.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\xf8\xcf\x50\x0f\x00\x03\x86\x01\x80\x5a\x34\x7d\x6b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 70);
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "pic.png", png).ok());
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "fake.png", "not a picture").ok());
    const std::string base = folder->path().string();
    const std::string picture =
        "#style(styles => layout(size => { let n = measure(image(\"image-1.png\"), styles); "
        "image(\"image-1.png\", width: calc.min(n.width, size.width)) }));";
    const std::pair<std::string, std::string> cases[] = {
        {"[[file:pic.png]]\n", picture + "\n\n"},
        {"[[./pic.png]] and [[" + base + "/pic.png]] again\n", picture + " and " + picture + " again\n\n"},
        {"[[file:pic.png][described]]\n", "#link(\"pic.png\")[described]\n\n"},
        {"[[fake.png]] [[missing.png]] [[https://x.org/a.png]]\n",
         "#link(\"fake.png\") #link(\"missing.png\") #link(\"https://x.org/a.png\")\n\n"},
    };
    for (const auto& [org, typst] : cases) {
        typst_export::PdfImages images(base);
        const std::string markup = typst_export::org_to_typst(org, "a4", 2.5f, &images);
        EXPECT_EQ(markup.substr(std::min(markup.size(), head.size())), typst) << org;
    }
    const auto pdf = typst_export::org_to_pdf("A picture:\n\n[[file:pic.png]]\n", "a4", 2.5f, base);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    EXPECT_NE(pdf->find("/Image"), std::string::npos);
    // A cut file that starts as a picture would fail the compile: the PDF comes without its pictures.
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "cut.png", png.substr(0, 40)).ok());
    std::vector<std::string> left_out;
    const auto cut = typst_export::org_to_pdf("Cut: [[cut.png]]\n", "a4", 2.5f, base, &left_out);
    ASSERT_TRUE(cut.ok()) << cut.error().message();
    EXPECT_NE(pdf_text(*cut).find("cut.png"), std::string::npos);
    EXPECT_EQ(left_out, std::vector<std::string>{"cut.png"});
}

// One broken picture among good ones: only it is left out, and named; the
// good ones still show.
TEST(PdfExport, ABrokenPictureLeavesOnlyItselfOut) {
    auto folder = platform::fs::TempDir::create("quorvel-pdf-images");
    ASSERT_TRUE(folder.ok());
    const std::string good = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                             "<rect width=\"40\" height=\"20\" fill=\"#3050c0\"/></svg>";
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "good.svg", good).ok());
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=").ok());
    std::vector<std::string> left_out;
    const auto pdf = typst_export::org_to_pdf("[[file:good.svg]]\n\n[[./broken.svg]]\n\n[[good.svg]]\n", "a4", 2.5f,
                                              folder->path().string(), &left_out);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    EXPECT_EQ(left_out, std::vector<std::string>{"./broken.svg"});
    const std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("broken.svg"), std::string::npos) << text;
    EXPECT_EQ(text.find("good.svg"), std::string::npos) << text;
    // The good picture is drawn (an SVG becomes a form of the page).
    EXPECT_NE(pdf->find("/Subtype /Form"), std::string::npos);
}

// A long block goes out in pieces that read as one: every line, in order,
// at its own indentation less the block's.
TEST(PdfExport, ALongSourceBlockKeepsEveryLine) {
    std::string org = "#+begin_src python\n";
    for (int i = 0; i < 450; ++i) org += (i % 2 ? "      " : "    ") + std::string("line_") + std::to_string(i) + " = 1\n";
    org += "#+end_src\nAfter.\n";
    const std::string typst = body(org);
    EXPECT_EQ(std::count(typst.begin(), typst.end(), '\n') < 20, true) << "not in pieces";
    EXPECT_NE(typst.find("#raw(block: true, lang: \"python\", \"line_0 = 1\\n  line_1 = 1"), std::string::npos) << typst.substr(0, 300);
    const auto pdf = typst_export::org_to_pdf(org, "a4", 2.5f);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    const std::string text = pdf_text(*pdf);
    std::size_t at = 0;
    for (int i = 0; i < 450; ++i) {
        at = text.find("line_" + std::to_string(i) + " = 1", at);
        ASSERT_NE(at, std::string::npos) << "line " << i << " missing or out of order";
    }
    EXPECT_NE(text.find("After.", at), std::string::npos);
}

// Formulas with labels, boxes, rules between array columns and the note's
// own commands are typeset, none printed as their LaTeX.
TEST(PdfExport, FormulasOfTheNotesOwnCommands) {
    const std::string note =
        "#+LATEX_HEADER: \\newcommand{\\N}{\\mathbb{N}}\n"
        "\\newcommand{\\R}{\\mathbb{R}}\n\\DeclareMathOperator{\\rank}{rank}\n\n"
        "\\begin{equation}\\label{eq:one}\nE = \\boxed{mc^2}\n\\end{equation}\n\n"
        "\\begin{align}\n\\newcommand{\\sq}[1]{#1^2}\na &= \\sq{b} \\label{eq:two} \\\\\nc &= d\n\\end{align}\n\n"
        "Then $x \\in \\R$, $n \\in \\N$, $\\rank A$ and $\\left(\\begin{array}{cc|c} 1 & 2 & 3 \\end{array}\\right)$.\n";
    const std::string typst = body(note);
    for (const char* raw : {"begin", "label", "newcommand", "boxed", "DeclareMathOperator", "\\R"})
        EXPECT_EQ(typst.find(raw), std::string::npos) << raw << " in:\n" << typst;
    EXPECT_NE(typst.find("augment: #(vline: (2, ))"), std::string::npos) << typst;
    const auto pdf = typst_export::org_to_pdf(note, "a4", 2.5f);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    const std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("rank"), std::string::npos) << text;
    EXPECT_EQ(text.find("newcommand"), std::string::npos) << text;
}

// A long inline formula is cut before its top-level operators, so the line
// breaks inside it; nothing inside braces or \left…\right is cut.
TEST(PdfExport, ALongInlineFormulaBreaksOverLines) {
    std::string latex;
    for (int i = 1; i <= 30; ++i) latex += (i > 1 ? " + " : "") + std::string("a_{") + std::to_string(i) + "}";
    latex += " = \\left(b + c\\right)";
    const std::string typst = body("Sum $" + latex + "$ ends.\n");
    EXPECT_NE(typst.find("Sum $a_(1)$ $zws + a_(2)$"), std::string::npos) << typst;
    EXPECT_NE(typst.find("$zws = lr(\\( b + c \\))$ ends."), std::string::npos) << typst;
    // A short one stays whole.
    EXPECT_EQ(body("$a + b$\n"), "$a + b$\n\n");
    const auto pdf = typst_export::org_to_pdf("Sum $" + latex + "$ ends.\n", "a4", 2.5f);
    ASSERT_TRUE(pdf.ok()) << pdf.error().message();
    const std::string text = pdf_text(*pdf);
    EXPECT_NE(text.find("ends."), std::string::npos) << text;
}

TEST(PdfExport, Failures) {
    const auto paper = typst_export::org_to_pdf("Text\n", "no-such-paper", 2.5f);
    ASSERT_FALSE(paper.ok());
    EXPECT_TRUE(paper.error().message().starts_with("Typst compilation failed: ")) << paper.error().message();
    EXPECT_NE(paper.error().message().find("paper"), std::string::npos) << paper.error().message();
}

}  // namespace

}  // namespace typst_export_test
