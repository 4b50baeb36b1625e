/*
 * Drives an InputCore without a window and checks text, cursors, undo entries and change events
 * after each kind of edit. Field pairs a core with a RecordingHost, which stores the events and
 * the clipboard and answers the core's questions about syntax and row layout. A test sets cursors
 * or flags, sends edits through the core, and reads results from both sides. Offsets are bytes in
 * UTF-8 text except where a Utf16Range is used, so a character can be three bytes but one unit.
 */
#include "base/input/input_core.hpp"

#include <gtest/gtest.h>

#include "fake_rows.hpp"

namespace input {
namespace input_core_test {
namespace {

// Records what the core tells its surroundings.
struct RecordingHost : InputHost {
    std::vector<InputEvent> events;
    std::optional<ClipboardItem> clipboard;
    int typed_hooks = 0;
    // One answer for every offset; a test changes it to put the whole text into, say, a comment.
    SyntaxContext context = SyntaxContext::Code;
    // Borrowed. While it is null the core has to move by text lines instead of laid-out rows.
    const RowLayout* rows = nullptr;

    void emit(const InputEvent& e) override { events.push_back(e); }
    void on_text_typed(ByteRange, std::string_view) override { ++typed_hooks; }
    SyntaxContext syntax_context_at(const Rope&, std::size_t) override { return context; }
    const RowLayout* row_layout() const override { return rows; }
    std::optional<ClipboardItem> read_clipboard() override { return clipboard; }
    void write_clipboard(std::string t) override { clipboard = ClipboardItem{std::move(t)}; }
    std::size_t changes() const {
        return std::count(events.begin(), events.end(), InputEvent::change());
    }
};

// The core is built with the host's address, so host must be declared, and thereby constructed,
// before core.
struct Field {
    RecordingHost host;
    InputCore core;
    explicit Field(FieldKind kind, std::string_view initial = "") : core(kind, &host) {
        core.default_value(initial);
        if (kind == FieldKind::Editor)
            core.language_config = std::make_shared<const LanguageConfig>(LanguageConfig::make_default());
    }
    std::string text() const { return core.text.to_string(); }
    void cursors(std::vector<std::size_t> at) {
        std::vector<Selection> list;
        // The first cursor gets id 0 and the rest 101, 102 and so on, so the ids are distinct and
        // the first one listed can be recognised as the original.
        for (std::size_t i = 0; i < at.size(); ++i) list.push_back(Selection::cursor(i == 0 ? 0 : 100 + i, at[i]));
        core.selections.replace_all(list);
    }
    // No range means "where the input is now": at the selections, or over the marked text during a
    // composition.
    void type(std::string_view t) { core.replace_text_in_range(std::nullopt, t); }
    // Sorted, because selections are not kept in text order; the active one can come first while
    // lying furthest back.
    std::vector<std::size_t> heads() const {
        std::vector<std::size_t> out;
        for (const auto& s : core.selections.all()) out.push_back(s.head());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(InputCore, NewFieldState) {
    Field f(FieldKind::SingleLine);
    EXPECT_EQ(f.core.selections.size(), 1u);
    EXPECT_EQ(f.core.selections.active(), Selection::cursor(0, 0));
    EXPECT_TRUE(f.core.soft_wrap);
    EXPECT_TRUE(f.core.emit_change_events);
}

TEST(InputCore, MultiCursorTypingIsOneBatchAndOneChangeEvent) {
    for (FieldKind kind : {FieldKind::Textarea, FieldKind::Editor}) {
        Field f(kind, "ab");
        f.cursors({1, 2});
        f.type("x");
        EXPECT_EQ(f.text(), "axbx");
        // The cursor at 1 moves to 2. The one at 2 moves by its own insertion and the one before
        // it, so it ends at 4.
        EXPECT_EQ(f.heads(), (std::vector<std::size_t>{2, 4}));
        EXPECT_EQ(f.host.changes(), 1u);
        ASSERT_EQ(f.core.undo_manager.undo_stack().size(), 1u);
        EXPECT_EQ(f.core.undo_manager.undo_stack().back().kind, UndoKind::Typing);
        f.type("y");
        EXPECT_EQ(f.text(), "axybxy");
        EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 1u);  // merged batch
        f.core.undo();
        EXPECT_EQ(f.text(), "ab");
        // One undo takes back both keystrokes at both places and restores the cursors from before
        // the first.
        EXPECT_EQ(f.heads(), (std::vector<std::size_t>{1, 2}));
        f.core.redo();
        EXPECT_EQ(f.text(), "axybxy");
    }
}

TEST(InputCore, TypingMergesUntilTheCursorMoves) {
    Field f(FieldKind::Textarea);
    for (const char* c : {"a", "b", "c"}) f.type(c);
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 1u);
    f.core.undo();
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(f.core.selections.active().head(), 0u);
    f.type("ab");
    f.type("\n");
    f.type("cd");
    // The line break does not merge with its neighbours: "ab", the break and "cd" make three
    // entries.
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 3u);
    f.core.left();
    // The cursor is back at the same offset, yet the movement itself has ended the run, so "e"
    // opens a fourth entry.
    f.core.right();
    f.type("e");
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 4u);
}

TEST(InputCore, RangedReplacementPlacesCursorsAndKeepsIdentity) {
    Field f(FieldKind::Textarea, "hello");
    f.cursors({5});
    // The first edit listed supplies the active cursor, although it lies later in the text. Its
    // head is 7: offset 5, plus one for "!" and one for the ">" inserted before it.
    f.core.replace_text_in_ranges({{{5, 5}, "!"}, {{0, 0}, ">"}});
    EXPECT_EQ(f.text(), ">hello!");
    ASSERT_EQ(f.core.selections.size(), 2u);
    EXPECT_EQ(f.core.selections.active(), Selection::cursor(0, 7));
    EXPECT_EQ(f.core.selections.all()[1].head(), 1u);
    EXPECT_EQ(f.host.changes(), 1u);

    Field g(FieldKind::Textarea, "abc");
    g.core.selections.replace_all({Selection{std::nullopt, 0, 1, 2, false}});
    g.core.replace_text_in_ranges({{{0, 1}, "X"}});
    EXPECT_EQ(g.text(), "Xbc");
    ASSERT_EQ(g.core.selections.size(), 1u);
    // The selection was 1..2 but the edit covers 0..1, and the cursor left behind has a new id. In
    // the case above, the edit at the cursor itself kept id 0.
    EXPECT_NE(g.core.selections.active().id, 0u);
    EXPECT_EQ(g.core.selections.active().head(), 1u);

    Field h(FieldKind::Textarea, "abc");
    // The end 10 is cut to the length 3, so "bc" is replaced and the head lands at 1 + 1 = 2.
    h.core.replace_text_in_ranges({{{1, 10}, "Z"}});
    EXPECT_EQ(h.text(), "aZ");
    EXPECT_EQ(h.core.selections.active().head(), 2u);

    Field empty(FieldKind::Textarea, "abc");
    empty.core.undo_manager.pending_kind = UndoKind::Typing;
    empty.core.replace_text_in_ranges({});
    EXPECT_EQ(empty.host.changes(), 0u);
    // An empty list must leave the pending kind in place for the edit that follows.
    EXPECT_TRUE(empty.core.undo_manager.pending_kind);
}

TEST(InputCore, AutoCloseAndSkipOver) {
    Field f(FieldKind::Editor, "f");
    f.cursors({1});
    f.type("(");
    EXPECT_EQ(f.text(), "f()");
    // The cursor sits between the brackets, and the closer is remembered as one that was not
    // typed.
    EXPECT_EQ(f.core.selections.active().head(), 2u);
    EXPECT_EQ(f.core.auto_closed_pairs.all().size(), 1u);
    // Taken before the closer is typed, to show that stepping over it only moves the cursor: no
    // event and no undo entry.
    std::size_t changes = f.host.changes(), entries = f.core.undo_manager.undo_stack().size();
    f.type(")");
    EXPECT_EQ(f.text(), "f()");
    EXPECT_EQ(f.core.selections.active().head(), 3u);
    EXPECT_EQ(f.host.changes(), changes);
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), entries);

    Field g(FieldKind::Editor, "x");  // before a letter: no closer
    g.type("(");
    EXPECT_EQ(g.text(), "(x");
    Field text_area(FieldKind::Textarea, "f");
    text_area.cursors({1});
    text_area.type("(");
    EXPECT_EQ(text_area.text(), "f(");
    Field silent(FieldKind::Editor, "");
    // The silent path skips both the closer and the typed hook, even in an editor.
    silent.core.replace_text_in_range_silent(std::nullopt, "(");
    EXPECT_EQ(silent.text(), "(");
    EXPECT_EQ(silent.host.typed_hooks, 0);
}

