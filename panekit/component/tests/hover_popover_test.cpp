// The hover and diagnostic popovers of a code editor: where they are placed,
// their limits, what dismisses a hover, the diagnostic's colours, and that a
// popover never keeps its editor alive.

#include "component/input/popovers/hover_popover.hpp"

#include <gtest/gtest.h>

#include "component/highlighter/diagnostic_styles.hpp"
#include "component/input/editor.hpp"
#include "component/input/overlay.hpp"
#include "input_test_support.hpp"

namespace hover_popover_test {

namespace {

using component::EditorState;
using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Size;
using platform::Window;
namespace hp = component::hover_popover;

// Trace of the table: room above gives y = 300 - 100 = 200. Without it the box goes below, 20 + 20
// = 40. At the right edge x = 700 + 40 - 300 = 440. Right-aligning the fourth case gives 300 + 20
// - 384 = -64, raised to 8. The last would start at 320 and end at 820, so it moves up to 600 -
// 500 - 8 = 92.
TEST(HoverPopover, Placement) {
    struct Case {
        const char* what;
        Point anchor;
        Size range, content, window;
        Point at;
    } cases[] = {
        {"room above: on top of the start line", {100, 300}, {40, 20}, {300, 100}, {800, 600}, {100, 200}},
        {"near the top: below the end line", {100, 20}, {40, 20}, {300, 100}, {800, 600}, {100, 40}},
        {"near the right edge: right-aligned with the end", {700, 300}, {40, 20}, {300, 100}, {800, 600}, {440, 200}},
        {"right-aligned past the left edge: kept 8 px in", {300, 300}, {20, 20}, {384, 100}, {400, 600}, {8, 200}},
        {"tall and below: kept 8 px above the bottom", {100, 300}, {40, 20}, {300, 500}, {800, 600}, {100, 92}},
    };
    for (const auto& c : cases) {
        Point p = hp::place(c.anchor, c.range, c.content, c.window);
        EXPECT_FLOAT_EQ(p.x, c.at.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.at.y) << c.what;
    }
    // The window size less 8 px on both sides, 400 - 16 = 384, is capped by the given maximum. The
    // width never drops below 200, even in a window of 150; the height is capped at 320.
    EXPECT_FLOAT_EQ(hp::width_limit(400, 500), 384);
    EXPECT_FLOAT_EQ(hp::width_limit(3000, 500), 500);
    EXPECT_FLOAT_EQ(hp::width_limit(150, 500), 200);
    EXPECT_FLOAT_EQ(hp::height_limit(1000), 320);
    EXPECT_FLOAT_EQ(hp::height_limit(300), 284);
}

// A window with one editor whose hover state the tests set by hand. The window is declared before
// the editor because the editor's initializer uses it. The editor is optional so that a test can
// give up its handle, and the body checks for that before dereferencing it.
struct HoverFixture {
    component_test::RootedWindow w;
    std::optional<platform::Entity<EditorState>> editor = w.make_state<EditorState>();
    bool shown = true;

