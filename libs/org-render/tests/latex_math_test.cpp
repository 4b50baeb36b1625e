/*
 * Checks how formulas in the preview HTML become images, and what stands in when rendering fails.
 * Formulas arrive in two ways: as placeholders whose markers sit in the HTML, or as delimiters
 * still left in the text, which the pass must find by itself. Most tests put a recording renderer
 * behind the pass, so they can check both the HTML and the exact calls made. Finished HTML is kept
 * in a cache shared by the whole process, so tests take a new colour from a counter to stay out of
 * each other's entries.
 */
#include "org_render/latex_math.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <unordered_set>

namespace latex_math_test {

using preview::LatexPlaceholder;
using Kind = org_ops::LatexDelimiter::Kind;

namespace {

// Renders nothing: records each call and answers with a made-up file, or
// fails for text holding "FAIL".
class CountingRenderer : public latex_render::LatexRenderer {
public:
    CountingRenderer() : LatexRenderer("/nonexistent-quorvel-test-cache", std::nullopt, false) {}
    struct Call {
        std::string latex;
        bool display;
        Kind kind;
        std::uint32_t size;
        std::optional<std::string> number;
    };
    std::optional<latex_render::RenderedLatex> render(std::string_view latex, bool display,
                                                      const org_ops::LatexDelimiter& kind, std::uint32_t size,
                                                      std::string_view, const std::optional<std::string>& number)
        const override {
        // Recorded before the failure check, so failed attempts count too. The text is copied
        // because the view need not outlive the call.
        calls.push_back({std::string(latex), display, kind.kind, size, number});
        if (latex.find("FAIL") != std::string_view::npos) return std::nullopt;
        latex_render::RenderedLatex r;
        // The number is the count of calls so far, this one included: the first formula gets
        // f1.svg. Expected HTML therefore depends on the order of calls.
        r.path = "/cache/f" + std::to_string(calls.size()) + ".svg";
        r.width = 10.5;
        r.height = 4.25;
        // Inline formulas alone get a ratio, which is why the display images expected below have
        // no data-baseline-ratio.
        if (!display) r.baseline_ratio = 0.75;
        return r;
    }
    // Mutable because render is const in the base class and this record must still grow.
    mutable std::vector<Call> calls;
};

// Each test its own colour: the finished-HTML cache lives as long as the process.
std::string fresh_color() {
    static std::atomic<int> n{0};
    char buf[8];
    // Starting at 0x100000 gives six hex digits, "100000", then "100001" and so on; with the final
    // zero that fits the buffer of eight.
    std::snprintf(buf, sizeof buf, "%06x", 0x100000 + n++);
    return buf;
}

// Builds the entry whose marker must match the one markers() writes for the same index. The
// display flag follows from the kind: the two inline kinds give false, and env has a meaning for
// environments.
LatexPlaceholder placeholder(std::size_t index, std::string latex, Kind kind, std::string env = {}) {
    const bool display = kind == Kind::DisplayBracket || kind == Kind::DisplayDollar || kind == Kind::Environment;
    return {preview::latex_marker(index), std::move(latex), {kind, std::move(env)}, display};
}

// Puts each marker alone in its paragraph, the layout in which a display formula may replace the
// paragraph.
std::string markers(std::size_t n) {
    std::string html;
    for (std::size_t i = 0; i < n; ++i) html += "<p>" + preview::latex_marker(i) + "</p>";
    return html;
}

TEST(PostprocessLatex, NothingToDo) {
    CountingRenderer r;
    EXPECT_EQ(preview::postprocess_latex("<p>plain text</p>", {}, r, fresh_color(), 16), "<p>plain text</p>");
    EXPECT_TRUE(r.calls.empty());
}

TEST(PostprocessLatex, EquationNumbersAsLatexCountsThem) {
    CountingRenderer r;
    // The counter moves for numbered environments without a tag. "align" takes 1, the starred one
    // takes none, the tagged one uses "A" without touching the counter, so "gather" gets 2.
    // Bracket and dollar formulas have no number.
    const std::vector<LatexPlaceholder> ps = {
        placeholder(0, "a &= b", Kind::Environment, "align"),
        placeholder(1, "c", Kind::Environment, "equation*"),
        placeholder(2, "d \\tag{A}", Kind::Environment, "equation"),
        placeholder(3, "e", Kind::Environment, "gather"),
        placeholder(4, "f", Kind::DisplayBracket),
        placeholder(5, "g", Kind::InlineDollar),
    };
    preview::postprocess_latex(markers(ps.size()), ps, r, fresh_color(), 16);
    // An assertion that stops the test, since the loop below would otherwise index past the
    // recorded calls.
    ASSERT_EQ(r.calls.size(), 6u);
    const std::optional<std::string> expected[] = {"1", std::nullopt, "A", "2", std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r.calls[i].number, expected[i]) << i;
    EXPECT_EQ(r.calls[2].latex, "d ");  // rendered without its tag
    EXPECT_EQ(r.calls[0].kind, Kind::Environment);
}

TEST(PostprocessLatex, SizesRoundAndClampAndShareTheCache) {
    CountingRenderer r;
    const std::string color = fresh_color();
    const std::vector<LatexPlaceholder> ps = {placeholder(0, "x", Kind::InlineDollar)};
    // 16.0 and 16.4 both round to 16, so the second pass is answered from the cache and the
    // renderer sees one call. 40 is cut to 36, a different size, and needs a new render.
    const std::string first = preview::postprocess_latex(markers(1), ps, r, color, 16.0f);
    const std::string second = preview::postprocess_latex(markers(1), ps, r, color, 16.4f);
    EXPECT_EQ(first, second);
    ASSERT_EQ(r.calls.size(), 1u);
    preview::postprocess_latex(markers(1), ps, r, color, 40.0f);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].size, 36u);
    const struct {
        float in;
        std::uint32_t out;
    } sizes[] = {{16.5f, 17}, {15.49f, 15}, {2.0f, 8}, {-3.0f, 8}, {100.0f, 36}};
    // Halves round up, so 16.5 gives 17, and the result is kept from 8 to 36; a negative size ends
    // at 8 as well.
    for (const auto& s : sizes) EXPECT_EQ(preview::math_size(s.in), s.out) << s.in;
}

