// Random editing sessions: selections stay on character boundaries inside the
// text, and undoing everything gives the first text back, redoing everything
// the last one.

#include <gtest/gtest.h>

#include <random>

#include "base/input/input_core.hpp"

namespace input {
namespace input_core_random_test {
namespace {

// Keeps the clipboard in memory, so that copy, cut and paste within a session see each other's
// text. It starts empty, so an early paste finds nothing.
struct ClipHost : InputHost {
    std::optional<ClipboardItem> clip;
    std::optional<ClipboardItem> read_clipboard() override { return clip; }
    void write_clipboard(std::string t) override { clip = ClipboardItem{std::move(t)}; }
};

// The ASSERT macros return only from this helper, so a caller that must stop has to ask
// HasFatalFailure itself.
void check_selections(const InputCore& c, int step) {
    ASSERT_GE(c.selections.size(), 1u);
    for (const Selection& s : c.selections.all()) {
        ASSERT_LE(s.start, s.end) << step;
        ASSERT_LE(s.end, c.text.len()) << step;
        ASSERT_TRUE(c.text.is_char_boundary(s.start)) << step;
        ASSERT_TRUE(c.text.is_char_boundary(s.end)) << step;
    }
    if (c.marked_range) {
        ASSERT_LE(c.marked_range->end, c.text.len()) << step;
    }
}

// Runs 300 random edits on one field, then undoes and redoes everything. The seed alone decides
// the session, so a reported kind and seed replay it.
void run_session(FieldKind kind, unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, and n must not be 0. A plain remainder gives the same picks with every
    // standard library, which the standard distributions do not promise.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // The mix has one-byte and multi-byte characters, both line endings, and brackets and a quote
    // that can set off auto-closing.
    const char* pieces[] = {"a", "b", "\xC3\xA9", "\xF0\x9F\x98\x80", " ", "\n", "\r\n", "(", ")", "\"", "xy"};
    ClipHost host;
    InputCore c(kind, &host);
    c.language_config = std::make_shared<const LanguageConfig>(LanguageConfig::make_default());
    c.default_value("start \xE4\xB8\xAD\r\ntext");
    // Read back from the core, so the final comparison holds whatever this kind of field makes of
    // the literal.
    std::string initial = c.text.to_string();
    for (int step = 0; step < 300; ++step) {
        std::size_t op = pick(16);
        std::string before_text = c.text.to_string();
        switch (op) {
            case 0: case 1: case 2: c.replace_text_in_range(std::nullopt, pieces[pick(std::size(pieces))]); break;
            case 3: c.backspace(); break;
            case 4: c.delete_forward(); break;
            case 5: c.left(); break;
            case 6: c.right(); break;
            case 7: c.select_left(); break;
            case 8: c.select_right(); break;
            case 9: c.move_to_with_affinity(pick(c.text.len() + 1), false); break;
            case 10:
                // The random offset may fall inside a character, hence clip_cursor. The new cursor
                // may also land on an existing selection, so the merge has to follow.
                c.selections.add(Selection::cursor(c.selections.take_id(), clip_cursor(c.text, pick(c.text.len() + 1))));
                c.selections.merge_overlapping();
                break;
            case 11:
                c.replace_and_mark_text_in_range(std::nullopt, pieces[pick(3)], std::nullopt);
                if (pick(2)) c.replace_and_mark_text_in_range(std::nullopt, "\xE3\x81\x8B", std::nullopt);
                // Each composition ends within its own step, in one of three ways: emptied, kept
                // by unmarking, or replaced by committed text. No later operation starts with
                // marked text left over.
                if (pick(3) == 0) c.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
                else if (pick(2)) c.unmark_text();
                else c.replace_text_in_range(std::nullopt, "\xE3\x81\x8B");
                break;
            case 12: c.copy(); c.paste(); break;
            case 13: c.delete_previous_word(); break;
            case 14: c.home(); c.select_to_end_of_line(); break;
            case 15: c.cut(); break;
        }
        check_selections(c, step);
        // The flag stays set for the rest of the test, so after one failure the following sessions
        // stop at their first step; the first message is the one to study.
        if (::testing::Test::HasFatalFailure()) FAIL() << "kind " << int(kind) << " seed " << seed << " op " << op << " text [" << before_text << "] -> [" << c.text.to_string() << "]";
    }
    c.unmark_text();
    std::string last = c.text.to_string();
    // The guard ends the loop if an undo ever fails to shrink the stack, so the test fails below
    // instead of hanging.
    for (int guard = 0; guard < 1000 && !c.undo_manager.undo_stack().empty(); ++guard) {
        c.undo();
        // Step -1 in a message marks a failure during the undo phase.
        check_selections(c, -1);
    }
    EXPECT_EQ(c.text.to_string(), initial) << "seed " << seed;
    for (int guard = 0; guard < 1000 && !c.undo_manager.redo_stack().empty(); ++guard) c.redo();
    EXPECT_EQ(c.text.to_string(), last) << "seed " << seed;
}

TEST(InputCoreRandom, SessionsUndoAndRedoToTheirEnds) {
    for (FieldKind kind : {FieldKind::SingleLine, FieldKind::Textarea, FieldKind::Editor})
        for (unsigned seed = 1; seed <= 6; ++seed) run_session(kind, seed);
}

}  // namespace
}  // namespace input_core_random_test
}  // namespace input
