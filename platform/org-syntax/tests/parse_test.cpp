// Org snippets and the trees they parse into (compact dump: whitespace and
// line ends left out; every tree is also checked for soundness).
#include <gtest/gtest.h>

#include "org_syntax/parser.hpp"

namespace org_syntax {
namespace parse_test {
namespace {

// Checks the tree that `parse` builds for small Org texts by comparing its compact dump with an
// expected string. A `ParseCase` holds both, and `expect_trees` parses each input, checks the
// structure and compares the dump. In the dump, inner nodes stand in parentheses, leaves are
// written as kind and quoted source, a role follows in square brackets, and plain text is a bare
// quoted string. The tests go from headlines through blocks, lists and tables to inline objects.
// The ones about settings fill a `Config` or derive it from the text's options instead of using
// the table.
struct ParseCase {
    const char* org;
    const char* tree;
};

// Both checks are non-fatal, so a case with an unsound tree still shows its dump, and later cases
// still run.
void expect_trees(const ParseCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].org);
        const Tree tree = parse(cases[i].org);
        EXPECT_EQ(check_structure(tree), "");
        // The dump leaves out whitespace and line ends, so it cannot show where they hang in the
        // tree; the structure check above is what covers them.
        EXPECT_EQ(dump_compact(tree), cases[i].tree);
    }
}

