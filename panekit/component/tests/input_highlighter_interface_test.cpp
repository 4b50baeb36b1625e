/*
 * Runs a syntax highlighter through the interface an editor holds, with a real window and app from
 * the test platform. One test loads a short Rust text, reads styles and folds, then sends an
 * incremental edit and reads both again. The other loads a large text and waits for folds to
 * arrive through a callback. In both, update must come first, since the later answers describe the
 * text it was given.
 */
#include "component/highlighter/app_scheduler.hpp"

#include "highlight_test_support.hpp"

#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace input_highlighter_interface_test {

namespace {

using namespace std::chrono_literals;

// Gives every capture its own colour so a segment tells which capture styled it.
class ColorResolver final : public input::HighlightStyleResolver {
public:
    std::optional<input::HighlightStyle> style(std::string_view name) const override {
        input::HighlightStyle style;
        if (name == "keyword") {
            style.color = 0xff0000ffu;
            style.italic = true;
        } else if (name == "function") {
            style.color = 0x00ff00ffu;
        } else {
            return std::nullopt;
        }
        return style;
    }
};

TEST(InputHighlighterInterface, EditorDrivesTheAdapter) {
    platform::TestApp t;
    auto window = t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::div()); });
    auto scheduler = std::make_shared<component::AppHighlightScheduler>(t.app);
    // Created under the alias "rs", yet the language reads back as the canonical "rust".
    std::unique_ptr<input::InputHighlighter> highlighter = component::TreeSitterInputHighlighter::create("rs", scheduler);
    ASSERT_NE(highlighter, nullptr);
    EXPECT_EQ(highlighter->language(), "rust");

    platform::Rope text("fn main() {\n    1;\n}\n");
    highlighter->update(std::nullopt, text, true, *window, t.app);
    ColorResolver resolver;
    auto segments = highlighter->styles({0, 2}, resolver);
    // front() on an empty vector is undefined, so this must stop the test rather than just record
    // a failure.
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().first, (input::ByteRange{0, 2}));
    EXPECT_EQ(segments.front().second.color, 0xff0000ffu);
    EXPECT_TRUE(segments.front().second.italic);
    // Rows count from zero: the brace opens on row 0 and closes on row 2.
    EXPECT_EQ(highlighter->fold_ranges(text), (std::vector<input::FoldRange>{input::FoldRange::make(0, 2)}));

    // An incremental edit in the editor's own record: "main" becomes "run".
    input::InputEdit edit;
    // Bytes 3 to 7 held "main"; "run" ends at 6. The edit stays on row 0, so columns equal byte
    // offsets. These values must match the difference between text and edited.
    edit.start_byte = 3;
    edit.old_end_byte = 7;
    edit.new_end_byte = 6;
    edit.start_position = {0, 3};
    edit.old_end_position = {0, 7};
    edit.new_end_position = {0, 6};
    platform::Rope edited("fn run() {\n    1;\n}\n");
    highlighter->update(edit, edited, true, *window, t.app);
    auto name = highlighter->styles({3, 6}, resolver);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.front().second.color, 0x00ff00ffu);
    EXPECT_TRUE(highlighter->fold_ranges_for_edit(3, 6, edited).size() == 1u);
}

TEST(InputHighlighterInterface, BackgroundFoldsReachTheSink) {
    platform::TestApp t;
    auto window = t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::div()); });
    auto adapter = component::TreeSitterInputHighlighter::create(
        "rust", std::make_shared<component::AppHighlightScheduler>(t.app));
    std::vector<component::FoldRange> delivered;
    adapter->set_fold_candidates_sink([&](std::vector<component::FoldRange> f) { delivered = std::move(f); });
    // Each copy is 18 bytes, so the loop stops at 14564 copies, 262152 bytes, just over the bound.
    std::string code;
    while (code.size() <= 262'144) code += "fn f() {\n    1;\n}\n";
    input::InputHighlighter& editor_view = *adapter;
    editor_view.update(std::nullopt, platform::Rope(code), true, *window, t.app);
    // Folds are checked only after the test clock has moved on.
    t.advance_clock(150ms);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.front(), component::FoldRange::make(0, 2));
}

}  // namespace

}  // namespace input_highlighter_interface_test
