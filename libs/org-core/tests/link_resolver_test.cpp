/*
 * Checks how links in Org text are found, read and turned into positions in a document. A link is
 * first located by cursor or range, then its target is unescaped, expanded and classified, and
 * finally searched for by line, heading, ID, name or plain text. Positions are byte offsets into
 * the UTF-8 text, ranges exclude their end, and a target that is not found gives nullopt. The last
 * group covers radio targets, where plain words matching a defined name are rewritten as links,
 * except in verbatim text and existing links.
 */
#include "org_core/link_resolver.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace link_resolver_test {

namespace lr = link_resolver;
using O = lr::FileSearchOption;

TEST(LinkResolverFind, RangesAndNavigation) {
    const std::string text = "see [[a]] and [[b][B]]";
    const auto ranges = lr::find_link_ranges(text);
    ASSERT_EQ(ranges.size(), 2u);
    // The link starts at byte 4 and is five bytes long, so the range ends at 9, one past the last
    // bracket.
    EXPECT_EQ(ranges[0], (lr::LinkRange{4, 9, std::nullopt}));
    EXPECT_EQ(ranges[1].start, 14u);
    EXPECT_EQ(ranges[1].end, text.size());
    ASSERT_TRUE(ranges[1].description);
    // The description's range covers the text between its brackets without the brackets, unlike
    // the range of the link as a whole.
    EXPECT_EQ(text.substr(ranges[1].description->start, ranges[1].description->end - ranges[1].description->start), "B");

    // From inside a link, neither direction returns that link: position 6 lies in the link from 4
    // to 9, so the next one is at 14 and there is no previous one.
    EXPECT_EQ(lr::next_link_position(text, 6), 14u);
    EXPECT_EQ(lr::previous_link_position(text, 6), std::nullopt);
    EXPECT_EQ(lr::next_link_position(text, 0), 4u);
    EXPECT_EQ(lr::next_link_position(text, 15), std::nullopt);
    // Position 15 is inside the second link, which has not ended yet, so the previous link is the
    // first.
    EXPECT_EQ(lr::previous_link_position(text, 15), 4u);
    // Just after a link, "previous" is that link.
    EXPECT_EQ(lr::previous_link_position(text, 9), 4u);
    EXPECT_EQ(lr::previous_link_position(text, text.size()), 14u);
}

TEST(LinkResolverFind, LinkAtCursor) {
    const std::string text = "x [[t][d]] y";
    const auto at_end = lr::find_link_at_cursor(text, 10);  // just after "]]"
    ASSERT_TRUE(at_end);
    // The link occupies bytes 2 to 9, and position 10 still counts as on it. Position 1 is before
    // the start and 11 is past the end, so both give nothing.
    EXPECT_EQ(*at_end, (lr::LinkAtCursor{"t", std::string("d"), 2, 10}));
    EXPECT_EQ(lr::find_link_at_cursor(text, 1), std::nullopt);
    EXPECT_EQ(lr::find_link_at_cursor(text, 11), std::nullopt);

    // The escaped bracket must not close the link. Without that rule the target would end after
    // the x.
    const std::string escaped = R"([[x\]y]])";
    const auto link = lr::find_link_at_cursor(escaped, 0);
    ASSERT_TRUE(link);
    // The target comes back as written, with its backslash; callers have to unescape it before
    // searching.
    EXPECT_EQ(link->target, R"(x\]y)");
    EXPECT_EQ(link->description, std::nullopt);
    EXPECT_EQ(lr::unescape_link_target(link->target), "x]y");
}

TEST(LinkResolverRead, Unescape) {
    // Only a backslash before a bracket or another backslash is removed. Before any other
    // character, or at the end of the text, it stays.
    EXPECT_EQ(lr::unescape_link_target(R"(a\[b\]c\\d)"), R"(a[b]c\d)");
    EXPECT_EQ(lr::unescape_link_target(R"(a\nb)"), R"(a\nb)");
    EXPECT_EQ(lr::unescape_link_target("end\\"), "end\\");
}

