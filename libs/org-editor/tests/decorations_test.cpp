// The decoration lists as plain data: styles by kind, hidden markers around
// the cursor, the fade curve, and the lists carried through an edit.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "org_editor/decoration_styles.hpp"
#include "org_editor/decorations.hpp"
#include "org_editor/note_links.hpp"

namespace decorations_test {

namespace {

using namespace org_editor;
using input::HighlightList;
using platform::HighlightStyle;
namespace style = decoration_style;
namespace color = decoration_color;

// The same options feed both steps: their script mode goes to the analyser and the whole set to
// the builder, so a test changes one object to change the entire path from text to lists.
DecorationLists lists_of(std::string_view text, DecorationOptions options = {}) {
    return build_decoration_lists(analyse_org_text(text, options.sub_superscript_mode), options);
}

// The styles given to exactly [start, end), in list order.
std::vector<HighlightStyle> styles_at(const input::HighlightSet& list, std::size_t start, std::size_t end) {
    std::vector<HighlightStyle> out;
    // Only an exact match of both ends counts. A wider or narrower entry over the same bytes is
    // passed over, which lets a test look at one layer of overlapping styles.
    for (const auto& e : list)
        if (e.range.start == start && e.range.end == end) out.push_back(e.style);
    return out;
}

// One equal style on the exact range is enough. Further styles there don't fail it, so a test that
// must rule those out compares the full result of styles_at instead.
bool has(const input::HighlightSet& list, std::size_t start, std::size_t end, const HighlightStyle& s) {
    for (const auto& got : styles_at(list, start, end))
        if (got == s) return true;
    return false;
}

HighlightStyle underline() {
    HighlightStyle s;
    // The empty optional leaves the line without a colour of its own; the footnote reference
    // further down sets one.
    s.underline = platform::UnderlineStyle{1, std::nullopt, false};
    return s;
}
HighlightStyle strike() {
    HighlightStyle s;
    s.strikethrough = platform::StrikethroughStyle{1, std::nullopt};
    return s;
}
HighlightStyle background(platform::Hsla c) {
    HighlightStyle s;
    s.background_color = c;
    return s;
}

TEST(Decorations, EmphasisStylesByKind) {
    struct Case {
        std::string text;
        HighlightStyle expected;
    };
    // In each text the span is [2, 5), markers included: in "a *b* c" the stars are bytes 2 and 4.
    // Code and verbatim share one background, so those two rows expect the same style.
    const std::vector<Case> cases{
        {"a *b* c", style::bold()},
        {"a /b/ c", style::italic()},
        {"a _b_ c", underline()},
        {"a ~b~ c", background(color::code_background())},
        {"a =b= c", background(color::code_background())},
        {"a +b+ c", strike()},
    };
    for (const auto& c : cases) {
        const DecorationLists l = lists_of(c.text);
        ASSERT_EQ(l.emphasis.size(), 1u) << c.text;
        // The whole list is compared, so a second style on the same range fails as well as a wrong
        // one.
        EXPECT_EQ(styles_at(l.highlights, 2, 5), std::vector<HighlightStyle>{c.expected}) << c.text;
    }
}

TEST(Decorations, MarkersHideUnlessTheCursorTouchesTheContent) {
    // "a *bold* b": the span is [2, 8), its content [3, 7).
    const std::vector<org_ops::EmphasisSpan> spans = lists_of("a *bold* b").emphasis;
    ASSERT_EQ(spans.size(), 1u);
    const std::vector<ByteRange> both{{2, 3}, {7, 8}};
    struct Case {
        std::size_t cursor;
        bool hidden;
    };
    // Both ends of the content count as touching it: 3 is just after the opening star and 7 just
    // before the closing one. The outer edges of the span, 2 and 8, don't count, so the markers
    // are hidden there.
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{5, false}, Case{7, false}, Case{8, true},
                         Case{10, true}}) {
        EXPECT_EQ(hidden_markers_for_cursor(spans, c.cursor), c.hidden ? both : std::vector<ByteRange>{})
            << "cursor " << c.cursor;
    }
}

