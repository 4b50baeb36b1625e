// The "org" language: captures of the highlight query's patterns over our
// tree, fold ranges, the fallback without registration, and the section-wise
// cache agreeing with a whole parse over random edits, also in a note too large
// for the trees of all its sections to be kept.

#include "org_editor/syntax_provider.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/registry.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/tree_captures.hpp"
#include "org_syntax/parser.hpp"

namespace syntax_provider_test {

namespace {

using org_highlight::OrgSyntaxProvider;
using Folds = std::vector<std::pair<std::size_t, std::size_t>>;

// Writes a line feed as a backslash and an n, so that captures spanning lines compare and print as
// one-line strings.
std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Turns each capture into its name, a space and the bytes it covers, in the order given. The text
// must be the one the captures were made from, as their offsets index it. Offsets are not part of
// the result, so two captures of equal name and wording look the same.
std::vector<std::string> named(const std::string& text, const std::vector<highlighter::NamedCapture>& captures) {
    std::vector<std::string> out;
    for (const auto& c : captures) out.push_back(c.name + " " + escaped(text.substr(c.start, c.end - c.start)));
    return out;
}

// A new provider for each text, so no case can be answered from what an earlier one left in the
// cache.
std::vector<std::string> provider_captures(const std::string& text) {
    OrgSyntaxProvider provider;
    return named(text, provider.captures(platform::Rope(text), 0, text.size()));
}

struct CaptureCase {
    const char* what;
    std::string text;
    std::vector<std::string> captures;
};

// The order of captures is compared as well as their content. The same bytes may be captured more
// than once: the name of a quote block is both a tag and a directive, and a ticked checkbox gives
// "[X]" and the "X" inside it. In the table row "12a" gets no number capture, unlike "1,234.5" and
// "7".
TEST(OrgSyntaxProvider, CapturesEachPatternOnItsBytes) {
    const std::vector<CaptureCase> cases = {
        {"heading with keyword, cookies and tags",
         "* TODO [#A] Go [#B] :a:\n",
         {"keyword *", "title TODO [#A] Go [#B]", "constant TODO", "label [#A]", "label [#B]", "label :", "label a",
          "label :"}},
        {"done keyword", "** DONE Done\n", {"keyword **", "title DONE Done", "string.special DONE"}},
        {"lower-case todo is title text", "* todo lower\n", {"keyword *", "title todo lower"}},
        {"not a priority cookie", "* a [#AB] [#]\n", {"keyword *", "title a [#AB] [#]"}},
        {"planning line",
         "* H\nSCHEDULED: <2024-03-01 Fri>\n",
         {"keyword *", "title H", "comment SCHEDULED: <2024-03-01 Fri>\\n", "number SCHEDULED:",
          "number <2024-03-01 Fri>"}},
        {"property drawer",
         "* H\n:PROPERTIES:\n:ID: 12\n:END:\n",
         {"keyword *", "title H", "comment :PROPERTIES:\\n:ID: 12\\n:END:\\n", "property ID", "string 12"}},
        {"directive", "#+TITLE: Hello\n", {"attribute #+", "attribute TITLE", "attribute :", "string Hello"}},
        {"comment line", "# note\n", {"comment # note\\n"}},
        {"source block",
         "#+begin_src python -n\ncode\n#+end_src\n",
         {"tag begin_src", "string python", "string -n", "text.literal code\\n", "tag end_src"}},
        {"upper-case quote block",
         "#+BEGIN_QUOTE\nq\n#+END_QUOTE\n",
         {"tag BEGIN_QUOTE", "keyword.directive BEGIN_QUOTE", "text.literal q\\n", "tag END_QUOTE"}},
        {"lower-case quote block",
         "#+begin_quote\nq\n#+end_quote\n",
         {"tag begin_quote", "keyword.directive begin_quote", "text.literal q\\n", "tag end_quote"}},
        {"example block is no directive block",
         "#+begin_example\nq\n#+end_example\n",
         {"tag begin_example", "text.literal q\\n", "tag end_example"}},
        {"dynamic block", "#+BEGIN: clocktable :scope file\nx\n#+END:\n", {"tag clocktable"}},
        {"drawer", ":LOGBOOK:\nx\n:END:\n", {"attribute LOGBOOK"}},
        {"list item with checkbox", "- [X] item\n", {"punctuation.list_marker -", "boolean [X]", "boolean X"}},
        {"table cells and a rule row",
         "| 1,234.5 | 12a | 7 |\n|---+---|\n",
         {"number 1,234.5", "number 7", "punctuation.delimiter |---+---|\\n"}},
        {"footnote definition", "[fn:1] note\n", {"label 1"}},
        {"LaTeX environment",
         "\\begin{equation}\nx\n\\end{equation}\n",
         {"string.special \\begin{equation}\\nx\\n\\end{equation}\\n"}},
        {"timestamp in a paragraph", "Meet <2024-03-01 Fri> now\n", {"number <2024-03-01 Fri>"}},
        {"plain text", "Just words.\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(provider_captures(c.text), c.captures) << c.what;
}

// A note's own keywords are highlighted as TODO and DONE are; editing the
// keyword line highlights the headings anew.
TEST(OrgSyntaxProvider, DeclaredTodoKeywordsAndTheirChange) {
    const std::string declared = "#+TODO: NEXT | DROPPED\n* NEXT a\n* DROPPED b\n* TODO c\n";
    OrgSyntaxProvider provider;
    // Keeps just the captures of the two keyword kinds; rfind from position 0 tests for a prefix.
    // It asks the one provider of this test each time, so the second call meets the cache of the
    // first.
    auto of = [&](const std::string& text) {
        std::vector<std::string> out;
        for (const auto& c : named(text, provider.captures(platform::Rope(text), 0, text.size())))
            if (c.rfind("constant", 0) == 0 || c.rfind("string.special", 0) == 0) out.push_back(c);
        return out;
    };
    EXPECT_EQ(of(declared), (std::vector<std::string>{"constant NEXT", "string.special DROPPED"}));
    std::string edited = declared;
    // Swaps four bytes for four in the keyword line alone. The headings keep both their bytes and
    // their offsets, so section results reused merely because the section is unchanged would give
    // the old keywords here.
    edited.replace(edited.find("NEXT |"), 4, "TODO");
    EXPECT_EQ(of(edited), (std::vector<std::string>{"string.special DROPPED", "constant TODO"}));
}

TEST(OrgSyntaxProvider, GivesOnlyCapturesOverlappingTheRange) {
    const std::string text = "* A\n* B :t:\n* C\n";
    OrgSyntaxProvider provider;
    // The heading starts at byte 4, so the range 4 to 7 takes in its star and title. Its tag
    // begins at byte 8 and stays out, as do the headings above and below.
    const std::size_t b = text.find("* B");
    EXPECT_EQ(named(text, provider.captures(platform::Rope(text), b, b + 3)),
              (std::vector<std::string>{"keyword *", "title B"}));
    // An empty range gives nothing, even though byte 5 lies within a heading.
    EXPECT_TRUE(provider.captures(platform::Rope(text), 5, 5).empty());
}

TEST(OrgSyntaxProvider, FoldsSectionsBlocksDrawersAndDynamicBlocks) {
    const std::string text =
        "* A\n"            // 0
        ":PROPERTIES:\n"   // 1
        ":ID: x\n"         // 2
        ":END:\n"          // 3
        "** B\n"           // 4
        "#+begin_src\n"    // 5
        "x\n"              // 6
        "#+end_src\n"      // 7
        ":LOGBOOK:\n"      // 8
        "y\n"              // 9
        ":END:\n"          // 10
        "#+BEGIN: dyn\n"   // 11
        "z\n"              // 12
        "#+END:\n"         // 13
        "* C\n"            // 14
        "one\n";           // 15
    const Folds expected = {{0, 14}, {1, 4}, {4, 14}, {5, 8}, {8, 11}, {11, 14}, {14, 16}};
    OrgSyntaxProvider provider;
    EXPECT_EQ(provider.fold_ranges(platform::Rope(text)), expected);
    // Without the final line feed the last line still belongs to the section.
    EXPECT_EQ(provider.fold_ranges(platform::Rope(text.substr(0, text.size() - 1))), expected);
    // A section of one line folds nothing.
    EXPECT_TRUE(provider.fold_ranges(platform::Rope(std::string("* A\n* B\n"))).empty());
}

TEST(OrgLanguage, RegisteredOrgIsServedByTheProvider) {
    // The registry is one for the whole process, so this registration outlasts the test.
    org_highlight::register_language();
    auto config = component::LanguageRegistry::singleton().language("org");
    ASSERT_TRUE(config.has_value());
    // No grammar stands behind the language: the pointer stays null and the provider checked below
    // does the parsing.
    EXPECT_EQ(config->language, nullptr);
    EXPECT_EQ(config->injection_languages, std::vector<std::string>{"org"});
    EXPECT_EQ(config->highlights_text(), org_highlight::highlights_query());
    EXPECT_NE(config->provider, nullptr);
    // Looked up by name alone, the highlighter must pick up the provider from the registry.
    auto highlighter = highlighter::SyntaxHighlighter::make("org");
    EXPECT_EQ(highlighter.language(), "org");
    EXPECT_NE(highlighter.provider(), nullptr);
}

TEST(OrgLanguage, WithoutRegistrationOrgIsPlainText) {
    // A fresh process: other tests of this program register "org".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code, so both checks are folded into one flag:
    // the name is not registered, and a highlighter asked for it falls back to "text".
    EXPECT_EXIT(
        {
            bool plain = !component::LanguageRegistry::singleton().contains("org") &&
                         highlighter::SyntaxHighlighter::make("org").language() == "text";
            std::exit(plain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- the section cache against whole parses

std::string random_note(std::mt19937& rng, std::size_t size) {
    // Each piece is complete and ends in a line feed, so a new note is well formed and it takes
    // the edits to break it. The last piece holds characters of two and three bytes, which is why
    // offsets below go through char_boundary.
    static const char* const pieces[] = {
        "* TODO [#A] Heading [#C] :tag:\n", "** Sub heading\n", "*** DONE Deep\n", "SCHEDULED: <2024-03-01 Fri>\n",
        ":PROPERTIES:\n:ID: 1\n:END:\n", "Some *bold* and /italic/ text.\n", "\n", "- [ ] item\n  - nested\n",
        "| 1 | 2,5 | x |\n|---+---|\n", "#+begin_src c\nint x;\n#+end_src\n", "#+BEGIN_QUOTE\nq\n#+END_QUOTE\n",
        ":LOGBOOK:\nCLOCK: x\n:END:\n", "#+BEGIN: clocktable\n#+END:\n", "[fn:1] A note.\n", "# comment\n",
        "#+TITLE: T\n", "\\begin{equation}\nx\n\\end{equation}\n", "*not a heading\n", "Caf\xc3\xa9 \xe2\x82\xac\n",
    };
    std::string out;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    while (out.size() < size) out += pieces[pick(rng)];
    return out;
}

// Edits that make and break headings, blocks and drawers.
std::string random_insert(std::mt19937& rng) {
    // Openers and closers come singly here, so one insertion can turn the lines after it into a
    // block or end one early. A lone star or space can make or unmake a heading.
    static const char* const inserts[] = {"*",  " ",  "\n", "* ",         "** x\n", "#+begin_src\n", "#+end_src\n",
                                          ":",  "x",  "\n\n", ":END:\n",   "#+END:\n", "| 3 |\n", "TODO ",
                                          "\xc3\xa9", "- ", "[#B] ", "#+BEGIN: d\n"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(inserts) - 1);
    return inserts[pick(rng)];
}

// Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx, to the first byte of the
// character. For the euro sign, E2 82 AC, offset 2 goes to 1 and then to 0. Offset 0 and the end
// of the text are returned as they are.
std::size_t char_boundary(const std::string& text, std::size_t offset) {
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
}

TEST(OrgSyntaxProvider, SectionWiseParsesAgreeWithWholeParsesOverRandomEdits) {
    std::mt19937 rng(20240301);
    // One provider serves all the steps, so each answer rests on a cache that has been through
    // every edit before it. The reference is a whole parse made anew at each step.
    OrgSyntaxProvider provider;
    std::string text = random_note(rng, 6000);
    platform::Rope rope(text);
    const std::string other = "* Other text\n#+begin_src\nx\n#+end_src\n";
    for (int step = 0; step < 400; ++step) {
        std::uniform_int_distribution<std::size_t> at(0, text.size());
        const std::size_t a = char_boundary(text, at(rng));
        // Rounding back cannot pass a, which is itself a boundary, so the length end - a below
        // never wraps.
        const std::size_t b = char_boundary(text, std::min(text.size(), a + std::uniform_int_distribution<std::size_t>(0, 40)(rng)));
        // Kind 0 inserts at a, kind 1 deletes up to 40 bytes, and kind 2 replaces them.
        const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
        const std::string inserted = kind == 1 ? std::string() : random_insert(rng);
        const std::size_t end = kind == 0 ? a : b;
        text.replace(a, end - a, inserted);
        // Mostly edited in place, sharing the rope's untouched chunks; sometimes a fresh rope.
        if (step % 7 == 0) rope = platform::Rope(text);
        else rope.replace(a, end, inserted);
        // String and rope must stay equal, since the offsets and the whole parse come from the
        // string and the provider reads the rope.
        ASSERT_EQ(rope.to_string(), text);

        const org_syntax::Tree whole = org_syntax::parse(text);
        const auto whole_folds = org_highlight::tree_fold_ranges(whole);
        // The folds an edit asks for, of the lines it touched and of others,
        // asked before the whole list is built: those of the whole list.
        const std::size_t edit_line = rope.offset_to_line(a);
        const std::size_t line_count = rope.line_count();
        // The ranges are the edited line, that line with three more, the first line, the last line
        // with an end beyond the text, and 41 lines beginning halfway to the edit.
        for (auto [first, last] : {std::pair{edit_line, edit_line}, std::pair{edit_line, edit_line + 3},
                                   std::pair{std::size_t{0}, std::size_t{0}}, std::pair{line_count - 1, line_count + 2},
                                   std::pair{edit_line / 2, edit_line / 2 + 40}}) {
            std::vector<std::pair<std::size_t, std::size_t>> expected;
            for (const auto& f : whole_folds)
                if (f.second >= first && f.first <= last) expected.push_back(f);
            ASSERT_EQ(provider.fold_ranges_meeting(rope, first, last), expected)
                << "step " << step << " lines " << first << ".." << last;
        }
        // Asked after the partial queries, this shows that answering them first has not spoilt the
        // full list.
        ASSERT_EQ(provider.fold_ranges(rope), whole_folds) << "step " << step;
        // Both sides get the same window of at most 800 bytes at a random place, often away from
        // the edit.
        const std::size_t from = char_boundary(text, std::uniform_int_distribution<std::size_t>(0, text.size())(rng));
        const std::size_t to = std::min(text.size(), from + 800);
        ASSERT_EQ(named(text, provider.captures(rope, from, to)), named(text, org_highlight::tree_captures(whole, from, to)))
            << "step " << step << " range " << from << ".." << to;
        // Another text asked in between keeps its own cache.
        if (step % 11 == 0) {
            // The next step returns to the edited note with the same provider, so this detour must
            // not disturb what is kept for it.
            ASSERT_EQ(provider.fold_ranges(platform::Rope(other)),
                      org_highlight::tree_fold_ranges(org_syntax::parse(other)));
        }
    }
    // The windows above show only parts of the note; this compares the captures of all of it once
    // the edits are done.
    ASSERT_EQ(named(text, provider.captures(rope, 0, text.size())),
              named(text, org_highlight::tree_captures(org_syntax::parse(text), 0, text.size())));
}

// Typing runs: several edits in a row at one place, then a jump to a place
// before or after it, as a person types; what follows each run moves by the
// run's length, and every answer must be a whole parse's.
TEST(OrgSyntaxProvider, TypingRunsAtPlacesBeforeAndAfterEachOtherAgreeWithWholeParses) {
    std::mt19937 rng(20261218);
    OrgSyntaxProvider provider;
    std::string text = random_note(rng, 8000);
    platform::Rope rope(text);
    (void)provider.fold_ranges(rope);  // parsed whole, as opening a note does
    // Where each run starts (a share of the text) and what it types, one edit per element.
    const std::vector<std::pair<double, std::vector<std::string>>> runs = {
        {0.50, {"a", "b", "c", "\n", "d"}},
        {0.20, {"x", "y", "* ", "Heading", "\n"}},
        {0.80, {"\n", "#+begin_src\n", "code", "\n", "#+end_src\n"}},
        {0.10, {"", "", ""}},  // deleting backwards
        {0.90, {"** Sub\n", "text\n"}},
        {0.30, {":LOGBOOK:\n", "x\n", ":END:\n"}},
        {0.00, {"* First\n"}},
        {1.00, {"\n* Last\n", "tail"}},
    };
    for (const auto& [share, edits] : runs) {
        // The share is taken of the text as the earlier runs left it. A share of 1.00 gives the
        // size itself, so that run is appended.
        std::size_t at = char_boundary(text, static_cast<std::size_t>(share * static_cast<double>(text.size())));
        for (const std::string& inserted : edits) {
            // An empty insertion deletes the character before the place.
            std::size_t from = at;
            // Going back one byte and then to a boundary removes a whole character, both bytes of
            // an accented letter for instance. At the start of the text nothing is deleted.
            if (inserted.empty() && at > 0) from = char_boundary(text, at - 1);
            text.replace(from, at - from, inserted);
            rope.replace(from, at, inserted);
            // The place moves behind what was typed, so the next element continues there. After a
            // deletion it is where the character began, so three empty elements delete three
            // characters in a row.
            at = from + inserted.size();

            const org_syntax::Tree whole = org_syntax::parse(text);
            const auto whole_folds = org_highlight::tree_fold_ranges(whole);
            const std::size_t line = rope.offset_to_line(at);
            // The typed line alone, all lines up to it, and all lines from it on. The last range
            // ends at the line count, one past the last line's number.
            for (auto [first, last] : {std::pair{line, line}, std::pair{std::size_t{0}, line},
                                       std::pair{line, rope.line_count()}}) {
                std::vector<std::pair<std::size_t, std::size_t>> expected;
                for (const auto& f : whole_folds)
                    if (f.second >= first && f.first <= last) expected.push_back(f);
                ASSERT_EQ(provider.fold_ranges_meeting(rope, first, last), expected)
                    << "run at " << share << " lines " << first << ".." << last;
            }
            // The window reaches from 1500 bytes before the place to as many after it. The
            // comparison guards the unsigned subtraction, which would wrap near the start of the
            // text.
            const std::size_t shown = char_boundary(text, at > 1500 ? at - 1500 : 0);
            ASSERT_EQ(named(text, provider.captures(rope, shown, std::min(text.size(), shown + 3000))),
                      named(text, org_highlight::tree_captures(whole, shown, std::min(text.size(), shown + 3000))))
                << "run at " << share;
        }
        // The whole list is asked for only once a run is over. Within a run the provider gets
        // partial queries alone, so the shifts of several edits add up before this.
        ASSERT_EQ(provider.fold_ranges(rope), org_highlight::tree_fold_ranges(org_syntax::parse(text)))
            << "after the run at " << share;
    }
}

// Only the trees of the sections parsed last are kept: captures of the rest
// parse their sections again, and must be those of the whole text.
TEST(OrgSyntaxProvider, CapturesOfANoteLargerThanTheKeptTreesAgreeWithAWholeParse) {
    std::mt19937 rng(20261217);
    // Three times the limit, so the trees of all sections cannot be held together whatever the
    // random pieces are.
    std::string text = random_note(rng, 3 * OrgSyntaxProvider::kept_tree_bytes);
    platform::Rope rope(text);
    OrgSyntaxProvider provider;
    // Compares folds first and then captures with a parse of the text as it is at the call; text
    // and rope are captured by reference, so later edits are seen. A failed ASSERT ends this one
    // call and the remaining checks still run.
    auto check = [&](std::size_t from, std::size_t length, const char* what) {
        from = char_boundary(text, from);
        const std::size_t to = std::min(text.size(), from + length);
        const org_syntax::Tree whole = org_syntax::parse(text);
        ASSERT_EQ(provider.fold_ranges(rope), org_highlight::tree_fold_ranges(whole)) << what;
        ASSERT_EQ(named(text, provider.captures(rope, from, to)), named(text, org_highlight::tree_captures(whole, from, to)))
            << what << " " << from << ".." << to;
    };
    // The first look parses the whole note for its folds, as opening it does (on several threads, for its size).
    check(0, 2000, "start, parsed for the folds only");
    check(0, text.size(), "the whole text, more than is kept");
    // The range just asked for went through every section to the end, so those in the middle are
    // not among the last parsed.
    check(text.size() / 2, 3000, "middle, evicted by the whole");
    check(0, 2000, "start again");
    // An edit far from where the captures are asked, then one inside the shown range.
    const std::size_t far = char_boundary(text, text.size() - 100);
    text.insert(far, "* New heading\n");
    // The rope is changed in place, never rebuilt, so the provider meets the same note with an
    // edit and not a new text.
    rope.insert(far, "* New heading\n");
    check(text.size() / 3, 4000, "after an edit near the end");
    // The next check starts at a third of the grown text. The 15 bytes inserted move that start by
    // 5, so the edit still lies about 95 bytes inside the range. The block opener comes without a
    // closing line of its own, so the lines after it may read differently.
    const std::size_t near = char_boundary(text, text.size() / 3 + 100);
    text.insert(near, "\n#+begin_src\nx\n");
    rope.insert(near, "\n#+begin_src\nx\n");
    check(text.size() / 3, 4000, "after an edit inside the range");
}

}  // namespace

}  // namespace syntax_provider_test