TEST(LinkResolverRead, Abbreviations) {
    // The keyword is read in any letter case, and a name defined twice takes its last definition,
    // so "n" ends as "replaced/".
    const auto table = lr::parse_link_abbreviations(
        "#+LINK: doc manual/%s.org\n#+link: q search?q=%h\n#+LINK: n notes/\n#+LINK: both %s-%h\n"
        "#+LINK: twice %s/%s\n#+LINK: n replaced/\n");
    EXPECT_EQ(table.at("n"), "replaced/");
    EXPECT_EQ(lr::expand_link_abbreviation("doc:setup", table), "manual/setup.org");
    // %h inserts the text percent-encoded, while %s inserts it as it is.
    EXPECT_EQ(lr::expand_link_abbreviation("q:a b", table), "search?q=a%20b");
    // The split is at the first colon, so the later one belongs to the text. The letter é is
    // encoded by its two UTF-8 bytes, C3 and A9, while dash, slash, tilde and colon stay.
    EXPECT_EQ(lr::expand_link_abbreviation("q:é-x/y~z:w", table), "search?q=%C3%A9-x/y~z:w");
    // Without a placeholder in the definition, the text is appended to it.
    EXPECT_EQ(lr::expand_link_abbreviation("n:x.org", table), "replaced/x.org");
    EXPECT_EQ(lr::expand_link_abbreviation("both:a b", table), "a b-%h");  // %s wins, %h stays
    EXPECT_EQ(lr::expand_link_abbreviation("twice:t", table), "t/t");
    EXPECT_EQ(lr::expand_link_abbreviation("doc", table), std::nullopt);
    EXPECT_EQ(lr::expand_link_abbreviation("other:x", table), std::nullopt);
    // Abbreviation names are case-sensitive, although the #+LINK keyword is not.
    EXPECT_EQ(lr::expand_link_abbreviation("DOC:x", table), std::nullopt);
}

TEST(LinkResolverRead, Classification) {
    using K = lr::InternalLinkKind;
    // A target is external when it looks like a path, has a scheme or contains "::"; its text is
    // then left empty, as the caller still has the target. A leading # or * marks an internal
    // target and is removed from the text, and the dots in "#sec.2" and "*Version 1.2" do not turn
    // them into file names.
    const struct {
        const char* target;
        K expected;
    } cases[] = {
        {"notes.org", {K::External, ""}},
        {"./a", {K::External, ""}},
        {"../a", {K::External, ""}},
        {"/abs", {K::External, ""}},
        {"file:x", {K::External, ""}},
        {"a::b", {K::External, ""}},
        {"id:123", {K::External, ""}},
        {"doi:10", {K::External, ""}},
        {"https://x", {K::External, ""}},
        {"mailto:a", {K::External, ""}},
        {"#sec.2", {K::CustomId, "sec.2"}},
        {"*Version 1.2", {K::Heading, "Version 1.2"}},
        {"Meeting", {K::Plain, "Meeting"}},
        {"", {K::Plain, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(lr::classify_internal_link(c.target), c.expected) << c.target;

    using S = lr::SpecialLinkKind;
    EXPECT_EQ(lr::classify_special_link("id:abc"), (S{S::Id, "abc"}));
    EXPECT_EQ(lr::classify_special_link("doi:10.1/x"), (S{S::Doi, "10.1/x"}));
    // The prefix includes its colon and must be lower case; the bare word "id" is an ordinary
    // target.
    EXPECT_EQ(lr::classify_special_link("id"), std::nullopt);
    EXPECT_EQ(lr::classify_special_link("ID:abc"), std::nullopt);

    // A URL with slashes after the scheme is returned whole, and the flag tells whether a prefix
    // was removed.
    EXPECT_EQ(lr::strip_file_prefix("file:///notes/x.org"), std::make_pair(std::string("file:///notes/x.org"), false));
    EXPECT_EQ(lr::strip_file_prefix("file:x.org"), std::make_pair(std::string("x.org"), true));
    // The split is at the first "::", so a heading that contains "::" itself stays in one piece.
    EXPECT_EQ(lr::split_file_search("x.org::*A::B"),
              std::make_pair(std::string("x.org"), std::optional<std::string>("*A::B")));
    EXPECT_EQ(lr::split_file_search("x.org").second, std::nullopt);
}

TEST(LinkResolverRead, SearchOptions) {
    // A number with an optional plus is a line. A negative number, or one too large for the line
    // type, falls back to a text search instead of failing or wrapping around. A pattern between
    // slashes must not be empty, so "//" is searched for as text.
    const struct {
        const char* text;
        O expected;
    } cases[] = {
        {"", {O::Text{""}}},
        {"+12", {O::Line{12}}},
        {"0", {O::Line{0}}},
        {"-5", {O::Text{"-5"}}},
        {"99999999999999999999999", {O::Text{"99999999999999999999999"}}},
        {"#intro", {O::CustomId{"intro"}}},
        {"*Intro", {O::Heading{"Intro"}}},
        {"/ab+/", {O::Regex{"ab+"}}},
        {"//", {O::Text{"//"}}},
        {"words here", {O::Text{"words here"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(lr::parse_file_search_option(c.text), c.expected) << c.text;
}

TEST(LinkResolverResolve, FileSearch) {
    EXPECT_EQ(lr::resolve_file_search("a\nb", O{O::Line{3}}), std::nullopt);
    EXPECT_EQ(lr::resolve_file_search("a\nb\n", O{O::Line{3}}), 4u);
    // Line numbers start at 1, and 0 is treated as the first line.
    EXPECT_EQ(lr::resolve_file_search("a\nb\n", O{O::Line{0}}), 0u);
    EXPECT_EQ(lr::resolve_file_search("a\nb\n", O{O::Line{2}}), 2u);
    EXPECT_EQ(lr::resolve_file_search("", O{O::Line{1}}), 0u);

    const std::string text = "* Intro\nStraße und ÄRGER\n:CUSTOM_ID: here\nabbb\n";
    // Heading text is compared without surrounding blanks and without regard to letter case.
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Heading{" intro "}}), 0u);
    // The property stands on the third line, but the result is the start of the heading above it.
    EXPECT_EQ(lr::resolve_file_search(text, O{O::CustomId{"here"}}), 0u);
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Regex{"ab+"}}), text.find("abbb"));
    // An invalid pattern counts as no match, so a mistyped link does not raise an error.
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Regex{"(unclosed"}}), std::nullopt);
    // Offsets refer to the searched text, whatever lower-casing does to lengths.
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Text{"ärger"}}), text.find("ÄRGER"));
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Text{"missing"}}), std::nullopt);
}

