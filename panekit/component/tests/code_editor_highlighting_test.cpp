// The code editor driving the tree-sitter highlighter through the app's
// scheduler: folds of a synchronous parse, and of a background re-parse that
// lands through the editor's fold-candidates sink.

#include "component/highlighter/app_scheduler.hpp"

#include <gtest/gtest.h>

#include "base/input/state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace code_editor_highlighting_test {

namespace {

using namespace std::chrono_literals;
using Editor = input::InputBaseState<input::EditorMode>;

// Joins an editor to a headless app without drawing it: the window shows an empty div, so tests
// run the editor's render step by hand. The editor is optional because making it needs the window,
// which the constructor opens first.
struct Fixture {
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<Editor>> editor;

    Fixture() {
        window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
        editor = t.app.new_entity<Editor>([this](Editor::Cx& cx) { return Editor::make(*window, cx); });
        editor->update(t.app, [this](Editor& e, Editor::Cx& cx) {
            e.set_language("rust", cx);
            e.ensure_highlighter_factory(component::app_input_highlighter_factory(t.app));
        });
        t.run_until_parked();
    }
    // The new value and the render step share one update, so the step works on the new text.
    // Draining afterwards does not move the clock, which the long-text test depends on.
    void set_and_render(std::string text) {
        editor->update(t.app, [&](Editor& e, Editor::Cx& cx) {
            e.set_value(text, cx);
            e.render_step(cx);
        });
        t.run_until_parked();
    }
    const input::FoldMap& folds() { return editor->read(t.app).view.map().fold_map(); }
};

TEST(CodeEditorHighlighting, ASmallTextFoldsAtOnce) {
    Fixture f;
    f.set_and_render("fn f() {\n    let x = 1;\n}\n");
    EXPECT_TRUE(f.folds().is_fold_candidate(0));
    auto* ce = f.editor->read(f.t.app).view.mode.code_editor();
    ASSERT_TRUE(ce->highlighter->has_value());
}

TEST(CodeEditorHighlighting, ALongTextFoldsWhenTheBackgroundParseLands) {
    Fixture f;
    std::string text;
    while (text.size() < 300'000) text += "fn f() {\n    let x = 1;\n}\n";
    f.set_and_render(text);
    // Without this check, a parse that ran at once would pass the test too.
    EXPECT_FALSE(f.folds().is_fold_candidate(0));
    f.t.advance_clock(150ms);
    EXPECT_TRUE(f.folds().is_fold_candidate(0));
    EXPECT_TRUE(f.folds().is_fold_candidate(3));
}

}  // namespace

}  // namespace code_editor_highlighting_test