TEST(PostprocessLatex, ImagesAndEscapedFallbacks) {
    CountingRenderer r;
    // Two formulas succeed and four fail. A failed display formula shows its trimmed source in an
    // error block, and a failed inline one shows a Unicode approximation in italics; both are
    // escaped after that conversion.
    const std::vector<LatexPlaceholder> ps = {
        placeholder(0, "x^2", Kind::InlineDollar),
        placeholder(1, "y", Kind::DisplayBracket),
        placeholder(2, " FAIL a<b & \"c\" ", Kind::DisplayBracket),
        placeholder(3, "FAIL x^2 + y_1 < z", Kind::InlineDollar),
        placeholder(4, "FAIL\\frac{a}{b}", Kind::InlineParen),
        placeholder(5, "FAIL \\alpha\\leq\\beta \\mathbf{x}", Kind::InlineDollar),
    };
    const std::string html = preview::postprocess_latex(markers(ps.size()), ps, r, fresh_color(), 16);
    EXPECT_EQ(html,
              "<p><img class=\"latex-inline\" width=\"10.500\" height=\"4.250\" data-baseline-ratio=\"0.750000000\" "
              "src=\"/cache/f1.svg\"></p>"
              // A display formula alone in its paragraph takes the paragraph's place.
              "<p><img class=\"latex-display\" width=\"10.500\" height=\"4.250\" src=\"/cache/f2.svg\"></p>"
              "<pre style=\"background:#3d1f1f;color:#ff6b6b;padding:4px 8px\"><code>FAIL a&lt;b &amp; "
              "&quot;c&quot;</code></pre>"
              "<p><i>FAIL x² + y₁ &lt; z</i></p>"
              "<p><i>FAILa⁄b</i></p>"
              "<p><i>FAIL α≤β \\mathbfx</i></p>");
}

