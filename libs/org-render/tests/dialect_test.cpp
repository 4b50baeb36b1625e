// The preview dialect as a whole: one note holding every construct, converted
// and compared byte for byte with its reference HTML, and whole-conversion checks.
#include "org_render/preview.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "platform/fs.hpp"

namespace dialect_test {

namespace {

// Runs whole notes through the org to HTML conversion and checks the result, once against a stored
// reference and otherwise by exact output or by pieces that must or must not appear. The tests
// share one fixture, whose convert fixes the folder, text colour and font size so that only the
// note varies. SetUp points the cache variable at a fresh temporary directory before a test
// converts anything, which keeps earlier cached renderings out of the result.
const platform::fs::Path fixtures = platform::fs::Path(QUORVEL_TEST_DATA_DIR).parent_path() / "fixtures";

class Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = platform::fs::TempDir::create("quorvel-render-dialect");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test converts
        // without its own cache directory.
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
        cache_.set(temp_->path().string());
    }
    std::string convert(std::string_view text) const {
        return preview::org_to_html(text, fixtures.string(), "1a1a1a", 16.0f);
    }
    // Machine-specific paths written as "{folder}" and "{cache}".
    std::string portable(std::string html) const {
        // The fixture folder may appear resolved or as built above, and both spellings become
        // "{folder}". When the two are equal the second pass finds nothing left to replace.
        for (const auto& [path, name] : {std::pair{platform::fs::canonical_or_self(fixtures).string(), "{folder}"},
                                         std::pair{fixtures.string(), "{folder}"},
                                         std::pair{temp_->path().string(), "{cache}"}}) {
            std::size_t at = 0;
            while ((at = html.find(path, at)) != std::string::npos) {
                html.replace(at, path.size(), name);
                // The search goes on behind the inserted name, so replaced text is not scanned
                // again.
                at += std::string_view(name).size();
            }
        }
        return html;
    }
    EnvGuard cache_{"XDG_CACHE_HOME"};
    // Optional because the directory is created in SetUp, where a failure can be asserted; ASSERT
    // macros cannot be used in a constructor.
    std::optional<platform::fs::TempDir> temp_;
};

TEST_F(Dialect, FixtureMatchesItsReference) {
    const std::string note = platform::fs::read_to_string(fixtures / "dialect.org").value();
    const std::string got = portable(convert(note));
    // Read before the optional rewrite below. A run that writes a changed reference therefore
    // still compares with the old one and fails, and the next run compares with the new one.
    const auto expected = platform::fs::read_to_string(fixtures / "dialect.html");
    if (std::getenv("QUORVEL_WRITE_REFERENCE") != nullptr) {
        ASSERT_TRUE(platform::fs::write_atomic(fixtures / "dialect.html", got).ok());
    }
    ASSERT_TRUE(expected.ok()) << "missing reference dialect.html";
    EXPECT_EQ(got, *expected);
}

TEST_F(Dialect, FourThreadsAgree) {
    const std::string note = platform::fs::read_to_string(fixtures / "dialect.org").value();
    const std::string single = convert(note);
    std::string results[4];
    std::vector<std::thread> threads;
    // Capturing r by reference binds to the array element, not to the loop variable, so each
    // thread writes a string of its own. The single conversion above has finished by then, so the
    // threads start on a cache directory it has already used.
    for (std::string& r : results) threads.emplace_back([&] { r = convert(note); });
    for (std::thread& t : threads) t.join();
    for (const std::string& r : results) EXPECT_EQ(r, single);
}

TEST_F(Dialect, EmptyAndTinyInputs) {
    // Of these three inputs only the empty one yields no wrapper: a lone newline gets the outer
    // elements without a section, and text adds the section and its paragraph.
    EXPECT_EQ(convert(""), "");
    EXPECT_EQ(convert("x"), "<div><main><section><p>x</p></section></main></div>");
    EXPECT_EQ(convert("\n"), "<div><main></main></div>");
}

TEST_F(Dialect, CodeBlocksKeepTheirText) {
    // The source block holds lines that would mean something outside it: a line break, an
    // alignment cookie, a footnote definition, another block's opening and a keyword. The part
    // after "#+END_SRC" uses a cookie and a footnote for real, so one note shows both readings.
    const std::string note =
        "#+BEGIN_SRC text\n"
        "line ending in \\\\\n"
        "| <r> |\n"
        "[fn:1] x\n"
        "\n"
        "\n"
        "#+BEGIN_AI\n"
        ": x\n"
        "#+PROPERTY: a b\n"
        "#+END_AI\n"
        "#+END_SRC\n"
        "\n"
        "| <c> |\n"
        "| centred |\n"
        "\n"
        "After[fn:1].\n"
        "\n"
        "[fn:1] The note.\n";
    const std::string html = convert(note);
    // Both blank lines must survive, and "#+END_AI" must not close the outer block. Only the HTML
    // special characters change, so "<r>" becomes "&lt;r&gt;".
    EXPECT_NE(html.find("<pre><code class=\"language-text\">line ending in \\\\\n| &lt;r&gt; |\n[fn:1] x\n\n\n"
                        "#+BEGIN_AI\n: x\n#+PROPERTY: a b\n#+END_AI\n</code></pre>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<td style=\"text-align: center\">centred</td>"), std::string::npos) << html;
    // The definition must carry the text from the end of the note, not the "x" that follows the
    // same label inside the code block.
    EXPECT_NE(html.find("<p id=\"fn-1\"><b>[1]</b> The note. <a href=\"org-fnote://ref/1\">"), std::string::npos) << html;
}