    HoverFixture() {
        editor->update(w.t.app, [](EditorState& s, EditorState::Cx& cx) {
            s.set_value("first line\nsecond alpha line\nthird\n", cx);
        });
        // The body runs again on later frames and reads the fixture through this, so changing
        // shown takes effect at the next frame and the fixture must stay where it is.
        w.show([this](Window&, App&) {
            platform::Div d = platform::div().p(platform::px(40));
            if (shown && editor) d = std::move(d).child(component::Editor(*editor).height(platform::px(200)).into_element());
            return platform::AnyElement(std::move(d));
        });
    }
    // Puts the hover into the editor's state directly, with no language server involved. The range
    // is in bytes: "first line" and its newline take 11, "second " takes 7, so "alpha" is 18 to
    // 23. The notify and the run let the popover be laid out before the caller looks for it.
    void hover(std::string text, input::ByteRange range) {
        editor->update(w.t.app, [&](EditorState& s, EditorState::Cx& cx) {
            s.extras.hover_popover = input::HoverPopoverState{lsp::Hover{std::move(text), std::nullopt}, range};
            cx.notify();
        });
        w.t.run_until_parked();
    }
    // Reads the editor's state, not the window; whether the popover is still on screen is checked
    // separately.
    bool hover_present() { return editor->read(w.t.app).extras.hover_popover.has_value(); }
};

TEST(HoverPopover, MovingIntoItKeepsItAndAnythingElseDismisses) {
    HoverFixture f;
    f.hover("the **alpha** symbol", {18, 23});
    ASSERT_TRUE(f.w.has("hover-popover-content"));
    const Bounds box = f.w.at("hover-popover-content");
    f.w.window->simulate_mouse_move(box.center());
    f.w.t.run_until_parked();
    EXPECT_TRUE(f.hover_present());
    f.w.window->simulate_mouse_move({790, 590});
    f.w.t.run_until_parked();
    EXPECT_FALSE(f.hover_present());
    EXPECT_FALSE(f.w.has("hover-popover-content"));

    // A fresh hover, so that the mouse press is tested by itself, without a preceding move that
    // would already have dismissed it.
    f.hover("again", {18, 23});
    f.w.window->simulate_mouse_down({790, 590});
    f.w.t.run_until_parked();
    EXPECT_FALSE(f.hover_present());
}

// Eighty lines do not fit into 320 px, so the box has to stop at the height limit, and it must
// also keep the 8 px margin at the top.
TEST(HoverPopover, TallContentScrollsInsideTheLimit) {
    HoverFixture f;
    std::string tall;
    for (int i = 0; i < 80; ++i) tall += "line " + std::to_string(i) + "\n";
    f.hover(tall, {18, 23});
    const Bounds box = f.w.at("hover-popover-content");
    EXPECT_LE(box.size.height, 320.0f);
    EXPECT_LE(box.size.width, 500.0f);
    EXPECT_GE(box.top(), 8.0f);
}

TEST(DiagnosticPopover, AWarningIsBorderedInTheWarningColour) {
    HoverFixture f;
    input::DiagnosticEntry entry;
    entry.range = {18, 23};
    entry.severity = input::DiagnosticSeverity::Warning;
    entry.message = "unused variable";
    f.editor->update(f.w.t.app, [&](EditorState& s, EditorState::Cx& cx) {
        s.hovered_diagnostic = std::make_shared<const input::DiagnosticEntry>(entry);
        cx.notify();
    });
    f.w.t.run_until_parked();
    ASSERT_TRUE(f.w.has("diagnostic-popover-content"));
    // The styles take the severity as a number: 2 is a warning and 1 an error. The two colours
    // must differ, or the painted and not painted checks below could not both hold.
    const platform::Hsla warning = component::diagnostic_styles::diagnostic_border(2, f.w.t.app);
    const platform::Hsla error = component::diagnostic_styles::diagnostic_border(1, f.w.t.app);
    ASSERT_NE(warning, error);
    EXPECT_TRUE(f.w.painted_border(warning));
    EXPECT_FALSE(f.w.painted_border(error));
}

// The test keeps a strong handle to the popover and just a weak one to the editor. If the popover
// owned its editor, the editor would outlive the reset below.
TEST(HoverPopover, ADroppedEditorIsReleased) {
    HoverFixture f;
    f.hover("alpha", {18, 23});
    const auto* host = component::InputOverlayRegistry<input::EditorMode>::host_of(f.w.t.app, f.editor->id());
    ASSERT_TRUE(host && host->lsp && host->lsp->hover_popover);
    const platform::Entity<component::HoverPopover> popover = *host->lsp->hover_popover;
    const platform::WeakEntity<EditorState> weak = f.editor->downgrade();
    // Gone from the window without a last pass: the registry still holds the host.
    f.shown = false;
    f.w.window->refresh();
    f.w.t.run_until_parked();
    // Drops the fixture's own strong handle after the editor has left the window; the run that
    // follows lets the release take place before the weak handles are checked.
    f.editor.reset();
    f.w.t.run_until_parked();
    EXPECT_FALSE(weak.is_alive());
    EXPECT_FALSE(popover.read(f.w.t.app).target().is_alive());
}

}  // namespace

}  // namespace hover_popover_test