TEST(InputCore, TypingInsideAnAutoClosedPairIsASecondEntry) {
    Field f(FieldKind::Editor);
    f.type("(");
    f.type("a");
    EXPECT_EQ(f.text(), "(a)");
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 2u);
    // The tracked closer moves with the text: it was at 1..2 and "a" pushed it to 2..3.
    EXPECT_EQ(f.core.auto_closed_pairs.all().front().close, (ByteRange{2, 3}));
    f.core.undo();
    EXPECT_EQ(f.text(), "()");
    f.core.undo();
    EXPECT_EQ(f.text(), "");
    // Undo and redo must carry the pair list along with the text. A stale pair would point at a
    // bracket that is gone, and a lost one would stop the closer from being skipped after a redo.
    EXPECT_TRUE(f.core.auto_closed_pairs.empty());
    f.core.redo();
    EXPECT_EQ(f.text(), "()");
    EXPECT_EQ(f.core.auto_closed_pairs.all().size(), 1u);
}

TEST(InputCore, BackspaceDeletesAnAutoClosedPair) {
    Field f(FieldKind::Editor, "f");
    f.cursors({1});
    f.type("(");
    // The opener and its closer go in one entry, so the single undo below brings both back.
    EXPECT_TRUE(f.core.backspace());
    EXPECT_EQ(f.text(), "f");
    EXPECT_EQ(f.core.selections.active().head(), 1u);
    f.core.undo();
    EXPECT_EQ(f.text(), "f()");
    // Typed by hand, in a comment, with a pair restricted there: only the opener goes.
    Field c(FieldKind::Editor, "()");
    c.core.language_config = std::make_shared<const LanguageConfig>(
        LanguageConfig::make_default().with_auto_closing_pairs({{"(", ")", {SyntaxContext::Comment}}}));
    c.host.context = SyntaxContext::Comment;
    c.cursors({1});
    c.core.backspace();
    EXPECT_EQ(c.text(), ")");
}