TEST(LinkResolverResolve, RegexFromLinkRunsWithLimits) {
    // A pattern written in a document must not stall the editor.
    // Without limits this search backtracks about a million steps before it
    // finds the "b"; with them it gives up and counts as no match.
    const std::string text = std::string(20, 'a') + "Xb";
    // The group may repeat zero times, so the "b" at offset 21 does match in principle. Getting
    // nullopt therefore shows that the limit stopped the search, not that the text lacks a match.
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Regex{"(a*)*b"}}), std::nullopt);
    EXPECT_EQ(lr::resolve_file_search(text, O{O::Regex{"(?<=a)a"}}), std::nullopt);  // look-behind refused
}

TEST(LinkResolverResolve, InternalTargetsPreferDedicatedThenNameThenText) {
    const std::string with_all = "Results are in.\n#+NAME: results\n| a |\ntext <<results>>\n";
    // The dedicated target is last in the text but wins over both the name line and the plain word
    // before it.
    EXPECT_EQ(lr::resolve_internal_link(with_all, "Results"), with_all.find("<<results>>"));
    const std::string named = "Results are in.\n#+name:   Results  \n| a |\n";
    // The result is the start of the #+name line, not of the table it names. The name is trimmed
    // and compared in any letter case.
    EXPECT_EQ(lr::resolve_internal_link(named, "results"), named.find("#+name"));
    EXPECT_EQ(lr::resolve_internal_link("See the RESULTS.", "results"), 8u);
    const std::string radio = "Results\n<<<Results>>>\n";
    // The inner part of <<<Results>>> reads as a dedicated target, so the hit is one byte after
    // the first bracket and still beats the plain word at offset 0.
    EXPECT_EQ(lr::resolve_internal_link(radio, "Results"), radio.find("<<<") + 1);

    const std::string headings = "* TODO [#A] Plan :work:\n** Version 1.2 [1/2]\n";
    // Keyword, priority and tags are ignored when headings are compared, and so is the progress
    // cookie in the next check.
    EXPECT_EQ(lr::resolve_internal_link(headings, "*plan"), 0u);
    EXPECT_EQ(lr::resolve_internal_link(headings, "*Version 1.2"), headings.find("**"));
    // A target that is classified as external is not searched for in the document at all, not even
    // as plain text.
    EXPECT_EQ(lr::resolve_internal_link(headings, "notes.org"), std::nullopt);
    // The heading takes four bytes and the backslash is at 4, so the unescaped "[x]" is found at
    // 5.
    EXPECT_EQ(lr::resolve_internal_link("* A\n\\[x]\n", R"(\[x\])"), 5u);  // unescaped before the search
}

