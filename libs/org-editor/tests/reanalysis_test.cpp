// The scan after a pause, made from the last one: random edits to a note full
// of the constructs whose meaning reaches across lines, each pause's spliced
// scan (and the lists built from it) checked against a fresh scan of the text.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "org_editor/decorations.hpp"
#include "org_editor/reanalysis.hpp"

namespace reanalysis_test {

namespace {

using namespace org_editor;
using org_ops::SubSuperMode;

// Openers and closers of blocks, drawers, math and environments are separate entries, so a random
// insertion can unbalance a construct and change how the lines below it read, or close one again.
// Both the generated note and the random edits draw from this list.
const std::vector<std::string>& snippets() {
    static const std::vector<std::string> s{
        "x", "word ", " ", "\n", "\n\n", "*", "/", "=", "~", "+", "_", "^", "{", "}", "*bold*", "/it/ ", "=code=",
        "~verb~", "* Heading\n", "** Sub section :tag:work:\n", "*** TODO Task\n", "#+begin_src c\n", "#+end_src\n",
        "#+begin_quote\n", "#+end_quote\n", "#+begin_center\n", "#+end_center\n", "#+begin_example\n",
        "#+end_example\n", ":PROPERTIES:\n", ":ID: abc-1\n", ":END:\n", ":LOGBOOK:\n", "[[https://e.org][link]]",
        "[[id:abc-1]]", "[[file:other.org][o]]", "<<<radio>>>", "radio ", "<<target>>", "[fn:1]", "[fn:1] Text\n",
        "[fn::inline]", "$x$", "$", "$$", "\\(", "\\)", "\\[", "\\]", "\\alpha", "\\alpha{}", "a_{b", "a^2", "H_2O",
        "-----\n", "#+CAPTION: cap\n", "#+caption: [short] long\n", "| a | b |\n", "|---+---|\n",
        "#+TBLFM: $2=$1\n", "(ref:x)", "\\begin{equation}\n", "\\end{equation}\n", "#+TITLE: t\n",
        "#+LINK: e https://e.org/\n", "#+TODO: TODO | DONE\n", "- item\n", "  - [X] done\n", "1. one\n",
        "text with *bold\nacross* lines ", "a \\(b\nc\\) d", "#+BEGIN: dyn\n", "#+END:\n"};
    return s;
}

// A note of sections holding the constructs above, about `size` bytes.
std::string generated_note(std::mt19937& rng, std::size_t size) {
    // The loop below tests the size only before each section, so the result is never shorter than
    // asked and runs over by up to one section.
    const auto& s = snippets();
    std::string out = "#+title: Note\n#+startup: showall\n\n";
    std::uniform_int_distribution<std::size_t> pick(0, s.size() - 1);
    for (int k = 0; out.size() < size; ++k) {
        out += "* Heading " + std::to_string(k) + " :tag:\n:PROPERTIES:\n:ID: id-" + std::to_string(k) + "\n:END:\n";
        out += "Some *bold* and /italic/ text with a [[https://e.org][link]] and $x^2$ and \\(\\alpha_1\\).\n";
        out += "A second line, H_2O and a_{i} and \\alpha{} and =code= here.\n\n";
        // Two snippets in three are followed by a space rather than a line feed, so one that needs
        // the start of a line, such as a heading, often lands in the middle of one.
        for (int i = 0; i < 6; ++i) out += s[pick(rng)] + (rng() % 3 == 0 ? "\n" : " ");
        out += "\n** Sub " + std::to_string(k) + "\n| a | b |\n|---+---|\n| 1 | 2 |\n#+TBLFM: $2=$1\n\n";
        // Section 0 gets all three extras. After that the periods 3, 4 and 5 mix them differently:
        // section 12 has the source block and the caption but no quote.
        if (k % 3 == 0) out += "#+begin_src python\ndef f(x):\n    return x  (ref:ret)\n#+end_src\n\n";
        if (k % 4 == 0) out += "#+CAPTION: A caption\n[[./image.png]]\n\n-----\n";
        if (k % 5 == 0) out += "#+begin_quote\nQuoted *text*\n#+end_quote\n";
    }
    return out;
}

// Replaces the bytes from start up to, but not including, end; equal offsets make a pure
// insertion.
struct Edit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string inserted;
};

// Typing a snippet, deleting a few bytes, a whole line or a run of lines.
Edit random_edit(std::mt19937& rng, const std::string& text) {
    const auto& s = snippets();
    // The modulus is one more than the size, so an edit can also fall at the very end of the text.
    const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    Edit e{at, at, {}};
    // Half of the draws insert, one in six deletes up to 11 bytes, one in six deletes a line, and
    // the rest replace up to 3 bytes by a snippet.
    switch (rng() % 6) {
        case 0:
        case 1:
        case 2: e.inserted = s[rng() % s.size()]; break;
        case 3: e.end = std::min(text.size(), at + rng() % 12); break;
        case 4: {
            // The search starts one byte before the place, so a line feed at the place itself
            // counts as the end of its line. In "ab\ncd\n" with at = 2 the start becomes 0 and the
            // end 3, which deletes "ab\n".
            e.start = text.rfind('\n', at == 0 ? 0 : at - 1);
            // Place 0 needs its own case: in a text that begins with a line feed the search would
            // find that one and put the start behind it.
            e.start = e.start == std::string::npos || at == 0 ? 0 : e.start + 1;
            const std::size_t nl = text.find('\n', at);
            e.end = nl == std::string::npos ? text.size() : nl + 1;
            break;
        }
        default:
            e.end = std::min(text.size(), at + rng() % 4);
            e.inserted = s[rng() % s.size()];
            break;
    }
    return e;
}

// The spliced scan is handed back through the last parameter because the caller builds its next
// pause on it. A failed ASSERT leaves only this function, so the caller has to test for it.
void check_pause(const ScannedText& before, const EditedSpan& edited, const std::string& text, SubSuperMode mode,
                 org_ops::OrgDecorations& spliced) {
    spliced = rescan_after_edits(before, edited, text, mode);
    const org_ops::OrgDecorations fresh = org_ops::compute_org_decorations(text, mode);
    ASSERT_EQ(spliced, fresh);
    const DecorationOptions options{};
    ASSERT_EQ(build_decoration_lists(analyse_org_text(text, spliced), options),
              build_decoration_lists(analyse_org_text(text, mode), options));
}

// Each pause splices into the previous spliced scan, never into a fresh one, so 25 splices build
// on each other for every seed.
TEST(Reanalysis, SplicedScanAfterRandomEditsEqualsAFreshOne) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const SubSuperMode mode = seed % 7 == 0 ? SubSuperMode::Off : SubSuperMode::All;
        std::string text = generated_note(rng, 6000 + rng() % 6000);
        // The scan is kept with its own copy of the text, since the string itself is edited in
        // place below.
        ScannedText before{std::make_shared<const std::string>(text), org_ops::compute_org_decorations(text, mode), mode};
        for (int pause = 0; pause < 25; ++pause) {
            EditedSpan edited;
            // Mostly one or two edits close together, sometimes several far apart.
            const int edits = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % 5) : 1;
            for (int i = 0; i < edits; ++i) {
                // Offsets refer to the text as the earlier edits of this pause left it, which is
                // also how the span takes them.
                const Edit e = random_edit(rng, text);
                text.replace(e.start, e.end - e.start, e.inserted);
                edited.add(e.start, e.end, e.inserted.size());
            }
            SCOPED_TRACE("pause " + std::to_string(pause));
            org_ops::OrgDecorations spliced;
            check_pause(before, edited, text, mode, spliced);
            if (HasFatalFailure()) return;
            before = ScannedText{std::make_shared<const std::string>(text), std::move(spliced), mode};
        }
    }
}