TEST(InputCore, CompositionIsOneEntryWithoutChangeEvents) {
    for (FieldKind kind : {FieldKind::SingleLine, FieldKind::Textarea, FieldKind::Editor}) {
        // The typed "a" leaves an entry on the stack, which shows that the composition does not
        // merge into earlier typing.
        Field f(kind, "x");
        f.cursors({1});
        f.type("a");
        std::size_t entries = f.core.undo_manager.undo_stack().size();
        std::size_t changes = f.host.changes();
        f.core.replace_and_mark_text_in_range(std::nullopt, "k", std::nullopt);
        f.core.replace_and_mark_text_in_range(std::nullopt, "ka", std::nullopt);
        // Each call replaces the previous marked text, so only the last piece remains. It starts
        // at 2 and is one UTF-16 unit but three bytes, which gives the marked range 2..3 and the
        // cursor at 5.
        f.core.replace_and_mark_text_in_range(std::nullopt, "\xE3\x81\x8B", std::nullopt);
        EXPECT_EQ(f.host.changes(), changes);
        EXPECT_EQ(f.core.marked_text_range(), (Utf16Range{2, 3}));
        EXPECT_EQ(f.core.cursor(), 5u);
        // Without a range the commit replaces the marked text instead of adding to it. Only now is
        // the single change event sent.
        f.core.replace_text_in_range(std::nullopt, "\xE3\x81\x8B");
        EXPECT_EQ(f.text(), "xa\xE3\x81\x8B");
        EXPECT_FALSE(f.core.marked_range);
        EXPECT_EQ(f.host.changes(), changes + 1);
        EXPECT_EQ(f.core.undo_manager.undo_stack().size(), entries + 1);
        // A depth of 0 means that the group opened for the composition was closed; otherwise later
        // edits would still be collected into it.
        EXPECT_EQ(f.core.undo_manager.depth(), 0u);
        f.core.undo();
        EXPECT_EQ(f.text(), "xa");
    }
}

TEST(InputCore, CancelledCompositionLeavesNoEntry) {
    Field f(FieldKind::Textarea, "ab");
    f.cursors({1});
    f.core.replace_and_mark_text_in_range(std::nullopt, "n", std::nullopt);
    // Empty marked text ends the composition. Since the text is back where it began, nothing may
    // reach the undo stack, and the group must still be closed.
    f.core.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
    EXPECT_EQ(f.text(), "ab");
    EXPECT_FALSE(f.core.marked_range);
    EXPECT_EQ(f.core.selections.active().head(), 1u);
    EXPECT_TRUE(f.core.undo_manager.undo_stack().empty());
    EXPECT_EQ(f.core.undo_manager.depth(), 0u);
}