// "#+NAME:" with nothing after it names nothing: the next line is not its name.
TEST(LinkResolverResolve, EmptyNameLineNamesNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string target;
        std::optional<std::size_t> found;
    };
    // When the name is empty, the search falls through to plain text, and the offset is that of
    // the next line: 8 after "#+NAME:" and a newline, 9 with CR LF, 11 with three blanks in
    // between. In the fifth case the name line at 11 must beat the plain word at 2, which works
    // only if the CR is not taken as part of the name.
    const std::vector<Case> cases = {
        {"next line is plain text", "#+NAME:\nresults\n", "results", 8},
        {"blanks, then the next line", "#+NAME:  \t\nresults\n", "results", 11},
        {"CR LF, then the next line", "#+NAME:\r\nresults\r\n", "results", 9},
        {"a name after the empty one", "#+NAME:\n#+NAME: results\n", "results", 8},
        {"name with CR LF ending", "x results\r\n#+NAME: results\r\n", "results", 11},
        {"next line would match nothing else", "#+NAME:\nzzz", "yyy", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lr::resolve_internal_link(c.text, c.target), c.found);
    }
}

TEST(LinkResolverResolve, CustomIdAndIdNeedAHeadingAbove) {
    // The first two properties have no heading above them and must be passed over in favour of the
    // ones under the second heading. Key names match in any letter case, and a tab may follow the
    // star.
    const std::string text = ":CUSTOM_ID: x\n:ID: y\n* One\n\tbody\n*\tTwo\n:properties:\n:custom_id: x\n:id: y\n:END:\n";
    const std::size_t two = text.find("*\tTwo");
    EXPECT_EQ(lr::resolve_custom_id_link(text, "x"), two);
    EXPECT_EQ(lr::resolve_id_link_in_document(text, "y"), two);
    // Unlike the key, the value of a custom ID is compared exactly.
    EXPECT_EQ(lr::resolve_custom_id_link(text, "X"), std::nullopt);
    EXPECT_EQ(lr::resolve_internal_link(text, "#x"), two);
    // Offset 3 lies above the first heading, so there is no parent to return.
    EXPECT_EQ(lr::find_parent_heading(text, 3), std::nullopt);
    EXPECT_EQ(lr::find_parent_heading(text, text.size()), two);
}

// Every ID line of a text, as the ID index reads them.
TEST(LinkResolverResolve, FindIdsReadsTheIdLines) {
    const std::string text =
        ":PROPERTIES:\n:ID: a\n:END:\n* One\n  :id:\tb  \r\n:ID:\n:ID: two words\n:IDX: c\n:ID:d\nx :ID: e\n:ID: f";
    // "a" has no heading, "b" has a small-letter key, a tab and a CR, and "f" has no newline after
    // it; all three count. An empty value, two words, a longer key, a missing blank and text
    // before the key do not.
    EXPECT_EQ(lr::find_ids(text), (std::vector<std::string>{"a", "b", "f"}));
    std::vector<std::string> indexed;
    for (const auto& [id, heading] : lr::OrgIdIndex::extract_ids_from_text(text)) indexed.push_back(id);
    // Both readers have to agree. Otherwise an ID could be in the index and yet not be found in
    // its document, or the other way round.
    EXPECT_EQ(lr::find_ids(text), indexed);
    EXPECT_TRUE(lr::find_ids("").empty());
}