TEST(PostprocessLatex, FallbacksAreNotCached) {
    CountingRenderer r;
    const std::string color = fresh_color();
    const std::vector<LatexPlaceholder> ps = {placeholder(0, "FAIL", Kind::InlineDollar)};
    // The same formula, colour and size twice: had the fallback been stored, the second pass would
    // make no call and the formula could not recover.
    preview::postprocess_latex(markers(1), ps, r, color, 16);
    preview::postprocess_latex(markers(1), ps, r, color, 16);
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(PostprocessLatex, AFormulaThatFailedIsNotTriedAgainOnTheNextChange) {
    auto temp = platform::fs::TempDir::create("quorvel-latex-math-test");
    ASSERT_TRUE(temp.ok());
    // Neither route: every formula fails.
    const latex_render::LatexRenderer renderer(temp->path() / "cache", std::nullopt, false);
    const std::string color = fresh_color();
    const std::vector<LatexPlaceholder> ps = {placeholder(0, "y", Kind::DisplayBracket)};
    std::vector<preview::PendingFormula> pending;
    // Given a pending list, the pass does not render missing formulas but collects them there for
    // a later step.
    preview::postprocess_latex(markers(1), ps, renderer, color, 16, &pending);
    ASSERT_EQ(pending.size(), 1u);
    std::unordered_set<std::string> failed;
    // This step does the rendering, and records in the set what failed.
    preview::render_pending_formulas(pending, renderer, color, 16, std::chrono::steady_clock::now(), failed);
    EXPECT_EQ(failed.size(), 1u);
    // The next change starts with no list of its own: the renderer remembers.
    pending.clear();
    // Must use the same renderer object, as the failure is remembered in it. The formula is not
    // queued again, and the error block appears at once.
    const std::string html = preview::postprocess_latex(markers(1), ps, renderer, color, 16, &pending);
    EXPECT_TRUE(pending.empty());
    EXPECT_NE(html.find("<pre style=\"background:#3d1f1f"), std::string::npos) << html;
}

TEST(FragmentHtmlCache, TheOldestGoPastTheBound) {
    namespace cache = preview::fragment_html_cache;
    const std::string prefix = "bound-test-" + fresh_color() + "-";
    // The bound is inclusive, so this writes one entry more than fits: key 0 is pushed out and key
    // 1 is now the oldest. Anything other tests stored earlier is gone before that, so the outcome
    // does not depend on them.
    for (std::size_t i = 0; i <= cache::Cache::max_entries; ++i) cache::insert(prefix + std::to_string(i), "x");
    EXPECT_FALSE(cache::lookup(prefix + "0"));
    EXPECT_TRUE(cache::lookup(prefix + "1"));
    EXPECT_TRUE(cache::lookup(prefix + std::to_string(cache::Cache::max_entries)));
    // Written again, a key is not counted twice.
    cache::insert(prefix + "1", "y");
    // The second write replaces the value, and the size must still be within the bound.
    EXPECT_EQ(cache::lookup(prefix + "1"), "y");
    EXPECT_LE(cache::CACHE().html.size(), cache::Cache::max_entries);
}

TEST(PostprocessLatex, LeftoverDelimiters) {
    const struct {
        const char* html;
        const char* out;
        // How many render calls are expected. It tells text that was never taken for a formula
        // from a formula that was tried and failed.
        std::size_t renders;
    } cases[] = {
        {"<code>$a$</code> and <pre>\\[b\\]</pre>", "<code>$a$</code> and <pre>\\[b\\]</pre>", 0},
        {"\\$5 and $6", "\\$5 and $6", 0},
        {"price $5 <b>x</b> $6", "price $5 <b>x</b> $6", 0},
        // Org's rule for a single dollar: no blank after the opener, none before
        // the closer, and the closer ends a word.
        {"$5 and $10 today", "$5 and $10 today", 0},
        {"$ x$ and $x $", "$ x$ and $x $", 0},
        {"a $x$y b", "a $x$y b", 0},
        {"$5 or $x$.", "$5 or <img class=\"latex-inline\" width=\"10.500\" height=\"4.250\" "
                       "data-baseline-ratio=\"0.750000000\" src=\"/cache/f1.svg\">.",
         1},
        {"$$x$$", "<p><img class=\"latex-display\" width=\"10.500\" height=\"4.250\" src=\"/cache/f1.svg\"></p>", 1},
        {"\\[x\\]", "<p><img class=\"latex-display\" width=\"10.500\" height=\"4.250\" src=\"/cache/f1.svg\"></p>", 1},
        {"\\[x", "\\[x", 0},
        {"a $$ b", "a $$ b", 0},
        // An unmatched delimiter does not pair with one paragraphs later.
        {"<p>a $$ b</p><h2>x</h2><p>c $$ d</p>", "<p>a $$ b</p><h2>x</h2><p>c $$ d</p>", 0},
        {"<p>\\[ a</p><p>b \\]</p>", "<p>\\[ a</p><p>b \\]</p>", 0},
        {"\\(y\\) end$",
         "<img class=\"latex-inline\" width=\"10.500\" height=\"4.250\" data-baseline-ratio=\"0.750000000\" "
         "src=\"/cache/f1.svg\"> end$",
         1},
        {"$FAIL a&lt;b$", "<i>FAIL a&lt;b</i>", 1},
        // Nothing in a tag's attributes or a link's text opens a formula.
        {"<p>A <a href=\"https://example.org/$$a\">with $$ in it</a> x.</p>",
         "<p>A <a href=\"https://example.org/$$a\">with $$ in it</a> x.</p>", 0},
        {"<a href=\"x\">$a$</a>", "<a href=\"x\">$a$</a>", 0},
        {"<img alt=\"$a$\" src=\"p.png\"> $b$",
         "<img alt=\"$a$\" src=\"p.png\"> <img class=\"latex-inline\" width=\"10.500\" height=\"4.250\" "
         "data-baseline-ratio=\"0.750000000\" src=\"/cache/f1.svg\">",
         1},
    };
    for (const auto& c : cases) {
        // A new renderer for each case restarts the file numbers at f1, and a new colour keeps a
        // formula cached by one case from sparing the next its call.
        CountingRenderer r;
        EXPECT_EQ(preview::postprocess_latex(c.html, {}, r, fresh_color(), 16), c.out) << c.html;
        EXPECT_EQ(r.calls.size(), c.renders) << c.html;
    }
}

TEST(PostprocessLatex, LeftoverTextIsDecodedAndDisplayTrimmed) {
    CountingRenderer r;
    // The text comes from HTML, so entities are turned back into characters before rendering:
    // "&lt;" reaches the renderer as "<". The blanks inside display delimiters are trimmed, and no
    // equation number is given to "$$".
    preview::postprocess_latex("$a&lt;b &amp;&amp; &quot;c&quot;$ \\[ x &gt; 1 \\] $$ y $$", {}, r, fresh_color(), 16);
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].latex, "a<b && \"c\"");
    EXPECT_EQ(r.calls[0].kind, Kind::InlineDollar);
    EXPECT_EQ(r.calls[1].latex, "x > 1");
    EXPECT_TRUE(r.calls[1].display);
    EXPECT_EQ(r.calls[1].kind, Kind::DisplayBracket);
    EXPECT_EQ(r.calls[2].latex, "y");
    EXPECT_EQ(r.calls[2].kind, Kind::DisplayDollar);
    EXPECT_FALSE(r.calls[2].number.has_value());
}