TEST(InputCore, UnmarkKeepsTextAndStartsANewEntry) {
    Field f(FieldKind::Textarea);
    f.cursors({0, 0});
    // Puts an extra cursor at offset 0 to show that a composition goes on with a single selection.
    f.core.selections.add(Selection::cursor(9, 0));
    f.core.replace_and_mark_text_in_range(std::nullopt, "n", std::nullopt);
    EXPECT_EQ(f.core.selections.size(), 1u);
    // The "n" stays as ordinary text and its entry is finished, so the "x" below cannot merge into
    // it.
    f.core.unmark_text();
    f.type("x");
    EXPECT_EQ(f.text(), "nx");
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 2u);
}

TEST(InputCore, InputMethodRangesAreNormalised) {
    Field f(FieldKind::Textarea, "a\xF0\x9F\x98\x80" "b");
    // The emoji takes UTF-16 units 1 and 2 and bytes 1 to 4. Unit 2 is its middle, so the start
    // drops back to byte 1, while unit 3 is byte 5.
    EXPECT_EQ(f.core.range_from_utf16({2, 3}), (ByteRange{1, 5}));
    EXPECT_EQ(f.core.range_to_utf16({1, 5}), (Utf16Range{1, 3}));
    Field five(FieldKind::Textarea, "abcde");
    EXPECT_EQ(five.core.range_from_utf16({0, 1000}), (ByteRange{0, 5}));
    EXPECT_EQ(five.core.range_to_utf16({7, 9}), (Utf16Range{5, 5}));
    Utf16Range adjusted;
    // The adjusted range tells the caller which part the text really came from: 3..99 was cut to
    // 3..5.
    EXPECT_EQ(five.core.text_for_range({3, 99}, &adjusted), "de");
    EXPECT_EQ(adjusted, (Utf16Range{3, 5}));
    // Reversed ends are swapped first, so this reads 1..4.
    EXPECT_EQ(five.core.text_for_range({4, 1}, &adjusted), "bcd");
    five.core.replace_text_in_range(Utf16Range{4, 2}, "X");  // reversed
    EXPECT_EQ(five.text(), "abXe");
    five.core.replace_text_in_range(Utf16Range{50, 60}, "!");  // past the end
    EXPECT_EQ(five.text(), "abXe!");
    // The text is "abXe!", so 9..1 becomes 1..5 and everything after "a" is replaced. The second
    // range counts from the start of the marked text: 1..0 becomes 0..1, then 1..2 in the whole
    // text.
    five.core.replace_and_mark_text_in_range(Utf16Range{9, 1}, "m", Utf16Range{1, 0});
    EXPECT_EQ(five.text(), "am");
    EXPECT_EQ(five.core.selected_text_range(), (Utf16Range{1, 2}));
}

TEST(InputCore, SetValuePerMode) {
    struct Case {
        FieldKind kind;
        std::size_t cursor;
    } cases[] = {{FieldKind::SingleLine, 5}, {FieldKind::Textarea, 5}, {FieldKind::Editor, 0}};
    for (const auto& c : cases) {
        Field f(c.kind, "old");
        // set_value works on a disabled field and must leave the flag as it found it.
        f.core.disabled = true;
        f.cursors({1, 2});
        f.core.set_value("hello");
        EXPECT_EQ(f.text(), "hello");
        EXPECT_TRUE(f.core.disabled);
        EXPECT_EQ(f.host.changes(), 0u);
        // Setting a value is not an edit by the user: it sends no change event and cannot be
        // undone.
        EXPECT_TRUE(f.core.undo_manager.undo_stack().empty());
        EXPECT_EQ(f.core.selections.size(), 1u);
        EXPECT_EQ(f.core.selections.active().head(), c.cursor);
    }
    Field number(FieldKind::SingleLine);
    number.core.mask_pattern = MaskPattern::number(U',', std::nullopt);
    number.core.set_value("1234");
    EXPECT_EQ(number.text(), "1,234");
    // The default value is normalised too: the two three-byte characters come back as the plain
    // digits "12".
    number.core.default_value("\xEF\xBC\x91\xEF\xBC\x92");
    EXPECT_EQ(number.text(), "12");
}

