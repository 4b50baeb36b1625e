/*
 * Checks how a completion keeps its start offset over several requests, what ends it, which bytes
 * an accepted item replaces, and how a definition target is routed. The state is driven by
 * begin_request, which gives the query text or nothing, then by apply_answer, which opens the menu
 * for items and closes it for none. The edit and routing checks keep no state between calls.
 */
#include <gtest/gtest.h>

#include "base/input/editor/completion.hpp"
#include "base/input/editor/definitions.hpp"

namespace input {
namespace completion_test {
namespace {

lsp::CompletionItem labelled(std::string label) {
    lsp::CompletionItem item;
    item.label = std::move(label);
    return item;
}

TEST(Completion, ATriggerExtendsTheQueryFromItsStart) {
    InputCore core(FieldKind::Editor);
    core.default_value("#+b");
    CompletionState c;
    EXPECT_EQ(c.begin_request(core, 0, 1), "#");
    c.apply_answer({labelled("#+begin_src")});
    // The trigger covers only 1..2, but the start stays at 0, so the query is the text of 0..2.
    EXPECT_EQ(c.begin_request(core, 1, 2), "#+");
    EXPECT_EQ(c.begin_request(core, 2, 3), "#+b");
    EXPECT_EQ(c.completion_start, 0u);
    EXPECT_TRUE(c.completion_open);
}

TEST(Completion, TheStartIsForgottenWhenACompletionEnds) {
    InputCore core(FieldKind::Editor);
    core.default_value("abc def");
    struct Case {
        const char* what;
        void (*end)(CompletionState&);
    } cases[] = {
        {"menu closed", [](CompletionState& c) { c.dismiss(); }},
        {"item inserted", [](CompletionState& c) { c.item_inserted(); }},
        {"empty answer", [](CompletionState& c) { c.apply_answer({}); }},
    };
    for (const auto& k : cases) {
        CompletionState c;
        // The start is now 5, so the later request for 1..2 can give "b" only if the ending
        // cleared it.
        c.begin_request(core, 5, 7);
        c.apply_answer({labelled("default")});
        k.end(c);
        // Typing earlier in the file starts afresh instead of being refused.
        EXPECT_EQ(c.begin_request(core, 1, 2), "b") << k.what;
        EXPECT_EQ(c.completion_start, 1u) << k.what;
    }
    CompletionState c;
    c.begin_request(core, 5, 7);
    EXPECT_FALSE(c.begin_request(core, 1, 2));  // still running: before the start, no request
}

TEST(Completion, AnEmptyAnswerClosesTheMenu) {
    CompletionState c;
    c.apply_answer({labelled("x")});
    auto revision = c.completion_revision;
    c.apply_answer({});
    EXPECT_FALSE(c.completion_open);
    EXPECT_TRUE(c.completion_items.empty());
    // Closing raises the revision too, so comparing revisions is enough to notice that the items
    // went away.
    EXPECT_EQ(c.completion_revision, revision + 1);
    // False because the empty answer has already closed the menu and nothing is left to dismiss.
    EXPECT_FALSE(c.dismiss());
}

TEST(Completion, WhatAnItemEdits) {
    // The second line starts at byte 3, so 3..7 is the typed "#+be" with the cursor at its end.
    Rope text("ab\n#+be");
    auto item = labelled("#+begin");
    EXPECT_EQ(completion_edit(text, item, 3, 7).range, (ByteRange{3, 7}));
    // An insert_text goes in at the cursor and replaces nothing: "#+be" followed by "gin" reads
    // "#+begin".
    item.insert_text = "gin";
    auto e = completion_edit(text, item, 3, 7);
    EXPECT_EQ(e.range, (ByteRange{7, 7}));
    EXPECT_EQ(e.text, "gin");
    // A text_edit wins over the insert_text still set, and its line and column positions are
    // turned into bytes: (1, 0)..(1, 4) is 3..7.
    item.text_edit = lsp::TextEdit{{{1, 0}, {1, 4}}, "#+BEGIN"};
    e = completion_edit(text, item, 3, 7);
    EXPECT_EQ(e.range, (ByteRange{3, 7}));
    EXPECT_EQ(e.text, "#+BEGIN");
    // Of the two ranges the second one decides, even though it lies on another line than the
    // query.
    item.text_edit = lsp::InsertReplaceEdit{"X", {{1, 0}, {1, 1}}, {{0, 0}, {0, 2}}};
    EXPECT_EQ(completion_edit(text, item, 3, 7).range, (ByteRange{0, 2}));
}

TEST(Definitions, OnlyThisBufferMovesTheCursor) {
    struct Case {
        std::string_view target, buffer;
        DefinitionRoute route;
    } cases[] = {
        {"file:///notes/a.org", "file:///notes/a.org", DefinitionRoute::Buffer},
        {"", "file:///notes/a.org", DefinitionRoute::Buffer},
        {"file:///notes/b.org", "file:///notes/a.org", DefinitionRoute::OpenerOnly},
        {"https://example.org/x", "", DefinitionRoute::Web},
        {"HTTP://example.org", "", DefinitionRoute::Web},
        {"javascript:alert(1)", "", DefinitionRoute::OpenerOnly},
        {"file:///etc/passwd", "", DefinitionRoute::OpenerOnly},
        {"httpx://x", "", DefinitionRoute::OpenerOnly},
    };
    for (const auto& c : cases) EXPECT_EQ(route_definition(c.target, c.buffer), c.route) << c.target;
    EXPECT_EQ(uri_scheme("HtTpS://x"), "https");
    EXPECT_EQ(uri_scheme("no scheme here"), "");
    // A scheme has to begin with a letter, so the colon alone is not enough.
    EXPECT_EQ(uri_scheme("1abc:x"), "");
}

}  // namespace
}  // namespace completion_test
}  // namespace input