TEST(OrgParse, HeadlinesNestBySubtree) {
    const ParseCase cases[] = {
        {"* A\nbody\n** B\nx\n* C\n",
         R"~((document (headline stars:"*" (title[title] "A") (section (paragraph "body")) (headline stars:"**" (title[title] "B") (section (paragraph "x")))) (headline stars:"*" (title[title] "C"))))~"},
        {"* DONE x\n* TODO\n* TODOx y\n* [#B] p :t:\n*** deep\n** mid :a:b:\n",
         R"~((document (headline stars:"*" todo_keyword:"DONE" (title[title] "x")) (headline stars:"*" todo_keyword:"TODO") (headline stars:"*" (title[title] "TODOx y")) (headline stars:"*" priority:"[#B]" (title[title] "p") (tag_list marker:":" tag:"t" marker:":") (headline stars:"***" (title[title] "deep")) (headline stars:"**" (title[title] "mid") (tag_list marker:":" tag:"a" marker:":" tag:"b" marker:":")))))~"},
        // Not headlines: no space after the stars, or indented.
        {"*bold*\n**\n *x\n", R"~((document (section (paragraph (bold marker:"*" "bold" marker:"*") "\n**\n *x"))))~"},
        // Tags need a blank before them; a colon word inside the title is text.
        {"* a:b: c\n* x :y:\n",
         R"~((document (headline stars:"*" (title[title] "a:b: c")) (headline stars:"*" (title[title] "x") (tag_list marker:":" tag:"y" marker:":"))))~"},
        {"* H\n\n\n", R"~((document (headline stars:"*" (title[title] "H") blank_line:"\n" blank_line:"\n")))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, PlanningAndPropertyDrawer) {
    // The planning line stands right under the headline, followed by the property drawer and the
    // rest of the section. A property without a value, like "Empty", has no value token at all
    // instead of an empty one.
    const ParseCase cases[] = {
        {"* T\nSCHEDULED: <2024-01-01 Mon> DEADLINE: <2024-01-05 Fri>\n:PROPERTIES:\n:ID: 12\n:Empty:\n:END:\ntext\n",
         R"~((document (headline stars:"*" (title[title] "T") (section (planning token[name]:"SCHEDULED:" timestamp:"<2024-01-01 Mon>" token[name]:"DEADLINE:" timestamp:"<2024-01-05 Fri>") (property_drawer marker:":" token[name]:"PROPERTIES" marker:":" (node_property marker:":" token[name]:"ID" marker:":" token[value]:"12") (node_property marker:":" token[name]:"Empty" marker:":") marker:":" token[end_name]:"END" marker:":") (paragraph "text")))))~"},
        // A planning line holding anything else is a paragraph.
        {"* T\nSCHEDULED: <2024-01-01 Mon> later\n",
         R"~((document (headline stars:"*" (title[title] "T") (section (paragraph "SCHEDULED: " timestamp:"<2024-01-01 Mon>" " later")))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, Blocks) {
    // The kind of block decides how its contents are read: source and example blocks keep plain
    // text, quote and special blocks hold paragraphs, and a verse block holds its text directly,
    // without a paragraph. An empty block has no contents node. Where a begin or end line is left
    // over it is ordinary text, so "_example" in "#+begin_example" reads as a subscript.
    const ParseCase cases[] = {
        {"#+begin_src python -n 5\nprint(1)\n#+end_src\n",
         R"~((document (section (src_block marker:"#+" token[name]:"begin_src" token[parameter]:"python" token[parameter]:"-n" token[parameter]:"5" (contents[contents] "print(1)\n") marker:"#+" token[end_name]:"end_src"))))~"},
        {"#+BEGIN_QUOTE\nq *b*\n#+END_QUOTE\n",
         R"~((document (section (quote_block marker:"#+" token[name]:"BEGIN_QUOTE" (contents[contents] (paragraph "q " (bold marker:"*" "b" marker:"*"))) marker:"#+" token[end_name]:"END_QUOTE"))))~"},
        {"#+begin_verse\n a\n#+end_verse\n",
         R"~((document (section (verse_block marker:"#+" token[name]:"begin_verse" (contents[contents] " a\n") marker:"#+" token[end_name]:"end_verse"))))~"},
        {"#+begin_example\n#+end_example\n",
         R"~((document (section (example_block marker:"#+" token[name]:"begin_example" marker:"#+" token[end_name]:"end_example"))))~"},
        {"#+begin_foo\nbar\n#+end_foo\n",
         R"~((document (section (special_block marker:"#+" token[name]:"begin_foo" (contents[contents] (paragraph "bar")) marker:"#+" token[end_name]:"end_foo"))))~"},
        // Without its end line a block is a paragraph; a headline ends any block.
        {"#+begin_example\nx\n* H\n#+end_example\n",
         R"~((document (section (paragraph "#+begin" (subscript marker:"_" "example") "\nx")) (headline stars:"*" (title[title] "H") (section (paragraph "#+end" (subscript marker:"_" "example"))))))~"},
        // Blocks of the same name do not nest: the first end line closes.
        {"#+begin_quote\n#+begin_quote\nx\n#+end_quote\n",
         R"~((document (section (quote_block marker:"#+" token[name]:"begin_quote" (contents[contents] (paragraph "#+begin" (subscript marker:"_" "quote") "\nx")) marker:"#+" token[end_name]:"end_quote"))))~"},
        {"#+BEGIN: clocktable :scope file\n| a |\n#+END:\n",
         R"~((document (section (dynamic_block marker:"#+" marker:"BEGIN:" token[name]:"clocktable" token[parameter]:":scope" token[parameter]:"file" (contents[contents] (table (table_row marker:"|" (table_cell "a") marker:"|"))) marker:"#+" token[end_name]:"END:"))))~"},
        {"\\begin{align}\na &= b\n\\end{align}\n",
         R"~((document (section (latex_environment raw:"\\begin{align}\na &= b\n\\end{align}"))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, DrawersKeywordsAndLineElements) {
    // Neighbouring lines of the same sort share one node: the ": fixed one" and ":" lines form a
    // single fixed_width, and "# c1" and "#" a single comment. The optional "[s]" stays in the
    // name token of CAPTION. Two blank lines end a footnote definition and belong to the section,
    // so "after" is a separate paragraph. With CRLF line ends, the carriage return is kept in the
    // text and in the blank_line leaf.
    const ParseCase cases[] = {
        {":LOGBOOK:\n- x\n:END:\n",
         R"~((document (section (drawer marker:":" token[name]:"LOGBOOK" marker:":" (contents[contents] (plain_list (item bullet:"-" (paragraph "x")))) marker:":" token[end_name]:"END" marker:":"))))~"},
        {":NOEND:\nx\n", R"~((document (section (paragraph ":NOEND:\nx"))))~"},
        {"#+TITLE: My notes\n#+CAPTION[s]: c\n",
         R"~((document (section (keyword marker:"#+" token[name]:"TITLE" marker:":" token[value]:"My notes") (keyword marker:"#+" token[name]:"CAPTION[s]" marker:":" token[value]:"c"))))~"},
        {": fixed one\n:\n-----\n# c1\n#\nCLOCK: [2024-01-01 Mon 10:00]--[2024-01-01 Mon 11:00] =>  1:00\n",
         R"~((document (section (fixed_width marker:":" "fixed one" marker:":") (horizontal_rule raw:"-----") (comment marker:"#" token[value]:"c1" marker:"#") (clock token[name]:"CLOCK:" timestamp:"[2024-01-01 Mon 10:00]--[2024-01-01 Mon 11:00]" raw:"=>  1:00"))))~"},
        {"[fn:1] Def *x*\ncontinued\n\n\nafter\n",
         R"~((document (section (footnote_definition marker:"[fn:" token[label]:"1" marker:"]" (paragraph "Def " (bold marker:"*" "x" marker:"*") "\ncontinued")) blank_line:"\n" blank_line:"\n" (paragraph "after"))))~"},
        {"a\r\nb\r\n\r\n", R"~((document (section (paragraph "a\r\nb") blank_line:"\r\n")))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, ListsAndItems) {
    // Indentation decides who owns a line: after the nested item, "  d" goes back to the outer
    // item as a second paragraph, while "e" at the margin ends the list. Two blank lines split a
    // list in two, but a change of bullet from "2." to "3)" or from "-" to "+" does not. Counter,
    // checkbox and tag follow the bullet in that order, and a tag with nothing after "::" leaves
    // the item without a paragraph. A bullet needs a blank or line end after it, so "-x" and "1.5
    // y" are text.
    const ParseCase cases[] = {
        {"- a\n- b\n\n\n- c\n",
         R"~((document (section (plain_list (item bullet:"-" (paragraph "a")) (item bullet:"-" (paragraph "b"))) blank_line:"\n" blank_line:"\n" (plain_list (item bullet:"-" (paragraph "c"))))))~"},
        {"1. one\n2. two\n   cont\n3) three\n",
         R"~((document (section (plain_list (item bullet:"1." (paragraph "one")) (item bullet:"2." (paragraph "two\n   cont")) (item bullet:"3)" (paragraph "three"))))))~"},
        {"- a\n  - b\n    c\n  d\ne\n",
         R"~((document (section (plain_list (item bullet:"-" (paragraph "a") (plain_list (item bullet:"-" (paragraph "b\n    c"))) (paragraph "d"))) (paragraph "e"))))~"},
        {"- [@5] [X] tag :: desc\n- [ ] t2 ::\n",
         R"~((document (section (plain_list (item bullet:"-" counter:"[@5]" (checkbox marker:"[" token[status]:"X" marker:"]") (item_tag "tag") marker:"::" (paragraph "desc")) (item bullet:"-" (checkbox marker:"[" token[status]:" " marker:"]") (item_tag "t2") marker:"::")))))~"},
        // A block inside an item keeps the item open even when its lines are not indented.
        {"- a\n  #+begin_src\nx\n  #+end_src\n  b\n",
         R"~((document (section (plain_list (item bullet:"-" (paragraph "a") (src_block marker:"#+" token[name]:"begin_src" (contents[contents] "x\n") marker:"#+" token[end_name]:"end_src") (paragraph "b"))))))~"},
        // An indented star is a bullet; deeper indentation nests.
        {"-\n+ x\n * star\n", R"~((document (section (plain_list (item bullet:"-") (item bullet:"+" (paragraph "x") (plain_list (item bullet:"*" (paragraph "star"))))))))~"},
        {"-x\n1.5 y\n", R"~((document (section (paragraph "-x\n1.5 y"))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, Tables) {
    // A rule row is one raw leaf without cells. An empty cell still has a node, so the column
    // count stays right. The second text is indented and has no closing bar: its last cell simply
    // ends with the line, and there is no final marker.
    const ParseCase cases[] = {
        {"| a | b |\n|---+---|\n| 1 |  |\n",
         R"~((document (section (table (table_row marker:"|" (table_cell "a") marker:"|" (table_cell "b") marker:"|") (table_row raw:"|---+---|") (table_row marker:"|" (table_cell "1") marker:"|" (table_cell) marker:"|")))))~"},
        {"  | x | [[l]] \n", R"~((document (section (table (table_row marker:"|" (table_cell "x") marker:"|" (table_cell (link marker:"[[" token[path]:"l" marker:"]]")))))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, Emphasis) {
    // The first valid closer wins, so "*a *b* c*" is bold up to the "b" and the rest is text. Code
    // and verbatim do not look for markup inside, which is why "a*b" stays whole between tildes. A
    // span may cross one line end but not two. In "==x==" the first "=" after x is followed by
    // another marker and cannot close, so the body is "=x="; in "*x *y**" the first closer is
    // allowed because it stands at the end of the outer body.
    const ParseCase cases[] = {
        {"a *b /c/ d* e\n",
         R"~((document (section (paragraph "a " (bold marker:"*" "b " (italic marker:"/" "c" marker:"/") " d" marker:"*") " e"))))~"},
        {"*a *b* c*\n", R"~((document (section (paragraph (bold marker:"*" "a *b" marker:"*") " c*"))))~"},
        {"x ~a*b~ y =v= +s+ _u_\n",
         R"~((document (section (paragraph "x " (code marker:"~" "a*b" marker:"~") " y " (verbatim marker:"=" "v" marker:"=") " " (strike_through marker:"+" "s" marker:"+") " " (underline marker:"_" "u" marker:"_")))))~"},
        // Not emphasis: blank inside the markers, word before the opener, empty.
        {"x * a* b d*e* ** *\n", R"~((document (section (paragraph "x * a* b d*e* ** *"))))~"},
        {"/*both*/\n", R"~((document (section (paragraph (italic marker:"/" (bold marker:"*" "both" marker:"*") marker:"/")))))~"},
        {"*two\nlines*\n", R"~((document (section (paragraph (bold marker:"*" "two\nlines" marker:"*")))))~"},
        {"*three\nlines\nno*\n", R"~((document (section (paragraph "*three\nlines\nno*"))))~"},
        // A closer followed by a marker closes only at the end of an enclosing body.
        {"==x== ~~c~~\n",
         R"~((document (section (paragraph (verbatim marker:"=" "=x=" marker:"=") " " (code marker:"~" "~c~" marker:"~")))))~"},
        {"*x *y**\n", R"~((document (section (paragraph (bold marker:"*" "x " (bold marker:"*" "y" marker:"*") marker:"*")))))~"},
        {"a /x/*y* b\n", R"~((document (section (paragraph "a /x/*y* b"))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, LinksTargetsAndFootnotes) {
    // A plain link leaves out the full stop after it but keeps the closing parenthesis, because
    // that one has its opener inside the link. In "[[a][b [[c]] d]]" the description ends at the
    // first "]]", so "b [[c" is its text and " d]]" falls outside. Footnote references come in
    // three shapes, with a label, with an inline definition, or with both; the definition is a
    // description node and can hold objects such as bold.
    const ParseCase cases[] = {
        {"[[file:a.org][A *b*]] [[x]] <mailto:x@y.z> see https://ex.com/a(b).\n",
         R"~((document (section (paragraph (link marker:"[[" token[path]:"file:a.org" marker:"][" (description "A " (bold marker:"*" "b" marker:"*")) marker:"]]") " " (link marker:"[[" token[path]:"x" marker:"]]") " " (link marker:"<" token[path]:"mailto:x@y.z" marker:">") " see " (link token[path]:"https://ex.com/a(b)") "."))))~"},
        // No link inside a description; an unclosed link is text.
        {"[[a][b [[c]] d]] [[open\n", R"~((document (section (paragraph (link marker:"[[" token[path]:"a" marker:"][" (description "b [[c") marker:"]]") " d]] [[open"))))~"},
        {"<<tgt>> <<<radio>>> << no>>\n",
         R"~((document (section (paragraph (target marker:"<<" "tgt" marker:">>") " " (radio_target marker:"<<<" "radio" marker:">>>") " << no>>"))))~"},
        {"see [fn:x] [fn::in *b*] [fn:y:def [1/2]]\n",
         R"~((document (section (paragraph "see " (footnote_reference marker:"[fn:" token[label]:"x" marker:"]") " " (footnote_reference marker:"[fn:" marker:":" (description "in " (bold marker:"*" "b" marker:"*")) marker:"]") " " (footnote_reference marker:"[fn:" token[label]:"y" marker:":" (description "def " statistics_cookie:"[1/2]") marker:"]")))))~"},
    };
    expect_trees(cases, std::size(cases));
}

// A line whose only object-start bytes are letters: plain links need their
// ':' and are found in every kind of range; words alone stay one text leaf.
TEST(OrgParse, PlainLinksAmongOnlyLetters) {
    // The cases repeat the search in a paragraph, a title, a list item and table cells. In
    // "xhttp:y" the scheme begins inside a word, so it makes no link, and "ma:" shows that a colon
    // after an ordinary word is not enough.
    const ParseCase cases[] = {
        {"see news:comp now\n", R"~((document (section (paragraph "see " (link token[path]:"news:comp") " now"))))~"},
        {"* doi:10.1000 x\n", R"~((document (headline stars:"*" (title[title] (link token[path]:"doi:10.1000") " x"))))~"},
        {"- ftp:host\n", R"~((document (section (plain_list (item bullet:"-" (paragraph (link token[path]:"ftp:host")))))))~"},
        {"| file:a | mailto:me |\n",
         R"~((document (section (table (table_row marker:"|" (table_cell (link token[path]:"file:a")) marker:"|" (table_cell (link token[path]:"mailto:me")) marker:"|")))))~"},
        {"shh, chimed fond ma: no xhttp:y\n", R"~((document (section (paragraph "shh, chimed fond ma: no xhttp:y"))))~"},
        {"schfmnd sched\n", R"~((document (section (paragraph "schfmnd sched"))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, ObjectLeaves) {
    // A known name after a backslash is an entity, with or without "{}", whereas an unknown one
    // with arguments becomes a LaTeX fragment. Two backslashes break the line only at its end, so
    // those before " c" are text. A date range is a single timestamp leaf, and "<2024-1-1>" is
    // text because month and day need two digits. For scripts, an opening brace belongs to the
    // marker and lets the body hold blanks, as in "x^{a b}"; "a_ b" has no body and stays text.
    const ParseCase cases[] = {
        {"\\alpha \\beta{} \\frac12 \\unknown{x}[y] \\(a<b\\) \\[c\\] $x$ $$y$$ $5 and $6\n",
         R"~((document (section (paragraph entity:"\\alpha" " " entity:"\\beta{}" " " entity:"\\frac12" " " latex_fragment:"\\unknown{x}[y]" " " latex_fragment:"\\(a<b\\)" " " latex_fragment:"\\[c\\]" " " latex_fragment:"$x$" " " latex_fragment:"$$y$$" " $5 and $6"))))~"},
        {"@@html:<br>@@ {{{title}}} {{{m(a,b)}}} src_py[:x 1]{print(1)} call_f(2)\n",
         R"~((document (section (paragraph export_snippet:"@@html:<br>@@" " " macro:"{{{title}}}" " " macro:"{{{m(a,b)}}}" " " inline_src_block:"src_py[:x 1]{print(1)}" " " inline_call:"call_f(2)"))))~"},
        {"[1/3] [40%] [%] <2024-01-01 Mon 10:00>--<2024-01-02 Tue> [2024-03-04] <%%(diary)> <2024-1-1>\n",
         R"~((document (section (paragraph statistics_cookie:"[1/3]" " " statistics_cookie:"[40%]" " " statistics_cookie:"[%]" " " timestamp:"<2024-01-01 Mon 10:00>--<2024-01-02 Tue>" " " timestamp:"[2024-03-04]" " " timestamp:"<%%(diary)>" " <2024-1-1>"))))~"},
        {"a \\\\\nb \\\\ c\n", R"~((document (section (paragraph "a " line_break:"\\\\" "\nb \\\\ c"))))~"},
        {"snake_case 2^10 x^{a b} H_{2}O a_ b\n",
         R"~((document (section (paragraph "snake" (subscript marker:"_" "case") " 2" (superscript marker:"^" "10") " x" (superscript marker:"^{" "a b" marker:"}") " H" (subscript marker:"_{" "2" marker:"}") "O a_ b"))))~"},
    };
    expect_trees(cases, std::size(cases));
}

TEST(OrgParse, ConfigurationChangesKeywordsAndScripts) {
    Config config;
    config.todo_keywords = {"NEXT"};
    config.done_keywords = {"CANCELLED"};
    // With scripts off, "a_b" stays in one text leaf.
    config.sub_superscripts = false;
    const Tree tree = parse("* NEXT a_b\n* TODO c\n", config);
    EXPECT_EQ(dump_compact(tree),
              R"~((document (headline stars:"*" todo_keyword:"NEXT" (title[title] "a_b")) (headline stars:"*" (title[title] "TODO c"))))~");
}

// "#+OPTIONS: ^:…" decides which scripts the note has; the last one wins.
TEST(OrgParse, DocumentOptionsChooseTheScripts) {
    // The two flags are separate: "^:{}" leaves scripts on but asks for braces, "^:nil" turns them
    // off, and no option gives plain scripts. In the fourth row the later "^:t" also clears the
    // braces demanded by the line before it. The option line may be indented, its name may be in
    // lower case, and "^:" in a line with another name has no effect.
    const struct {
        const char* org;
        bool scripts;
        bool braced_only;
    } cases[] = {
        {"a_b\n", true, false},
        {"#+OPTIONS: toc:nil ^:{} num:t\na_b\n", true, true},
        {"  #+options: ^:nil\n", false, false},
        {"#+OPTIONS: ^:{}\n#+OPTIONS: ^:t\n", true, false},
        {"#+OPTIONSX: ^:nil\n#+TITLE: ^:nil\n", true, false},
    };
    for (const auto& c : cases) {
        // Only the settings are read from the text here; the tree is not looked at in this loop.
        const Config config = with_document_options(c.org);
        EXPECT_EQ(config.sub_superscripts, c.scripts) << c.org;
        EXPECT_EQ(config.braced_scripts_only, c.braced_only) << c.org;
    }
    Config braced;
    braced.braced_scripts_only = true;
    const std::string tree = dump_compact(parse("snake_case x^2 a_{b}\n", braced));
    // The unbraced "_" and "^" must not even split the text, so everything up to the braced script
    // is one leaf.
    EXPECT_NE(tree.find("snake_case x^2 a"), std::string::npos) << tree;
    // The braced "a_{b}" in the same line must still become a subscript; otherwise the setting
    // would act like turning scripts off.
    EXPECT_NE(tree.find("(subscript"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("superscript"), std::string::npos) << tree;
}

TEST(OrgParse, EmptyText) {
    // The document node exists even for an empty text, so callers can ask for the root without
    // testing the input first.
    const Tree tree = parse("");
    EXPECT_EQ(check_structure(tree), "");
    EXPECT_EQ(dump_compact(tree), "(document)");
}

}  // namespace
}  // namespace parse_test
}  // namespace org_syntax