TEST(InputCore, UndoAndRedoDoNothingWhileDisabledOrReadOnly) {
    Field f(FieldKind::Textarea);
    f.type("abc");
    f.core.read_only = true;
    f.core.undo();
    EXPECT_EQ(f.text(), "abc");
    // A refused undo must not use up its entry; it still works once the flag is cleared.
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 1u);
    f.core.read_only = false;
    f.core.undo();
    EXPECT_EQ(f.text(), "");
    f.core.disabled = true;
    f.core.redo();
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(f.core.undo_manager.redo_stack().size(), 1u);
}

TEST(InputCore, ProgrammaticEditsWorkWhenDisabled) {
    Field f(FieldKind::Textarea, "ab");
    f.core.read_only = true;
    // Typing respects read_only, whereas insert, replace_text and clean below are calls from the
    // program and go through with the flag still set.
    f.type("x");
    EXPECT_EQ(f.text(), "ab");
    f.core.insert("x");
    EXPECT_EQ(f.text(), "xab");
    f.core.replace_text("new");
    EXPECT_EQ(f.text(), "new");
    EXPECT_TRUE(f.core.read_only);
    f.core.clean();
    EXPECT_EQ(f.text(), "");
    // Undo is refused in a read-only field, so the flag has to go first. The undo then takes back
    // only the clean.
    f.core.read_only = false;
    f.core.undo();
    EXPECT_EQ(f.text(), "new");
}

TEST(InputCore, InsertGoesToTheActiveCursorOnly) {
    Field f(FieldKind::Textarea, "abcd");
    f.cursors({1, 3});
    f.core.insert("XY");
    EXPECT_EQ(f.text(), "aXYbcd");
    // The second cursor is dropped, and the active one stands after the insertion at 1 + 2 = 3.
    EXPECT_EQ(f.heads(), (std::vector<std::size_t>{3}));
}

TEST(InputCore, MovementOverCrLfWideCharactersAndEmoji) {
    Field f(FieldKind::Textarea, "a\r\nb\xE4\xB8\xAD\xF0\x9F\x98\x80");
    f.cursors({0});
    std::vector<std::size_t> stops;
    while (f.core.right()) stops.push_back(f.core.cursor());
    // CR and LF count as one stop, so the cursor goes from 1 to 3. The three-byte character gives
    // 4 to 7 and the emoji 7 to 11. The loop ends because right() returns false once nothing
    // moves.
    EXPECT_EQ(stops, (std::vector<std::size_t>{1, 3, 4, 7, 11}));
    stops.clear();
    while (f.core.left()) stops.push_back(f.core.cursor());
    EXPECT_EQ(stops, (std::vector<std::size_t>{7, 4, 3, 1, 0}));
    f.core.set_selected_range({0, 2});  // an end between CR and LF goes before the CR
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{0, 1}));
    f.core.set_selected_range({10, 4});
    // The ends were given backwards, so the range is stored in order and the direction is kept in
    // the flag.
    EXPECT_TRUE(f.core.selections.active().reversed);
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{4, 7}));  // 10 falls inside the emoji
}

TEST(InputCore, CursorsMoveTogetherAndMergeAtLineStart) {
    Field f(FieldKind::Textarea, "abcdef");
    f.cursors({3, 4});
    f.core.left();
    EXPECT_EQ(f.heads(), (std::vector<std::size_t>{2, 3}));
    f.core.left();
    f.core.left();
    EXPECT_EQ(f.heads(), (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(f.core.left());  // two cursors: the one at 0 stays
    // The cursor at 1 moves to 0, meets the one that stayed, and the two merge.
    EXPECT_EQ(f.heads(), (std::vector<std::size_t>{0}));
    Field g(FieldKind::Textarea, "ab");
    g.cursors({0});
    // False tells the caller that the key did nothing here and may be handled elsewhere.
    EXPECT_FALSE(g.core.left());
    g.core.selections.replace_all({Selection{std::nullopt, 0, 0, 2, false}});
    // With a selection, left goes to its start instead of one character back, and counts as
    // handled even at offset 0.
    EXPECT_TRUE(g.core.left());
    EXPECT_EQ(g.core.cursor(), 0u);
}

TEST(InputCore, ShiftUpAndDownExtendByRowsAtThePreferredColumn) {
    Field f(FieldKind::Textarea, "long line\nab\nlong line");
    // The host only borrows the rows, so they must live as long as the movements that use them.
    testing::FakeRows rows(f.core.text);
    f.host.rows = &rows;
    f.cursors({17});  // row 2, column 4
    f.core.select_up();
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{12, 17}));  // end of the short row
    f.core.select_up();
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{4, 17}));  // back at column 4
    // There is no row above, so the head goes to the very start of the text.
    f.core.select_up();
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{0, 17}));
    f.core.select_down();
    f.core.select_down();
    f.core.select_down();
    // More steps than there are rows: the head passes the anchor at 17 and stops at the end of the
    // text, 13 + 9 = 22.
    f.core.select_down();
    EXPECT_EQ(f.core.selections.active().range(), (ByteRange{17, 22}));

    Field no_layout(FieldKind::Textarea, "abcd\nxy\nabcd");
    no_layout.cursors({3});
    no_layout.core.select_down();
    // Without a layout the text's own lines serve as rows. Column 3 is past the end of "xy", which
    // starts at 5, so the head stops at 7.
    EXPECT_EQ(no_layout.core.selections.active().range(), (ByteRange{3, 7}));
    Field single(FieldKind::SingleLine, "ab");
    single.core.select_up();
    EXPECT_TRUE(single.core.selections.active().is_empty());
}