TEST(PostprocessLatex, ImagePathIsEscaped) {
    latex_render::RenderedLatex rendered;
    rendered.path = "/tmp/a\"b<c>.svg";
    // Size and ratio were not set here, so their attributes are left out altogether.
    EXPECT_EQ(preview::latex_inline_img(rendered), "<img class=\"latex-inline\" src=\"/tmp/a&quot;b&lt;c&gt;.svg\">");
}

TEST(LatexToUnicode, Approximations) {
    const struct {
        const char* latex;
        const char* text;
    } cases[] = {
        {"x^2 + y_1", "x² + y₁"},
        {"x^{2n}", "x²ⁿ"},
        {"x^q", "xq"},
        {"\\frac{a}{b}", "a⁄b"},
        {"\\sqrt{x}", "√x"},
        {"\\sqrt", "√"},
        {"\\alpha\\leq\\beta", "α≤β"},
        {"\\mathbf{x}", "\\mathbfx"},
        {"\\text{if} x", "if x"},
        {"\\alpha{}b", "αb"},
        {"  a   b", " a b"},
        {"\\ a\\", "\\ a\\"},
        {"x^{2", "x²"},
    };
    for (const auto& c : cases) EXPECT_EQ(preview::latex_to_unicode(c.latex), c.text) << c.latex;
}

TEST(ExtractTag, FirstTagOnly) {
    const struct {
        const char* latex;
        const char* rest;
        std::optional<std::string> tag;
    } cases[] = {
        {"a \\tag{1} b", "a  b", "1"},
        {"a \\tag*{x y} \\tag{2}", "a  \\tag{2}", "x y"},
        {"no tag", "no tag", std::nullopt},
        {"\\tag{}", "", ""},
    };
    for (const auto& c : cases) {
        auto [rest, tag] = preview::extract_tag(c.latex);
        EXPECT_EQ(rest, c.rest) << c.latex;
        EXPECT_EQ(tag, c.tag) << c.latex;
    }
}

}  // namespace

}  // namespace latex_math_test