TEST(LinkResolverResolve, NotesOwnDrawerHoldsItsId) {
    struct Case {
        const char* text;
        std::optional<std::size_t> found;  // of "n"
    };
    // An ID in the note's own drawer leads to offset 0, the start of the note, even when blank
    // lines, comments or keywords come before the drawer. In the third case the first drawer takes
    // 13 + 7 + 6 = 26 bytes, which is where the heading starts.
    const Case cases[] = {
        {":PROPERTIES:\n:ID: n\n:END:\n#+title: Note\n* One\n", 0u},
        {"\n# a comment\n#+title: Note\n  :properties:\r\n:id:   n\r\n:end:\r\n* One\n", 0u},
        // Under a heading, the heading wins even when the note's drawer has it too.
        {":PROPERTIES:\n:ID: n\n:END:\n* One\n:PROPERTIES:\n:ID: n\n:END:\n", 26u},
        // Not the note's drawer: text above it, or never closed before a heading.
        {"Some words\n:PROPERTIES:\n:ID: n\n:END:\n", std::nullopt},
        {":PROPERTIES:\n:ID: n\n* One\n:END:\n", std::nullopt},
        // A second ID of the note's drawer, and a value that only starts with the ID.
        {":PROPERTIES:\n:ID: other\n:ID: n\n:END:\n", 0u},
        {":PROPERTIES:\n:ID: nn\n:END:\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lr::resolve_id_link_in_document(c.text, "n"), c.found) << c.text;

    const std::string text = "#+title: T\n:PROPERTIES:\n:ID: n\n:END:\nbody\n";
    // The title line takes 11 bytes, and the range runs up to the end of ":END:" without its
    // newline: 11 + 13 + 7 + 5 = 36.
    EXPECT_EQ(lr::file_property_drawer(text), (lr::ByteRange{11, 36}));
    EXPECT_EQ(lr::file_property_drawer(":PROPERTIES:\n:ID: n\n"), std::nullopt);  // no ":END:"
    // Custom IDs keep needing a heading: a note's drawer names no target inside it.
    EXPECT_EQ(lr::resolve_custom_id_link(":PROPERTIES:\n:CUSTOM_ID: c\n:END:\n", "c"), std::nullopt);
}

TEST(LinkResolverHeadings, DecorationsAndCompletion) {
    EXPECT_EQ(lr::strip_heading_decorations("TODO [#B] Write report :work: [1/2]"), "Write report");
    // A cookie is removed only at the end of the heading, and that step comes before the tags are
    // cut. Here the tags still follow it, so it stays; in the check above it stands last and goes.
    EXPECT_EQ(lr::strip_heading_decorations("Write report [1/2] :work:"), "Write report [1/2]");
    EXPECT_EQ(lr::strip_heading_decorations("DONE Ship [50%]"), "Ship");
    EXPECT_EQ(lr::strip_heading_decorations("TODOs are fine"), "TODOs are fine");
    // Completions carry a leading star, so they can be used directly as heading targets.
    EXPECT_EQ(lr::collect_headings("* TODO One :a:\ntext\n**\tTwo\n*not a heading\n"),
              (std::vector<std::string>{"*One", "*Two"}));
}

TEST(LinkResolverRadio, ReferencesSkipWordPartsLinksAndDefinitions) {
    const std::string text = "Foo and foobar. <<<foo>>>";
    // The range covers the angle brackets too, from 16 to the end of the text.
    EXPECT_EQ(lr::find_radio_targets(text), (std::vector<lr::RadioTarget>{{"foo", 16, text.size()}}));
    // Letter case is ignored, so "Foo" is a reference. "foobar" only contains the name, and the
    // last occurrence is the definition itself.
    EXPECT_EQ(lr::find_radio_target_references(text, "foo"), (std::vector<lr::ByteRange>{{0, 3}}));
    // Neither the target nor the description of an existing link is a reference; rewriting there
    // would nest one link inside another.
    EXPECT_TRUE(lr::find_radio_target_references("[[foo]] [[x][foo]]", "foo").empty());
}

TEST(LinkResolverRadio, NamesAreMatchedLiterally) {
    // Metacharacters in a target are text, not pattern syntax.
    const std::string text = "a.b axb (x+) <<<a.b>>> <<<(x+)>>>";
    // As a pattern, the dot would also match "axb". The occurrence inside the definition is left
    // out as well.
    EXPECT_EQ(lr::find_radio_target_references(text, "a.b"), (std::vector<lr::ByteRange>{{0, 3}}));
    EXPECT_EQ(lr::preprocess_radio_targets(text), "[[a.b]] axb (x+) <<<a.b>>> <<<(x+)>>>");
    // A name that would be refused as a pattern simply has no references here.
    EXPECT_TRUE(lr::find_radio_target_references("x", "(?<=a)").empty());
}

// Verbatim text neither defines a target nor refers to one: the same text in
// the editor and in the preview.
TEST(LinkResolverRadio, OnlyOutsideVerbatim) {
    struct Case {
        const char* name;
        std::string text;
        std::string rewritten;
    };
    // In the first five cases the definition itself is verbatim, so there is no target and the
    // text comes back unchanged. In the sixth the definition is real, and of its references only
    // the one outside verbatim text becomes a link. The last shows that a fixed-width line needs a
    // blank after its colon.
    const Case cases[] = {
        {"definition in a verbatim span", "a target, =<<<target>>>= here\n", "a target, =<<<target>>>= here\n"},
        {"definition in a code span", "target ~<<<target>>>~\n", "target ~<<<target>>>~\n"},
        {"definition in a source block", "target\n#+begin_src text\n<<<target>>>\n#+end_src\n",
         "target\n#+begin_src text\n<<<target>>>\n#+end_src\n"},
        {"definition in an example block", "target\n#+BEGIN_EXAMPLE\n<<<target>>>\n#+END_EXAMPLE\n",
         "target\n#+BEGIN_EXAMPLE\n<<<target>>>\n#+END_EXAMPLE\n"},
        {"definition on a fixed-width line", "target\n  : <<<target>>>\n", "target\n  : <<<target>>>\n"},
        {"references in verbatim stay text", "<<<target>>> target =target= ~a target~\n: target\n"
                                             "#+begin_example\ntarget\n#+end_example\n",
         "<<<target>>> [[target]] =target= ~a target~\n: target\n#+begin_example\ntarget\n#+end_example\n"},
        {"a colon word is no fixed-width line", "<<<target>>>\n:target\n", "<<<target>>>\n:[[target]]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lr::preprocess_radio_targets(c.text), c.rewritten);
    }
    const std::string text = "x =code= y\n: fixed\nz\n";
    // The span's range includes its markers, and the range of the fixed-width line includes its
    // newline, so it ends where the next line starts.
    EXPECT_EQ(lr::radio_target_excluded_ranges(text),
              (std::vector<lr::ByteRange>{{text.find("=code="), text.find(" y")}, {text.find(": fixed"), text.find("z")}}));
    EXPECT_TRUE(lr::find_radio_targets("=<<<t>>>=").empty());
    EXPECT_TRUE(lr::find_radio_target_references("<<<t>>> ~t~", "t").empty());
}

TEST(LinkResolverRadio, Rewrite) {
    EXPECT_EQ(lr::preprocess_radio_targets("no targets [[x]]"), "no targets [[x]]");
    EXPECT_EQ(lr::preprocess_radio_targets("<<<Alpha>>> only"), "<<<Alpha>>> only");
    // The link takes the spelling of the definition, not of the reference: "ALPHA" becomes
    // [[Alpha]] and "Beta" becomes [[beta]]. The existing link [[alpha]] keeps its own spelling.
    EXPECT_EQ(lr::preprocess_radio_targets("ALPHA beta. <<<Alpha>>> <<<beta>>> [[alpha]] Beta"),
              "[[Alpha]] [[beta]]. <<<Alpha>>> <<<beta>>> [[alpha]] [[beta]]");
    // Overlapping references: the first one met is rewritten, the rest stays text.
    EXPECT_EQ(lr::preprocess_radio_targets("new york <<<new york>>> <<<York>>> <<<NEW YORK>>>"),
              "[[new york]] <<<new york>>> <<<York>>> <<<NEW YORK>>>");
}

}  // namespace link_resolver_test