TEST(Reanalysis, EditedSpanCoversEveryEditInTheTextNow) {
    struct Case {
        std::vector<Edit> edits;  // on a text of 100 bytes
        std::size_t start, end;
        std::ptrdiff_t growth;
    };
    // In the last case the first edit gives 10 to 12 with growth -3. The second replaces 5 to 30
    // by one byte: the start drops to 5, the end is 30 - 25 + 1 = 6, and the growth is -3 - 24 =
    // -27.
    const std::vector<Case> cases{
        {{{10, 10, "abc"}}, 10, 13, 3},
        {{{10, 20, ""}}, 10, 10, -10},
        {{{10, 10, "ab"}, {50, 51, "xyz"}}, 10, 53, 4},           // a later edit below
        {{{50, 50, "ab"}, {10, 12, ""}}, 10, 50, 0},              // a later edit above moves the span
        {{{10, 10, "abcdef"}, {12, 14, ""}}, 10, 14, 4},          // inside the span
        {{{10, 15, "ab"}, {5, 30, "q"}}, 5, 6, -27},              // swallowing it
    };
    for (const auto& c : cases) {
        EditedSpan span;
        for (const auto& e : c.edits) span.add(e.start, e.end, e.inserted.size());
        EXPECT_EQ(span.start, c.start);
        EXPECT_EQ(span.end, c.end);
        EXPECT_EQ(span.growth, c.growth);
    }
}

}  // namespace

}  // namespace reanalysis_test