TEST(InputCore, DeletionCommands) {
    struct Case {
        const char* name;
        FieldKind kind;
        const char* text;
        std::size_t cursor;
        // A pointer to member lets each row name the command it runs.
        void (InputCore::*command)();
        const char* after;
    } cases[] = {
        {"delete crlf", FieldKind::Textarea, "a\r\nb", 1, &InputCore::delete_forward, "ab"},
        {"delete at end", FieldKind::Textarea, "ab", 2, &InputCore::delete_forward, "ab"},
        {"line start joins", FieldKind::Textarea, "a\nb", 2, &InputCore::delete_to_beginning_of_line, "ab"},
        {"line start at 0", FieldKind::Textarea, "a\nb", 0, &InputCore::delete_to_beginning_of_line, "a\nb"},
        {"line end joins", FieldKind::Textarea, "a\nb", 1, &InputCore::delete_to_end_of_line, "ab"},
        {"line end at end", FieldKind::Textarea, "a\nb", 3, &InputCore::delete_to_end_of_line, "a\nb"},
        {"line end keeps lf", FieldKind::Textarea, "a\r\nb", 0, &InputCore::delete_to_end_of_line, "\nb"},
        {"single start", FieldKind::SingleLine, "abcd", 2, &InputCore::delete_to_beginning_of_line, "cd"},
        {"single end", FieldKind::SingleLine, "abcd", 2, &InputCore::delete_to_end_of_line, "ab"},
        {"previous word", FieldKind::Textarea, "foo bar", 7, &InputCore::delete_previous_word, "foo "},
        {"next word", FieldKind::Textarea, "foo bar", 0, &InputCore::delete_next_word, " bar"},
    };
    // At a line's edge the line commands delete the break and join the lines. From 0 in "a\r\nb"
    // the line end counts as just before the LF, so the CR goes with the "a" and the LF stays.
    for (const auto& c : cases) {
        Field f(c.kind, c.text);
        f.cursors({c.cursor});
        (f.core.*c.command)();
        EXPECT_EQ(f.text(), c.after) << c.name;
    }
    Field f(FieldKind::Textarea, "a\r\nb");
    f.cursors({3});
    // The cursor is after the LF, and one backspace removes both bytes of the break.
    f.core.backspace();
    EXPECT_EQ(f.text(), "ab");
    Field at_end(FieldKind::Textarea, "ab");
    at_end.cursors({2});
    at_end.core.delete_forward();
    // A deletion with nothing to delete must not leave an empty entry, or one undo would seem to
    // do nothing.
    EXPECT_TRUE(at_end.core.undo_manager.undo_stack().empty());
}