// The outer span is [0, 9) and the inner one [3, 6). Taken span by span the markers would come as
// 0, 8, 3, 5; the result must be ordered by start, with the outer closing marker last.
TEST(Decorations, NestedSpansGiveSortedMarkers) {
    const auto spans = lists_of("/a *b* c/").emphasis;
    ASSERT_EQ(spans.size(), 2u);
    // Offset 100 lies past the nine bytes of text, so the cursor touches neither span and all four
    // markers are hidden.
    const auto markers = hidden_markers_for_cursor(spans, 100);
    EXPECT_EQ(markers, (std::vector<ByteRange>{{0, 1}, {3, 4}, {5, 6}, {8, 9}}));
}

TEST(Decorations, FadeEasesOutOverItsTime) {
    using namespace std::chrono;
    // A fixed start point keeps the test off the real clock; the time of each sample is handed in.
    const steady_clock::time_point start{};
    struct Case {
        int ms;
        bool hiding;
        std::optional<float> amount;
    };
    // The curve is 1 - (1 - t)², with t the share of 150 ms that has passed. At 75 ms t is 0.5,
    // which gives 0.75 when hiding and the mirrored 0.25 when showing. At 150 ms there is no
    // amount at all, which is how a caller learns that the fade is over.
    const std::vector<Case> cases{
        {0, true, 0.0f},   {75, true, 0.75f},  {150, true, std::nullopt},
        {0, false, 1.0f},  {75, false, 0.25f}, {150, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const MarkerFade fade{{{0, 1}}, start, c.hiding};
        const auto got = marker_fade_amount(fade, start + milliseconds(c.ms));
        // Checked with an ASSERT because the comparison below dereferences the expected amount
        // whenever a result came back.
        ASSERT_EQ(got.has_value(), c.amount.has_value()) << c.ms << " " << c.hiding;
        if (got) {
            EXPECT_NEAR(*got, *c.amount, 1e-5) << c.ms << " " << c.hiding;
        }
    }
}

// Markers that are fading out must still be drawn, so their ranges stay off the hidden list until
// the fade ends. A fade that shows markers takes nothing away from the list.
TEST(Decorations, HiddenListLeavesOutAHidingFade) {
    const std::vector<ByteRange> markers{{2, 3}, {7, 8}, {20, 21}};
    const MarkerFade hiding{{{7, 8}}, {}, true};
    const MarkerFade showing{{{30, 31}}, {}, false};
    EXPECT_EQ(hidden_ranges_for_input(markers, std::nullopt), markers);
    EXPECT_EQ(hidden_ranges_for_input(markers, hiding), (std::vector<ByteRange>{{2, 3}, {20, 21}}));
    EXPECT_EQ(hidden_ranges_for_input(markers, showing), markers);
}

TEST(Decorations, LinksBareAndDescribed) {
    {
        const std::string text = "see [[target]] now";
        const auto l = lists_of(text);
        // A bare link is styled as a whole, brackets included: "[[target]]" is ten bytes from
        // offset 4.
        EXPECT_TRUE(has(l.highlights, 4, 14, style::link()));
    }
    {
        // [[t][desc]]: "[[t][" dim, the description "desc" a link, "]]" dim.
        const std::string text = "[[t][desc]]";
        const auto l = lists_of(text);
        EXPECT_TRUE(has(l.highlights, 0, 5, style::color(color::dim())));
        EXPECT_TRUE(has(l.highlights, 5, 9, style::link()));
        EXPECT_TRUE(has(l.highlights, 9, 11, style::color(color::dim())));
    }
}

// Links the notes folder's index knows to lead nowhere take the theme's
// colour; the rest, and every link without an index, stay links. The note
// lies in /notes/reading; the index knows two notes and three IDs.
TEST(Decorations, LinksTheIndexKnowsLeadNowhere) {
    // An arbitrary colour passed in through the options, so a match proves that the style was
    // built from the option.
    const platform::Hsla red = platform::hsla(0.02f, 0.6f, 0.55f, 1);
    auto ids = std::make_shared<link_resolver::OrgIdIndex>();
    ids->ids = {{"alpha", {"/notes/projects/alpha.org", ""}}, {"plan", {"/notes/projects/alpha.org", "Plan"}}};
    const auto paths = std::make_shared<const std::unordered_set<std::string>>(
        std::unordered_set<std::string>{"/notes/projects/alpha.org", "/notes/index.org"});
    DecorationOptions options;
    options.unresolved_link_color = red;
    // The last two arguments are the notes folder and the folder of the note itself. Relative
    // links start from the latter, so "../projects/alpha.org" becomes "/notes/projects/alpha.org",
    // which is among the known paths.
    options.known_notes = std::make_shared<const KnownNotes>(ids, paths, "/notes", "/notes/reading");
    struct Case {
        const char* text;  // its last "[[" opens the link looked at
        bool nowhere;
    };
    // A link is marked only if the index can be sure. From /notes/reading,
    // ".././../notes/projects/beta.org" climbs to the root and comes back to
    // /notes/projects/beta.org, a path the index lacks, so it leads nowhere. Targets the index
    // can't judge, such as web addresses, pictures, headings or files outside the folder, stay
    // plain links.
    const Case cases[] = {
        {"[[id:alpha][Alpha]]", false},
        {"[[id:plan]]", false},
        {"[[id:gone][Gone]]", true},
        {":PROPERTIES:\n:ID: mine\n:END:\n[[id:mine][Here]]", false},  // the note's own, saved or not
        {"[[file:../projects/alpha.org][Alpha]]", false},
        {"[[file:../index.org::*Tasks]]", false},
        {"[[file:../projects/beta.org::*Plan][Beta]]", true},
        {"[[file:/notes/journal/day.org]]", true},
        {"[[file:./../projects//alpha.org][Alpha]]", false},  // written the long way
        {"[[file:.././../notes/projects/beta.org]]", true},
        {"[[file:../projects/.org]]", false},  // no name before the extension
        {"#+LINK: p file:../projects/%s.org\n[[p:beta][Beta]]", true},  // through the abbreviation
        {"#+LINK: p file:../projects/%s.org\n[[p:alpha][Alpha]]", false},
        {"[[file:../.archive/old.org]]", false},  // a folder the index does not read
        {"[[file:/elsewhere/x.org]]", false},      // outside the notes folder
        {"[[file:../projects/picture.png]]", false},
        {"[[https://example.com/gone.org]]", false},
        {"[[Some heading]]", false},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // Searching from the back skips the property drawer or #+LINK line that some cases put
        // before the link.
        const std::size_t open = text.rfind("[[");
        const std::size_t split = text.find("][", open);
        // A described link is styled on its description, a bare one over all its bytes. In
        // "[[id:gone][Gone]]" the "][" is at 9, so the range is [11, 15). The end is counted from
        // the end of the text, so each case must finish with its link.
        const std::size_t start = split == std::string::npos ? open : split + 2;
        const std::size_t end = split == std::string::npos ? text.size() : text.size() - 2;
        const auto l = lists_of(text, options);
        EXPECT_TRUE(has(l.highlights, start, end, c.nowhere ? style::unresolved_link(red) : style::link())) << c.text;
        // Without an index (or a colour) every link is drawn as one.
        DecorationOptions without = options;
        // The colour stays set here, so the plain link style comes from the absent index alone.
        without.known_notes = nullptr;
        EXPECT_TRUE(has(lists_of(text, without).highlights, start, end, style::link())) << c.text;
    }
}

TEST(Decorations, RadioTargetReferences) {
    const std::string text = "<<<Quorvel>>> and quorvel again\n";
    const auto l = lists_of(text);
    // The search respects case, so it passes over the capitalised target and finds the later
    // reference at 18. The reference is still expected to be a link, which shows that matching a
    // target ignores case.
    const std::size_t at = text.find("quorvel");
    EXPECT_TRUE(has(l.highlights, at, at + 7, style::link()));
}

TEST(Decorations, SubscriptsFollowTheMode) {
    const std::string text = "x_{2}";
    DecorationOptions all;
    const auto l = lists_of(text, all);
    EXPECT_TRUE(has(l.highlights, 3, 4, style::color(color::script())));
    EXPECT_TRUE(has(l.highlights, 1, 2, style::fade(0.5f)));  // "_"
    EXPECT_TRUE(has(l.highlights, 2, 3, style::fade(0.5f)));  // "{"
    EXPECT_TRUE(has(l.highlights, 4, 5, style::fade(0.5f)));  // "}"
    DecorationOptions off;
    // With the mode off neither the script colour nor the faded syntax may appear, so the whole
    // list is empty.
    off.sub_superscript_mode = org_ops::SubSuperMode::Off;
    EXPECT_TRUE(lists_of(text, off).highlights.empty());
}

TEST(Decorations, EntitiesDimAwayFromTheCursor) {
    const std::string text = "a \\alpha b";  // the entity is [2, 8)
    DecorationLists l = lists_of(text);
    // The later steps hand these ranges back to set_entity_dimming, so a wrong list ends the test
    // here.
    ASSERT_EQ(l.entity_ranges, (std::vector<ByteRange>{{2, 8}}));
    // Building the lists takes no cursor, so an entity starts out dimmed.
    EXPECT_TRUE(has(l.highlights, 2, 8, style::entity(true)));
    struct Case {
        std::size_t cursor;
        bool dimmed;
    };
    std::optional<std::size_t> old;
    // Both ends of the entity count as touched, so 2 and 8 brighten it. The order matters, as each
    // step starts from the state the last one left: out, in, from one end to the other without
    // leaving, and out again.
    for (const Case c : {Case{5, false}, Case{9, true}, Case{2, false}, Case{8, false}, Case{1, true}}) {
        // The highlights are changed in place, without a new analysis. The old cursor is empty on
        // the first call and after that must be the one from the previous call.
        set_entity_dimming(l.highlights, l.entities_begin, l.entity_ranges, old, c.cursor);
        EXPECT_TRUE(has(l.highlights, 2, 8, style::entity(c.dimmed))) << "cursor " << c.cursor;
        old = c.cursor;
    }
    DecorationOptions plain;
    plain.pretty_entities = false;
    EXPECT_TRUE(lists_of(text, plain).entity_ranges.empty());
    EXPECT_TRUE(lists_of(text, plain).highlights.empty());
}

TEST(Decorations, RuleLinesFadeWithoutTheirLineBreak) {
    const std::string text = "a\n-----\nb\n";
    const auto l = lists_of(text);
    EXPECT_EQ(l.horizontal_rule_lines, std::vector<std::size_t>{1});
    // The rule is bytes [2, 7); the line break at 7 is left out of the range.
    EXPECT_TRUE(has(l.highlights, 2, 7, style::fade(0.7f)));
}

TEST(Decorations, KeywordPrefixesTakeTheThemeColours) {
    const std::string text = "#+TITLE: x\n#+BEGIN_SRC c\nint a;\n#+END_SRC\n";
    const platform::Hsla tag = platform::hsla(0.1f, 0.5f, 0.5f, 1);
    const platform::Hsla attribute = platform::hsla(0.6f, 0.5f, 0.5f, 1);
    DecorationOptions none;
    const auto plain = lists_of(text, none);
    // Without a colour in the options the prefix gets no entry at all, rather than one with an
    // empty style.
    EXPECT_TRUE(styles_at(plain.highlights, 0, 2).empty());
    DecorationOptions both;
    both.keyword_tag_color = tag;
    both.keyword_attribute_color = attribute;
    const auto coloured = lists_of(text, both);
    EXPECT_TRUE(has(coloured.highlights, 0, 2, style::color(attribute)));  // "#+" of a keyword
    // The first line is 11 bytes long, so the block prefix "#+BEGIN_" is [11, 19).
    const std::size_t begin = text.find("#+BEGIN_");
    EXPECT_TRUE(has(coloured.highlights, begin, begin + 8, style::color(tag)));
    // The two colours work independently: with only the tag colour set, block prefixes are
    // coloured and the "#+" of a keyword stays bare.
    DecorationOptions only_tag;
    only_tag.keyword_tag_color = tag;
    const auto half = lists_of(text, only_tag);
    EXPECT_TRUE(styles_at(half.highlights, 0, 2).empty());
    EXPECT_TRUE(has(half.highlights, begin, begin + 8, style::color(tag)));
}

TEST(Decorations, CaptionsRefLabelsFootnotesAndLatex) {
    const std::string text =
        "#+CAPTION: A table\n"                       // caption text [11, 18)
        "#+BEGIN_SRC c\nx(); (ref:call)\n#+END_SRC\n"
        "See[fn:1] and [fn::inline].\n"
        "[fn:1] The note.\n"
        "$a$ and \\(b\\) and\n\\begin{equation}\nc\n\\end{equation}\n";
    const auto l = lists_of(text);
    EXPECT_TRUE(has(l.highlights, 11, 18, style::italic()));
    const std::size_t ref = text.find("(ref:call)");
    EXPECT_TRUE(has(l.highlights, ref, ref + 10, style::fade(0.5f)));

    HighlightStyle reference = style::color(color::footnote());
    reference.underline = platform::UnderlineStyle{1, color::footnote(), false};
    // The first "[fn:1]" in the text is the reference; the definition with the same label comes
    // later and is found below by the word after it.
    const std::size_t fn = text.find("[fn:1]");
    EXPECT_TRUE(has(l.highlights, fn, fn + 6, reference));
    const std::size_t inline_fn = text.find("[fn::inline]");
    // An inline footnote is coloured over its whole length and, unlike a reference, has no
    // underline.
    EXPECT_TRUE(has(l.highlights, inline_fn, inline_fn + 12, style::color(color::footnote())));
    HighlightStyle definition = style::color(color::footnote_definition());
    definition.font_weight = 700;
    const std::size_t def = text.find("[fn:1] The");
    EXPECT_TRUE(has(l.highlights, def, def + 6, definition));

    const std::size_t dollar = text.find("$a$");
    // The fragment has overlapping entries: one background over all of "$a$", then separate
    // colours for each delimiter and for the body.
    EXPECT_TRUE(has(l.highlights, dollar, dollar + 3, background(color::latex_background())));
    EXPECT_TRUE(has(l.highlights, dollar, dollar + 1, style::color(color::latex_delimiter())));
    EXPECT_TRUE(has(l.highlights, dollar + 1, dollar + 2, style::color(color::latex())));
    EXPECT_TRUE(has(l.highlights, dollar + 2, dollar + 3, style::color(color::latex_delimiter())));
    const std::size_t paren = text.find("\\(b\\)");
    EXPECT_TRUE(has(l.highlights, paren, paren + 2, style::color(color::latex_delimiter())));
    EXPECT_TRUE(has(l.highlights, paren + 2, paren + 3, style::color(color::latex())));
    EXPECT_TRUE(has(l.highlights, paren + 3, paren + 5, style::color(color::latex_delimiter())));
    const std::size_t env = text.find("\\begin");
    // 14 is the length of "\end{equation}". An environment takes one colour from its \begin to the
    // end of its \end, with no separate entries expected for the delimiters.
    const std::size_t env_end = text.find("\\end{equation}") + 14;
    EXPECT_TRUE(has(l.highlights, env, env_end, style::color(color::latex())));
}

TEST(Decorations, LineListsBlocksFoldAndTagPadding) {
    const std::string text =
        "#+TITLE: t\n#+AUTHOR: a\n#+DATE: d\n"
        "* Heading                  :tag:\n"
        "#+BEGIN_CENTER\nmiddle\n#+END_CENTER\n";
    const auto l = lists_of(text);
    ASSERT_EQ(l.metadata_fold.size(), 1u);
    EXPECT_EQ(l.metadata_fold[0].start_line, 0u);
    EXPECT_EQ(l.metadata_fold[0].end_line, 3u);
    // There is one entry per line, counting the empty one after the last line break, which makes
    // eight. Only the line between the block's markers is set, not the markers themselves.
    EXPECT_EQ(l.line_alignments, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
    ASSERT_EQ(l.tag_padding.size(), 1u);
    EXPECT_GT(l.tag_padding[0].start, text.find("Heading"));

    const auto flat = lists_of("plain\ntext\n");
    EXPECT_TRUE(flat.metadata_fold.empty());
    // When no line is aligned the list is empty instead of being full of zeros.
    EXPECT_TRUE(flat.line_alignments.empty());
}

TEST(Decorations, FormulaGroupsStartUnderATable) {
    struct Case {
        std::string text;
        std::vector<std::size_t> lines;
    };
    const std::vector<Case> cases{
        {"| a | 1 |\n#+TBLFM: $2=1\n", {1}},
        {"| a | 1 |\n#+TBLFM: $2=1\n  #+tblfm: $1=2\n", {1}},
        {"| a | 1 |\n\n#+TBLFM: $2=1\n", {}},
        {"#+TBLFM: $2=1\n", {}},
        {"| a |\n#+Tblfm: x\n", {}},
        {"| a |\n#+TBLFM: x\ntext\n| b |\n#+TBLFM: y\n", {1, 4}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> lines;
        for (auto [offset, line] : find_formula_groups(c.text)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(Decorations, ListsMoveThroughAnEdit) {
    // "ab *cd* ef": typing "xy" at 1 moves what follows by two.
    std::vector<ByteRange> ranges{{0, 1}, {3, 4}, {6, 7}};
    // The first range ends exactly where the text is typed and must not grow to take it in.
    move_ranges_through_edit(ranges, {1, 1}, 2);
    EXPECT_EQ(ranges, (std::vector<ByteRange>{{0, 1}, {5, 6}, {8, 9}}));
    // Deleting a range's whole text drops it from a range list, but keeps a
    // highlight's slot as an empty range.
    std::vector<ByteRange> gone{{2, 4}, {6, 8}};
    // The edit covers [2, 4) exactly, so that range goes, and the one behind it moves back by two
    // to [4, 6).
    move_ranges_through_edit(gone, {2, 4}, 0);
    EXPECT_EQ(gone, (std::vector<ByteRange>{{4, 6}}));
    // (The entry indices into the highlights stay valid until the next pass replaces them.)
    input::HighlightSet highlights(HighlightList{{{2, 4}, style::bold()}, {{6, 8}, style::italic()}});
    highlights.move_through_edit({2, 4}, 0);
    // The slot stays because other lists refer to highlights by index; removing it would shift the
    // entries after it.
    EXPECT_EQ(highlights.range(0), (ByteRange{2, 2}));
    EXPECT_EQ(highlights.range(1), (ByteRange{4, 6}));

    DecorationLists lines;
    lines.line_indents = {0, 2, 4, 6};
    lines.horizontal_rule_lines = {3};
    lines.formula_groups = {{30, 3}};
    move_lines_through_edit(lines, 1, 0, 2);  // two line breaks typed on line 1
    EXPECT_EQ(lines.line_indents, (std::vector<std::uint32_t>{0, 2, 2, 2, 4, 6}));
    EXPECT_EQ(lines.horizontal_rule_lines, std::vector<std::size_t>{5});
    move_lines_through_edit(lines, 0, 3, 0);  // lines 1 to 3 joined into line 0
    EXPECT_EQ(lines.line_indents, (std::vector<std::uint32_t>{0, 4, 6}));
    EXPECT_EQ(lines.horizontal_rule_lines, std::vector<std::size_t>{2});
}

TEST(Decorations, SpansMovedLazilyMatchSpansMovedWhole) {
    // Bursts of edits at wandering places (typing, deleting across spans,
    // replacing, joining nested ones) over ordered spans, some nested and some
    // touching: the lazily moved list reads the same as one moved whole after
    // every edit. An unordered list is moved whole from the start.
    std::mt19937 rng(7);
    // The fixed seed makes each run repeat the same edits, so the round and step in a failure
    // message are enough to reproduce it.
    for (int round = 0; round < 40; ++round) {
        std::vector<org_ops::EmphasisSpan> spans;
        std::size_t at = 0;
        // Rounds 7, 15, 23, 31 and 39 use an unordered list.
        const bool unordered = round % 8 == 7;
        for (int i = 0; i < 60; ++i) {
            at += rng() % 6;
            const std::size_t len = 2 + rng() % 12;
            spans.push_back({at, at + len, static_cast<org_ops::EmphasisKind>(rng() % 6)});
            // The nested span starts one byte in and is at most len - 1 long, so it never passes
            // the end of its parent. As len is at least 2, the modulus is never zero.
            if (rng() % 4 == 0) spans.push_back({at + 1, at + 1 + (rng() % (len - 1)) + 1, org_ops::EmphasisKind::Code});
            // Moving on by only half the length lets neighbours overlap, while the starts still
            // never go down.
            at += len / 2;
        }
        std::erase_if(spans, [](const org_ops::EmphasisSpan& s) { return s.start >= s.end; });
        // Swapping the ends puts the highest start first, which breaks the order.
        if (unordered) std::swap(spans.front(), spans.back());
        std::vector<org_ops::EmphasisSpan> whole = spans;
        MovingSpans moving(spans);
        std::size_t text_len = at + 20, cursor = rng() % text_len;
        for (int step = 0; step < 80; ++step) {
            // The default edit is one character typed at the cursor; the switch replaces it in
            // some steps.
            ByteRange replaced{cursor, cursor};
            std::size_t inserted = 1;
            switch (rng() % 5) {
            case 0:  // a deletion behind the cursor
                // The length is capped by the cursor so that the start can't wrap below zero: at
                // cursor 3, a draw of 8 deletes [0, 3).
                replaced = {cursor - std::min<std::size_t>(cursor, 1 + rng() % 8), cursor};
                inserted = 0;
                break;
            case 1:  // a replacement
                replaced = {cursor, std::min(text_len, cursor + rng() % 10)};
                inserted = rng() % 4;
                break;
            case 2:  // a jump elsewhere
                cursor = rng() % text_len;
                replaced = {cursor, cursor};
                break;
            default: break;
            }
            // Both lists must get exactly the same edit; this one is the reference, moved in full
            // each time.
            move_spans_through_edit(whole, replaced, inserted);
            moving.move_through_edit(replaced, inserted);
            text_len = text_len - (replaced.end - replaced.start) + inserted;
            // The cursor lands behind the inserted text, so the next edit usually follows on at
            // the same place, as in real typing.
            cursor = std::min(text_len, replaced.start + inserted);
            // Reading only after every fifth edit leaves several moves to pile up in between; a
            // read after each step would not test that.
            if (step % 5 == 4 || step == 79) ASSERT_EQ(moving.settled(), whole) << "round " << round << " step " << step;
        }
    }
}

}  // namespace

}  // namespace decorations_test
