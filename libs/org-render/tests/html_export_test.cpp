// The HTML export's page body: links that work inside the page, headings and
// targets they reach, the cache's pictures inside the page.
#include "org_render/html_export.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs.hpp"

namespace html_export_test {

namespace {

// Checks the passes that make an exported page stand on its own, first singly and then through
// html_export_body. anchor_targets works on the org text before conversion, while link_within_page
// and embed_cached_pictures rewrite finished HTML. Most tests are tables of input and expected
// output, with the input or case name printed on failure. The picture tests write their own files
// into a temporary folder and pass it as the cache folder, because only pictures below a given
// folder are embedded.
struct Case {
    const char* name;
    std::string html;
    // The org source whose headings give the anchors their names; empty where the case has no
    // headings to match.
    std::string text;
    // The whole expected result, so a change outside the links fails too.
    std::string page;
};

TEST(HtmlExport, LinksWithinThePage) {
    // A heading's anchor is "sec-" plus its title in lower case with hyphens for blanks, after
    // keyword, cookie, tags and markup are dropped: "** Fix *now*" gives "sec-fix-now". A custom
    // id is used as it stands, and a repeated title gets "-2". A named footnote takes its number
    // from the ids in the HTML, and its back link leads to the first reference. In the last case
    // the HTML has two headings and the text one, so no heading gets an id and the link loses its
    // href.
    const Case cases[] = {
        {"footnote reference and back", "<a href=\"org-fnote://def/1\" id=\"fnref-1\">[1]</a><a href=\"org-fnote://ref/1\">",
         "", "<a href=\"#fn-1\" id=\"fnref-1\">[1]</a><a href=\"#fnref-1\">"},
        {"a named footnote by its number",
         "<a href=\"org-fnote://def/two\" id=\"fnref-2\">[2]</a><a href=\"org-fnote://def/two\" id=\"fnref-2-2\">[2]</a>"
         "<p id=\"fn-2\"><a href=\"org-fnote://ref/two\">",
         "", "<a href=\"#fn-2\" id=\"fnref-2\">[2]</a><a href=\"#fn-2\" id=\"fnref-2-2\">[2]</a><p id=\"fn-2\"><a href=\"#fnref-2\">"},
        {"a heading by its title, cookies and keyword aside",
         "<h1>Plan [1/2]</h1><h2>Fix now</h2><a href=\"org-internal://*Plan\">p</a> <a href=\"org-internal://*Fix%20*now*\">f</a>",
         "* TODO Plan [1/2] :work:\n** Fix *now*\n",
         "<h1 id=\"sec-plan\">Plan [1/2]</h1><h2 id=\"sec-fix-now\">Fix now</h2><a href=\"#sec-plan\">p</a> <a href=\"#sec-fix-now\">f</a>"},
        {"a custom id", "<h1>A</h1><a href=\"org-internal://#intro\">i</a>",
         "* A\n:PROPERTIES:\n:CUSTOM_ID: intro\n:END:\n", "<h1 id=\"intro\">A</h1><a href=\"#intro\">i</a>"},
        {"two headings of one title", "<h1>A</h1><h1>A</h1>", "* A\n* A\n", "<h1 id=\"sec-a\">A</h1><h1 id=\"sec-a-2\">A</h1>"},
        {"a target, else a heading of that name",
         "<p><a id=\"target-here\"></a>x <a href=\"org-internal://here\">h</a> <a href=\"org-internal://B\">b</a></p><h1>B</h1>",
         "x\n* B\n", "<p><a id=\"target-here\"></a>x <a href=\"#target-here\">h</a> <a href=\"#sec-b\">b</a></p><h1 id=\"sec-b\">B</h1>"},
        {"a link to nothing keeps its text", "<a href=\"org-internal://*Gone\">g</a>", "", "<a>g</a>"},
        {"a heading search to nothing shows the name", "<a href=\"org-internal://*Gone\">*Gone</a>", "", "<a>Gone</a>"},
        // Raw HTML of the note's own opens a heading: the order no longer tells which is which.
        {"headings of the note's own HTML", "<h2>raw</h2><h1>A</h1><a href=\"org-internal://*A\">a</a>", "* A\n",
         "<h2>raw</h2><h1>A</h1><a>a</a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::link_within_page(c.html, c.text), c.page) << c.name;
}

// What a reader of the page meets: manual links keep their target, addresses
// in preformatted text stay text, and the note's raw HTML lines are there.
TEST(HtmlExport, LinksAndRawLinesOfTheNote) {
    const struct {
        const char* org;
        const char* present;
        // Must occur nowhere in the page, so it names just the unwanted form. For the manual links
        // that is a bare "<a>", which is what a link without a target turns into.
        const char* absent;
    } cases[] = {
        {"See [[info:emacs#Top]] and [[info:org][the manual]].\n", "<a href=\"info:emacs#Top\">info:emacs#Top</a>", "<a>"},
        {"#+begin_example\nhttps://example.org/x\n#+end_example\n", "https://example.org/x\n</pre>", "href"},
        {"#+begin_src sh\ncurl https://example.org/y\n#+end_src\n", "https://example.org/y", "href=\"https://example.org/y"},
        {"Text ~https://example.org/z~ and https://example.org/w.\n", "<a href=\"https://example.org/w\">", "href=\"https://example.org/z"},
        {"#+HTML: <div class=\"mine\">raw</div>\n", "<div class=\"mine\">raw</div>", "#+HTML"},
        {"A link to [[*Gone]].\n", "<a>Gone</a>", "*Gone"},
        // A link filled over two lines is a link, to the heading of both lines' words.
        {"See [[*Head\n  one][it]].\n* Head one\n", "<a href=\"#sec-head-one\">it</a>", "[["},
    };
    for (const auto& c : cases) {
        // No base folder and no picture folders are given, so these cases depend on the note's
        // text alone. In the last one the line break and indent inside the link count as one
        // blank, which leads to "sec-head-one".
        const std::string page = preview::html_export_body(c.org, std::nullopt, "000000", 16, {});
        EXPECT_NE(page.find(c.present), std::string::npos) << c.org << page;
        EXPECT_EQ(page.find(c.absent), std::string::npos) << c.org << page;
    }
}

// A link to a heading of another note: its page's anchor when that note was
// exported beside it, else the note (no browser opens a "::" search).
TEST(HtmlExport, LinksToOtherNotes) {
    auto folder = platform::fs::TempDir::create("quorvel-html-links");
    ASSERT_TRUE(folder.ok());
    const std::string base = folder->path().string();
    ASSERT_TRUE(platform::fs::write_atomic(folder->path() / "done.html", "<html></html>").ok());
    // The two blanks in "Getting  Started" become a single hyphen. The link to log.txt is no link
    // to a note and keeps its "::42".
    const std::string org = "[[file:done.org::*Getting  Started][a]] [[file:done.org::#setup][b]] [[file:done.org][c]] "
                            "[[file:todo.org::*Plan][d]] [[file:log.txt::42][e]]\n";
    const std::string page = preview::html_export_body(org, base, "000000", 16, {});
    // Each piece runs from the href to the first letter of the label, which ties the address to
    // the right link.
    for (const std::string& href : {"file://" + base + "/done.html#sec-getting-started\">a",
                                    "file://" + base + "/done.html#setup\">b", "file://" + base + "/done.html\">c",
                                    "file://" + base + "/todo.org\">d", "file://" + base + "/log.txt::42\">e"})
        EXPECT_NE(page.find("href=\"" + href), std::string::npos) << href << "\n" << page;
}

TEST(HtmlExport, TargetsBecomeAnchors) {
    // The anchor is wrapped in an inline HTML export snippet so that the conversion passes it
    // through as markup. Its name is "target-" plus the text in lower case with hyphens, the same
    // form that link_within_page points to. Source blocks and verbatim text must come back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"Go <<here>> now.\n", "Go @@html:<a id=\"target-here\"></a>@@ now.\n"},
        {"<<A b>>\n", "@@html:<a id=\"target-a-b\"></a>@@\n"},
        {"#+begin_src org\n<<code>>\n#+end_src\n", "#+begin_src org\n<<code>>\n#+end_src\n"},
        {"=<<verbatim>>=\n", "=<<verbatim>>=\n"},
    };
    for (const auto& [text, anchored] : cases) EXPECT_EQ(preview::anchor_targets(text), anchored) << text;
}

TEST(HtmlExport, CachedPicturesGoIntoThePage) {
    auto cache = platform::fs::TempDir::create("quorvel-html-export");
    ASSERT_TRUE(cache.ok());
    const std::string folder = cache->path().string();
    // The "#" and "%" are there because both have a meaning in a URL: one would start a fragment
    // and the other an escape.
    ASSERT_TRUE(platform::fs::write_atomic(cache->path() / "f.svg", "<svg a=\"1\">#%</svg>").ok());
    const std::vector<std::string> folders{folder};
    // Angle brackets, quotes, "#" and "%" are escaped, while the blank, "=" and "/" stay as they
    // are.
    const std::string url = "data:image/svg+xml,%3Csvg a=%221%22%3E%23%25%3C/svg%3E";
    // A plain path and a file URL are both recognised, and the other attributes of the tag
    // survive. A path that climbs out of the folder with ".." is left alone though it begins with
    // the folder's name, and a missing file leaves its tag untouched.
    const std::pair<std::string, std::string> cases[] = {
        {"<img class=\"x\" src=\"" + folder + "/f.svg\" width=\"3\">", "<img class=\"x\" src=\"" + url + "\" width=\"3\">"},
        {"<img src=\"file://" + folder + "/f.svg\">", "<img src=\"" + url + "\">"},
        // The note's own pictures stay where they are, and nothing leaves the folder.
        {"<img src=\"file:///home/pic.png\">", "<img src=\"file:///home/pic.png\">"},
        {"<img src=\"" + folder + "/../f.svg\">", "<img src=\"" + folder + "/../f.svg\">"},
        {"<img src=\"" + folder + "/missing.svg\">", "<img src=\"" + folder + "/missing.svg\">"},
    };
    for (const auto& [html, page] : cases) EXPECT_EQ(preview::embed_cached_pictures(html, folders), page) << html;
}

// A picture shown twice is in the page once; one that holds more than plain
// drawing stays in each of its <img>s, where nothing in it runs.
TEST(HtmlExport, APictureShownOftenIsInThePageOnce) {
    auto cache = platform::fs::TempDir::create("quorvel-html-export");
    ASSERT_TRUE(cache.ok());
    const std::string folder = cache->path().string();
    // Has ids that are referred to in two ways, by "url(#c)" and by "#g1", so the renaming must
    // reach both the definitions and their uses.
    const std::string formula =
        "<svg class=\"typst-doc\" viewBox=\"0 0 8 4\" width=\"8\" height=\"4\" fill=\"red\" "
        "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
        "  <g clip-path=\"url(#c)\"><use xlink:href=\"#g1\" x=\"0\"/></g>\n"
        "  <defs id=\"glyph\"><clipPath id=\"c\"><rect width=\"8\" height=\"4\"/></clipPath>"
        "<symbol id=\"g1\" overflow=\"visible\"><path d=\"M 0 0 L 1 1 Z\"/></symbol></defs>\n</svg>\n";
    // The ids get the prefix "qv-picture-1-", which keeps equal ids of two pictures on one page
    // apart. The viewBox moves to the symbol and the root's fill to a group inside it. The root's
    // class and size are dropped, as is the white space between elements.
    const std::string symbol =
        "<symbol id=\"qv-picture-1\" viewBox=\"0 0 8 4\"><g color=\"black\" fill=\"red\">"
        "<g clip-path=\"url(#qv-picture-1-c)\"><use xlink:href=\"#qv-picture-1-g1\" x=\"0\"/></g>"
        "<defs id=\"qv-picture-1-glyph\"><clipPath id=\"qv-picture-1-c\"><rect width=\"8\" height=\"4\"/></clipPath>"
        "<symbol id=\"qv-picture-1-g1\" overflow=\"visible\"><path d=\"M 0 0 L 1 1 Z\"/></symbol></defs></g></symbol>";
    // The holder comes before the rest of the page and has no size, so it defines the shared
    // symbol without taking up room.
    const std::string holder = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" "
                               "style=\"position:absolute\" aria-hidden=\"true\">" + symbol + "</svg>";
    // Class, size and baseline ratio come from the <img>, and the viewBox from the picture file.
    const std::string use = "<svg class=\"latex-inline\" width=\"8\" height=\"4\" data-baseline-ratio=\"0.5\" "
                            "viewBox=\"0 0 8 4\"><use href=\"#qv-picture-1\"/></svg>";
    const std::string img = "<img class=\"latex-inline\" width=\"8\" height=\"4\" data-baseline-ratio=\"0.5\" src=\"" +
                            folder + "/f.svg\">";
    ASSERT_TRUE(platform::fs::write_atomic(cache->path() / "f.svg", formula).ok());
    EXPECT_EQ(preview::embed_cached_pictures("<p>" + img + " and " + img + "</p>", {folder}),
              holder + "<p>" + use + " and " + use + "</p>");
    // An <img> without its sizes, or with an event attribute, keeps the data
    // URL (as a picture shown once does); the others still share.
    for (const std::string attributes : {" alt=\"f\"/", " width=\"8\" height=\"4\" onload=\"x()\""}) {
        const std::string odd = "<img src=\"" + folder + "/f.svg\"" + attributes + ">";
        const std::string alone = preview::embed_cached_pictures(odd, {folder});
        EXPECT_TRUE(alone.starts_with("<img src=\"data:image/svg+xml,%3Csvg")) << alone;
        // Between two shareable copies the odd one keeps the exact form it has alone, and the
        // other two still go through one symbol.
        EXPECT_EQ(preview::embed_cached_pictures(img + odd + img, {folder}), holder + use + alone + use);
    }

    // Each picture departs from plain drawing in one way: a script, an event attribute, a
    // reference to another file, or an outside address in a style or fill, also in capitals or
    // with a CSS escape inside the word "url". The rest have text, a style sheet, no viewBox, or
    // markup that is never closed.
    const std::string refused[] = {
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><script>alert(1)</script></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><path d=\"M0 0\" onclick=\"alert(1)\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><use href=\"other.svg#a\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><g style=\"fill:url(http://x/y)\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><g fill=\"URL(http://x/y)\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><g style=\"fill:u\\72 l(http://x/y)\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><text>x</text></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><style>p{}</style></svg>",
        "<svg width=\"1\" height=\"1\"><path d=\"M0 0\"/></svg>",
        "<svg viewBox=\"0 0 1 1\" width=\"1\" height=\"1\"><path d=\"M0 0\">",
    };
    for (const std::string& svg : refused) {
        // The same file name is written anew for each case, so the pass has to read the file at
        // each call and not remember it by path.
        ASSERT_TRUE(platform::fs::write_atomic(cache->path() / "r.svg", svg).ok());
        const std::string shown = "<img width=\"1\" height=\"1\" src=\"" + folder + "/r.svg\">";
        const std::string once = preview::embed_cached_pictures(shown, {folder});
        EXPECT_TRUE(once.starts_with("<img width=\"1\" height=\"1\" src=\"data:image/svg+xml,")) << once;
        // Twice the single result means no holder and no symbol were made, and both tags carry the
        // full data URL.
        EXPECT_EQ(preview::embed_cached_pictures(shown + shown, {folder}), once + once) << svg;
    }
}

TEST(HtmlExport, ThePageNamesNoCachePath) {
    // The note has no formula and no image link, so the picture looked for below has to come from
    // the planning line.
    const std::string text =
        "* TODO Plan\nSCHEDULED: <2024-03-04 Mon>\nSee [[*Plan][the plan]] and a note[fn:1].\n"
        "* COMMENT Draft\nsecret\n\n[fn:1] The note.\n";
    // These are the folders the renderer itself uses, not a temporary one, so the check covers the
    // real cache paths.
    const std::vector<std::string> folders = preview::picture_cache_folders();
    const std::string body = preview::html_export_body(text, std::nullopt, "1a1a1a", 16, folders);
    for (const std::string& folder : folders) EXPECT_EQ(body.find(folder), std::string::npos) << folder << " in " << body;
    EXPECT_EQ(body.find("org-internal:"), std::string::npos) << body;
    EXPECT_EQ(body.find("org-fnote:"), std::string::npos) << body;
    EXPECT_NE(body.find("href=\"#sec-plan\""), std::string::npos) << body;
    // The folder check above would also pass on a page without pictures; this shows that one was
    // embedded.
    EXPECT_NE(body.find("data:image/svg+xml,"), std::string::npos) << body;
    // The word stands under a COMMENT heading, whose section is left out of the export.
    EXPECT_EQ(body.find("secret"), std::string::npos) << body;
}

}  // namespace

}  // namespace html_export_test