TEST(InputCore, BackspaceKindsAndMerging) {
    Field f(FieldKind::Textarea, "abcdef");
    f.cursors({6});
    EXPECT_FALSE(Field(FieldKind::Textarea, "x").core.backspace());  // cursor at 0 propagates
    // Backspaces in a row merge, so the single undo below restores all three letters and the
    // cursor at 6.
    for (int i = 0; i < 3; ++i) f.core.backspace();
    EXPECT_EQ(f.text(), "abc");
    ASSERT_EQ(f.core.undo_manager.undo_stack().size(), 1u);
    f.core.undo();
    EXPECT_EQ(f.text(), "abcdef");
    EXPECT_EQ(f.core.cursor(), 6u);
    f.cursors({1});
    for (int i = 0; i < 3; ++i) f.core.delete_forward();
    EXPECT_EQ(f.text(), "aef");
    f.core.undo();
    EXPECT_EQ(f.core.cursor(), 1u);
    f.core.backspace();
    f.core.delete_forward();
    // The directions do not merge: one backspace and one forward delete make two entries.
    EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 2u);

    Field two(FieldKind::Textarea, "abcd");
    two.cursors({2, 4});
    two.core.backspace();
    EXPECT_EQ(two.text(), "ac");
    EXPECT_EQ(two.core.undo_manager.undo_stack().back().kind, UndoKind::Backspace);
    Field mixed(FieldKind::Textarea, "abcdef");
    mixed.core.selections.replace_all({Selection::cursor(0, 6), Selection{std::nullopt, 1, 0, 2, false}});
    mixed.core.backspace();
    EXPECT_EQ(mixed.text(), "cde");
    // One cursor deletes "f" while the real selection 0..2 deletes "ab". Removing selected text
    // makes the whole batch unmergeable, even though another cursor did a plain backspace.
    EXPECT_EQ(mixed.core.undo_manager.undo_stack().back().kind, UndoKind::NoMerge);
}

TEST(InputCore, CopyCutAndPaste) {
    Field f(FieldKind::Textarea, "0123456789");
    f.core.copy();
    // Copying with nothing selected must not overwrite the clipboard.
    EXPECT_FALSE(f.host.clipboard);
    f.core.selections.replace_all({Selection{std::nullopt, 0, 5, 8, false}, Selection{std::nullopt, 1, 0, 2, false}});
    f.core.copy();
    // The pieces follow their order in the text, not in the selection list, and are joined with a
    // line break.
    EXPECT_EQ(f.host.clipboard->text, "01\n567");

    Field masked(FieldKind::SingleLine, "secret");
    masked.core.masked = true;
    masked.core.select_all();
    // A known value, to prove that cutting from a masked field neither deletes nor leaks the
    // hidden text.
    masked.host.clipboard = ClipboardItem{"before"};
    masked.core.cut();
    EXPECT_EQ(masked.text(), "secret");
    EXPECT_EQ(masked.host.clipboard->text, "before");

    Field read_only(FieldKind::Textarea, "keep");
    read_only.core.read_only = true;
    read_only.core.select_all();
    // In a read-only field cut still copies, but deletes nothing.
    read_only.core.cut();
    EXPECT_EQ(read_only.host.clipboard->text, "keep");
    EXPECT_EQ(read_only.text(), "keep");

    Field no_text(FieldKind::Textarea, "abc");
    no_text.core.select_all();
    // A clipboard item may hold no text. Paste must then do nothing at all, not replace the
    // selection with an empty string.
    no_text.host.clipboard = ClipboardItem{std::nullopt};
    no_text.core.paste();
    EXPECT_EQ(no_text.text(), "abc");
    EXPECT_EQ(no_text.core.selections.active().range(), (ByteRange{0, 3}));

    Field cut(FieldKind::Textarea, "abc");
    cut.core.select_all();
    cut.core.cut();
    EXPECT_EQ(cut.text(), "");
    EXPECT_EQ(cut.host.clipboard->text, "abc");
}

TEST(InputCore, PasteDistributionOverCursors) {
    // When the clip has as many lines as there are cursors, each cursor gets one line; otherwise
    // each gets the whole clip. "a\n" counts as two lines, the second empty, which gives "a--".
    // The split is at LF alone, so the CR stays with "x".
    struct Case {
        const char* clip;
        std::size_t cursors;
        const char* after;
    } cases[] = {
        {"a\nb\nc", 3, "a-b-c"},
        {"a\nb\nc", 2, "a\nb\nc-a\nb\nc-"},
        {"a\n", 2, "a--"},
        {"x\r\ny", 2, "x\r-y-"},
    };
    for (const auto& c : cases) {
        Field f(FieldKind::Textarea, c.cursors == 3 ? "--" : "--");
        // The three cursors are listed out of order on purpose: the lines must still be handed out
        // by position in the text, giving "a-b-c".
        std::vector<std::size_t> at = c.cursors == 3 ? std::vector<std::size_t>{2, 0, 1} : std::vector<std::size_t>{0, 1};
        f.cursors(at);
        f.host.clipboard = ClipboardItem{c.clip};
        f.core.paste();
        EXPECT_EQ(f.text(), c.after) << c.clip;
        // However many cursors take part, the paste is a single undo step.
        EXPECT_EQ(f.core.undo_manager.undo_stack().size(), 1u) << c.clip;
    }
    Field single(FieldKind::SingleLine);
    single.host.clipboard = ClipboardItem{"a\nb"};
    single.core.paste();
    EXPECT_EQ(single.text(), "ab");
}

