/*
 * Checks the emphasis toggle and the last-modified stamp on short literal texts. Table rows give a
 * text, a cursor and perhaps a selection, and the whole result is compared, new cursor included. A
 * second test feeds one toggle's output into the next to show that they undo each other. The stamp
 * checks use a fixed day, except for one that reads the clock.
 */
#include "org_core/org_ops/emphasis.hpp"

#include "org_ops_test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace org_ops_emphasis_test {

namespace {

using namespace org_ops;

// Cursor and selection are byte offsets into text; expected pairs the new text with the new
// cursor. A selection may run backwards: {12, 8} gives the same result as {8, 12}.
struct Case {
    const char* name;
    std::string text;
    std::size_t cursor;
    std::optional<Selection> selection;
    EmphasisKind kind;
    EditResult expected;
};

TEST(OrgOpsEmphasis, ToggleEmphasis) {
    const auto B = EmphasisKind::Bold;
    const auto I = EmphasisKind::Italic;
    // The cursor follows the text it stood in. The span in "Some *bold* text" covers 5 to 11: a
    // cursor at 8 goes to 7 because one marker before it is gone, one at 11 goes to 9 because both
    // are. A lone "*" cannot open and close at once, so selecting it wraps it.
    const Case cases[] = {
        {"wrap selection", "make it bold", 12, Selection{8, 12}, B, {"make it *bold*", 14}},
        {"markers inside selection", "make it *bold*", 14, Selection{8, 14}, B, {"make it bold", 12}},
        {"markers around selection", "make it *bold*", 13, Selection{9, 13}, B, {"make it bold", 12}},
        {"one-byte marker selection is wrapped", "a*b", 2, Selection{1, 2}, B, {"a***b", 4}},
        {"selection of two markers", "**", 2, Selection{0, 2}, B, {"", 0}},
        {"reversed selection", "make it bold", 8, Selection{12, 8}, B, {"make it *bold*", 14}},
        {"empty selection counts as none", "ab", 1, Selection{1, 1}, I, {"a//b", 2}},
        {"span around cursor", "Some *bold* text", 8, std::nullopt, B, {"Some bold text", 7}},
        {"cursor on opening marker", "Some *bold* text", 5, std::nullopt, B, {"Some bold text", 5}},
        {"cursor just inside opening", "Some *bold* text", 6, std::nullopt, B, {"Some bold text", 5}},
        {"cursor on closing marker", "Some *bold* text", 10, std::nullopt, B, {"Some bold text", 9}},
        {"cursor after closing marker", "Some *bold* text", 11, std::nullopt, B, {"Some bold text", 9}},
        {"other kind inserts", "Some *bold* text", 8, std::nullopt, I, {"Some *bo//ld* text", 9}},
        {"insert pair", "ab", 1, std::nullopt, I, {"a//b", 2}},
        {"no span without context", "a*b*c", 2, std::nullopt, B, {"a***b*c", 3}},
        {"cursor beyond text", "ab", 9, std::nullopt, EmphasisKind::Code, {"ab~~", 3}},
    };
    for (const auto& c : cases) {
        EditResult got = toggle_emphasis(c.text, c.cursor, c.selection, c.kind);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(org_ops_test::cursor_is_sound(got.text, got.cursor)) << c.name;
    }
}

TEST(OrgOpsEmphasis, ToggleTwiceRestores) {
    const std::string text = "caf\xC3\xA9 and more words here";
    // The cast relies on the six kinds having the values 0 to 5.
    for (int k = 0; k < 6; ++k) {
        auto kind = static_cast<EmphasisKind>(k);
        auto wrapped = toggle_emphasis(text, 0, Selection{0, 5}, kind);
        // The first word takes 5 bytes, its last letter needing two, and the markers add one on
        // each side, hence 0 to 7.
        auto back = toggle_emphasis(wrapped.text, wrapped.cursor, Selection{0, 7}, kind);
        EXPECT_EQ(back.text, text);
        // Without a selection: insert a pair, type into it, toggle again.
        const std::string words = "word  word";
        // Offset 5 lies between the two blanks, which then give the markers their context: the
        // second toggle sees "word *x* word".
        auto inserted = toggle_emphasis(words, 5, std::nullopt, kind);
        std::string with_content = inserted.text;
        with_content.insert(inserted.cursor, "x");
        auto removed = toggle_emphasis(with_content, inserted.cursor, std::nullopt, kind);
        const std::string expected = "word x word";
        EXPECT_EQ(removed.text, expected) << k;
    }
}

// tm_year counts from 1900 and tm_mon from 0, so 2 is March. Nothing here derives the weekday, so
// tm_wday must be set to match the date.
std::tm fixed_day() {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_wday = 5;
    return t;
}

TEST(OrgOpsEmphasis, LastModifiedStamp) {
    EXPECT_EQ(last_modified_stamp(fixed_day()), "<2025-03-14 Fri>");
    struct LmCase {
        const char* name;
        std::string text;
        std::optional<std::string> expected;
    };
    // Blanks after the colon are kept and the rest of the line is replaced, a carriage return
    // included. Without a matching line the result is empty, not the unchanged text.
    const LmCase cases[] = {
        {"replaces value", "#+LAST_MODIFIED: 2020-01-01", "#+LAST_MODIFIED: <2025-03-14 Fri>"},
        {"no space at end of text", "x\n#+last_modified:", "x\n#+last_modified:<2025-03-14 Fri>"},
        {"indented is not matched", " #+LAST_MODIFIED: x", std::nullopt},
        {"next line untouched", "#+LAST_MODIFIED:\nNext line", "#+LAST_MODIFIED:<2025-03-14 Fri>\nNext line"},
        {"only the first", "#+LAST_MODIFIED: a\n#+LAST_MODIFIED: b",
         "#+LAST_MODIFIED: <2025-03-14 Fri>\n#+LAST_MODIFIED: b"},
        {"CR LF", "#+LAST_MODIFIED: a\r\nx\r\n", "#+LAST_MODIFIED: <2025-03-14 Fri>\nx\r\n"},
        {"tabs kept", "#+Last_Modified:\t\told", "#+Last_Modified:\t\t<2025-03-14 Fri>"},
        {"none", "#+TITLE: x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(update_last_modified(c.text, fixed_day()), c.expected) << c.name;
    // The clock-reading form gives a stamp of the same shape.
    auto now = update_last_modified("#+LAST_MODIFIED:");
    ASSERT_TRUE(now);
    // The date depends on the day of the run, so the length alone is compared.
    EXPECT_EQ(now->size(), std::string("#+LAST_MODIFIED:<2025-03-14 Fri>").size());
}

}  // namespace

}  // namespace org_ops_emphasis_test