// A note's own TODO keywords are keywords in the preview as TODO and DONE are
// elsewhere: shown apart from the heading's title, coloured by their state.
TEST_F(Dialect, DeclaredTodoKeywordsAreNoPartOfTheTitle) {
    const std::string todo = "<span class=\"todo\" style=\"color: #c62828;\">";
    const std::string done = "<span class=\"done\" style=\"color: #2e7d32;\">";
    // Keywords left of the bar are open states and those right of it are done states, which picks
    // the class and colour.
    const std::string declared = convert("#+TODO: NEXT | FINISHED\n* NEXT Buy milk\n* FINISHED Sold\n");
    EXPECT_NE(declared.find("<h1>" + todo + "NEXT</span> Buy milk</h1>"), std::string::npos) << declared;
    EXPECT_NE(declared.find("<h1>" + done + "FINISHED</span> Sold</h1>"), std::string::npos) << declared;
    // Without the declaration NEXT is plain title text again, so this also shows that the keywords
    // of the previous conversion do not carry over.
    const std::string plain = convert("* NEXT Buy milk\n* TODO Sell cheese\n");
    EXPECT_NE(plain.find("<h1>NEXT Buy milk</h1>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<h1>" + todo + "TODO</span> Sell cheese</h1>"), std::string::npos) << plain;
}

TEST_F(Dialect, EmptyPropertyLineKeepsTheNextLine) {
    // The value is empty, so a parser that skips the newline while looking for one would swallow
    // the following line.
    const std::string html = convert("#+PROPERTY:\nText after the keyword.\n");
    EXPECT_NE(html.find("Text after the keyword."), std::string::npos) << html;
}

TEST_F(Dialect, TagFaceColoursAreEscaped) {
    const std::string html = convert("#+TAG_FACES: (\"x\" . (:foreground \"red<script>\"))\n* Head :x:\n");
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    // The first semicolon ends the entity "&gt;" and the second ends the colour declaration, hence
    // the pair.
    EXPECT_NE(html.find("color: red&lt;script&gt;;"), std::string::npos) << html;
}

// A table formula in verbatim holds "$$": it opens no formula, so the example
// block and the chapters after it keep their own text.
TEST_F(Dialect, DollarsInVerbatimOpenNoFormula) {
    // If the "$$" were paired blindly, the one in the first verbatim would close at "~$$~", taking
    // the example block and the next heading into a formula.
    const std::string note =
        "* Remote references\n"
        "For example =@3 = 2 * remote(FOO, @1$$#)= computes it.\n"
        "\n"
        "#+begin_example\n"
        "a_b and c^d\n"
        "#+end_example\n"
        "\n"
        "* Next chapter\n"
        "Text with ~$$~ and a [[https://x.org/$$][link]].\n"
        "A [[https://example.org/$$a][link with $$ in it]] too.\n"
        "\n"
        "Closing $$ here.\n";
    const std::string html = convert(note);
    EXPECT_EQ(html.find("#3d1f1f"), std::string::npos) << html;  // no error block
    EXPECT_NE(html.find("<code>@3 = 2 * remote(FOO, @1$$#)</code>"), std::string::npos) << html;
    EXPECT_NE(html.find("a_b and c^d"), std::string::npos) << html;
    EXPECT_NE(html.find("<h1>Next chapter</h1>"), std::string::npos) << html;
    // A "$$" with no partner stays in the text as typed.
    EXPECT_NE(html.find("Closing $$ here."), std::string::npos) << html;
    EXPECT_NE(html.find("$$a\">link with $$ in it</a> too."), std::string::npos) << html;
}

// Constructs whose text or form a conversion once lost: each note's HTML holds
// every piece listed and none of the refused ones.
TEST_F(Dialect, ConstructsKeepTheirTextAndForm) {
    struct Case {
        const char* name;
        const char* note;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // In the second case the first item has no "::", so the list is an ordinary one and the later
    // tag stays literal, as it does in a numbered list. The display math pieces end in a bare "<"
    // because the block that follows may be a picture or a source block. Their refused pieces
    // catch a paragraph nested in another or wrapped around a block.
    const Case cases[] = {
        {"a description list keeps its terms", "- term one :: description one\n- term two :: description two\n",
         {"<dt>term one</dt><dd>description one</dd>", "<dt>term two</dt><dd>description two</dd>"}, {}},
        {"a tag where the list is no description list", "- plain\n- term one :: description one\n\n1. step :: what\n",
         {"<li>term one :: description one</li>", "step :: what</li>"}, {}},
        {"a line-final double backslash breaks the line", "first line\\\\\nsecond line\n",
         {"<p>first line<br/>\nsecond line</p>"}, {"</p><p>", "</p>\n<p>"}},
        // Rendered, or its source block when the typesetter fails: a block either way.
        {"display math in no paragraph", "Before.\n\n\\[ x^2 \\]\n\nAfter.\n", {"<p>Before.</p><", "><p>After.</p>"},
         {"<p><p>", "</p></p>", "<p><pre"}},
        {"display math inside a paragraph", "Before \\[ x^2 \\] after.\n", {"<p>Before </p><", "><p> after.</p>"},
         {"<p><p>", "</p></p>", "<p><pre"}},
    };
    for (const Case& c : cases) {
        const std::string html = convert(c.note);
        for (const std::string& piece : c.present) EXPECT_NE(html.find(piece), std::string::npos) << c.name << "\n" << html;
        for (const std::string& piece : c.absent) EXPECT_EQ(html.find(piece), std::string::npos) << c.name << "\n" << html;
    }
}

}  // namespace

}  // namespace dialect_test