TEST(InputCore, SingleLineValidationAndMask) {
    Field f(FieldKind::SingleLine, "12");
    f.core.pattern = platform::regex::Regex("^[0-9]+$");
    f.cursors({2});
    f.type("x");
    EXPECT_EQ(f.text(), "12");
    EXPECT_EQ(f.host.changes(), 0u);
    // Refused input leaves no trace: no event and no entry.
    EXPECT_TRUE(f.core.undo_manager.undo_stack().empty());
    f.core.select_all();
    // Emptying the field is allowed although the pattern asks for at least one digit; otherwise
    // the user could not clear it.
    f.core.backspace();
    EXPECT_EQ(f.text(), "");
    f.type("a\r\nb");
    EXPECT_EQ(f.text(), "");  // refused: the empty value was valid

    Field invalid(FieldKind::SingleLine, "ab");
    invalid.core.pattern = platform::regex::Regex("^[0-9]+$");
    invalid.cursors({2});
    invalid.type("c");
    EXPECT_EQ(invalid.text(), "abc");  // already invalid: not blocked

    Field number(FieldKind::SingleLine, "123");
    // Set after the initial value, so the text is still a plain "123" until the next edit.
    number.core.mask_pattern = MaskPattern::number(U',', std::nullopt);
    number.cursors({3});
    number.type("4");
    EXPECT_EQ(number.text(), "1,234");
    // The cursor would be at 4 after the digit; the added comma moves it to 5.
    EXPECT_EQ(number.core.cursor(), 5u);
    // The mask may rewrite the whole text, so these edits are not merged like ordinary typing.
    EXPECT_EQ(number.core.undo_manager.undo_stack().back().kind, UndoKind::NoMerge);
    EXPECT_EQ(number.core.unmask_value(), "1234");
    number.type("\xEF\xBC\x95");  // full-width 5
    EXPECT_EQ(number.text(), "12,345");

    Field line(FieldKind::SingleLine);
    line.type("a\r\nb");
    EXPECT_EQ(line.text(), "ab");
}

TEST(InputCore, EscapeAndSelectAll) {
    Field f(FieldKind::Textarea, "abc");
    f.core.clean_on_escape = true;
    f.cursors({0, 1, 2});
    // Escape works in stages: the first press only drops the extra cursors, and the next one
    // clears the text.
    EXPECT_TRUE(f.core.escape());
    EXPECT_EQ(f.core.selections.size(), 1u);
    EXPECT_EQ(f.text(), "abc");
    EXPECT_TRUE(f.core.escape());
    EXPECT_EQ(f.text(), "");
    f.core.undo();
    EXPECT_EQ(f.text(), "abc");
    Field g(FieldKind::Textarea, "abc");
    // With one cursor and cleaning switched off there is nothing to do, so the key is reported as
    // unhandled.
    EXPECT_FALSE(g.core.escape());
    g.core.select_all();
    EXPECT_EQ(g.core.selections.active().range(), (ByteRange{0, 3}));
}

TEST(InputCore, AddCursorVertical) {
    Field f(FieldKind::Textarea, "abc\nabc\nabc\nabc\nabc");
    testing::FakeRows rows(f.core.text);
    f.host.rows = &rows;
    f.cursors({13, 17});  // column 1 on rows 3 and 4
    f.core.add_cursor_vertical(-1);
    // Each row takes four bytes, so the row above 13 gives 9. The position above 17 is 13, which
    // already has a cursor, so three remain and not four.
    EXPECT_EQ(f.heads(), (std::vector<std::size_t>{9, 13, 17}));
    Field top(FieldKind::Textarea, "abc\nabc");
    testing::FakeRows top_rows(top.core.text);
    top.host.rows = &top_rows;
    top.cursors({1});
    top.core.add_cursor_vertical(-1);
    // There is no row above the first, so no cursor is added.
    EXPECT_EQ(top.core.selections.size(), 1u);
    top.core.multi_cursor = false;
    // A row below does exist, so it is the multi_cursor flag that prevents the second cursor.
    top.core.add_cursor_vertical(1);
    EXPECT_EQ(top.core.selections.size(), 1u);
}

}  // namespace
}  // namespace input_core_test
}  // namespace input
