// The component text view: texts, theme-derived styles, code-block
// highlighters per view and theme object, and theme switches.

#include "component/checkbox.hpp"
#include "component/text/text.hpp"
#include "component/text/text_view.hpp"
#include "component/text/text_view_style.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "base/text/text_view.hpp"
#include "platform/div.hpp"

#include "hosted_view.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace text_view_test {

namespace {

using base::TextViewState;
using component::HighlightTheme;
using component_test::HostedView;

// A window drawing one view of `state`, with `style` when set.
struct ViewOfState {
    // Declared before `view`, so both optionals already exist, empty, when the body below first
    // reads them. Creating the state needs the app that lives inside `view`, so the constructor
    // can only fill it in afterwards.
    std::optional<platform::Entity<TextViewState>> state;
    std::optional<component::TextViewStyle> style;
    // The body captures `this` and reads `state` and `style` afresh in every frame. A test can
    // therefore assign `style` and call redraw() to see the effect, but the struct has to stay at
    // the address where it was built.
    HostedView view{[this] {
        if (!state) return platform::AnyElement(platform::div());  // the window's first frame
        component::TextView v(*state);
        if (style) v = std::move(v).style(*style);
        return platform::AnyElement(platform::div().size_full().child(std::move(v)));
    }};

    ViewOfState() {
        // The source holds a fenced code block, the part of the text that the highlighter tests
        // are about.
        state = TextViewState::create(false, "# Title\n\n```rust\nfn main() {}\n```\n", view.t.app);
        redraw();
    }
    // Assertions through read() look at what the last frame left in the state, so each change of
    // style or theme in the tests is followed by this call.
    void redraw() {
        view.window->refresh();
        view.t.run_until_parked();
    }
    const TextViewState& read() const { return state->read(view.t.app); }
    // Gives a reference into the app's global, so it shows whatever the defaults hold at that
    // moment. A test that needs the value from before a change has to copy it.
    const base::CodeBlockHighlighter& defaults_highlighter() const {
        return view.t.app.global<base::TextViewDefaults>().code_block_highlighter;
    }
};

// Asking a view for its text gives the source with its markup, not the rendered words, while a
// plain string keeps its asterisks as literal characters and does not count as a view.
TEST(ComponentText, PlainTextOfStringsAndViews) {
    platform::TestApp t;
    EXPECT_EQ(component::Text("plain *text*").get_text(t.app), "plain *text*");
    EXPECT_FALSE(component::Text("plain").is_view());
    const component::Text markdown = component::TextView::markdown("label", "**Bold** label");
    EXPECT_TRUE(markdown.is_view());
    EXPECT_EQ(markdown.get_text(t.app), "**Bold** label");
    const component::Text html = component::TextView(TextViewState::html("<p>shown</p>", t.app));
    EXPECT_EQ(html.get_text(t.app), "<p>shown</p>");
}

TEST(ComponentText, ViewsAreNamedByTheirStateEntity) {
    // The entity cell is made by hand so that its id is known. A view over an entity takes that
    // number in decimal as its element id, here "42", whereas a markdown view keeps the name it
    // was given.
    auto cell = std::make_shared<platform::detail::EntityCell>();
    cell->id = platform::EntityId{42};
    const component::TextView view{platform::Entity<TextViewState>(cell)};
    EXPECT_EQ(view.id(), platform::ElementId("42"));
    EXPECT_EQ(component::TextView::markdown("docs", "x").id(), platform::ElementId("docs"));
}

TEST(ComponentTextView, BaseStyleFollowsTheTheme) {
    platform::TestApp t;
    component::init(t.app);
    const component::Theme& theme = component::Theme::global(t.app);
    const base::TextViewStyle style = text::base_text_view_style(theme);
    EXPECT_EQ(style.foreground, theme.colors.foreground);
    EXPECT_EQ(style.muted_foreground, theme.colors.muted_foreground);
    EXPECT_EQ(style.link, theme.colors.link);
    EXPECT_EQ(style.selection, theme.colors.selection_background);
    EXPECT_EQ(style.code_background, theme.colors.muted_background);
    EXPECT_EQ(style.code_highlight.background_color, std::optional(theme.colors.accent_background));
    EXPECT_EQ(style.border, theme.colors.border);
    EXPECT_EQ(style.code_block.corner_radii, std::optional(platform::Corners<float>::all(theme.radius)));
    // One theme radius rounds code blocks and tables alike.
    EXPECT_EQ(style.table.corner_radii, style.code_block.corner_radii);
    EXPECT_EQ(style.table_head.background, std::optional(platform::Background(theme.colors.table_head_background)));
    EXPECT_EQ(style.table_head.text.color, std::optional(theme.colors.table_head_foreground));
    // The theme contributes nothing to ordinary cells, and the paragraph gap below likewise stays
    // at the base default.
    EXPECT_EQ(style.table_cell, platform::StyleRefinement{});
    EXPECT_FALSE(style.is_dark);
    EXPECT_EQ(style.paragraph_gap, base::TextViewStyle().paragraph_gap);
}

// The merge works on single properties, not on whole blocks: a table head that sets only its text
// colour still gets the theme's background, and a code block that sets only its top padding keeps
// the theme's corner radius.
TEST(ComponentTextView, OwnStyleMergesOverTheThemes) {
    platform::TestApp t;
    component::init(t.app);
    const component::Theme& theme = component::Theme::global(t.app);
    const platform::Hsla red = platform::hsla(0.0f, 1.0f, 0.5f, 1.0f);

    component::TextViewStyle own;
    own.table_head.text.color = red;  // the head's colour only
    own.code_block.padding_top = platform::px(3);
    own.border = red;
    own.paragraph_gap = 0.5f;
    own.text_size = 12.0f;
    own.local_images = true;
    // Levels above 3 shrink to 0.8 of the base size, so level 5 at 10 gives 8 while level 2 stays
    // at 10. The calls below show that the function itself survives the merge.
    own = std::move(own).heading_font_size([](std::uint8_t level, float base) { return level > 3 ? base * 0.8f : base; });
    base::TextViewStyle style = text::resolve_component_style(own, theme);

    EXPECT_EQ(style.table_head.background, std::optional(platform::Background(theme.colors.table_head_background)));
    EXPECT_EQ(style.table_head.text.color, std::optional(red));
    EXPECT_EQ(style.code_block.corner_radii, std::optional(platform::Corners<float>::all(theme.radius)));
    EXPECT_EQ(style.code_block.padding_top, std::optional(platform::px(3)));
    EXPECT_EQ(style.border, red);
    EXPECT_EQ(style.foreground, theme.colors.foreground);
    EXPECT_EQ(style.paragraph_gap, 0.5f);
    EXPECT_EQ(style.text_size, 12.0f);
    EXPECT_TRUE(style.local_images);
    ASSERT_TRUE(style.heading_font_size);
    EXPECT_EQ((*style.heading_font_size)(5, 10.0f), 8.0f);
    EXPECT_EQ((*style.heading_font_size)(2, 10.0f), 10.0f);

    // Dark when either says so.
    EXPECT_FALSE(style.is_dark);
    own.is_dark = true;
    EXPECT_TRUE(text::resolve_component_style(own, theme).is_dark);
    component::Theme::change(theme::ThemeMode::dark, nullptr, t.app);
    own.is_dark = false;
    // The reverse case: an own flag of false cannot turn a dark theme light. The global is asked
    // for again, so the check does not lean on the reference taken before the switch.
    EXPECT_TRUE(text::resolve_component_style(own, component::Theme::global(t.app)).is_dark);
}

// What decides whether a view gets its own highlighter is the identity of the highlight theme
// object, not its contents. The steps go from no style, to the shared default theme, to a private
// copy and then to a second private copy.
TEST(ComponentTextView, CodeBlockHighlighterPerViewAndThemeObject) {
    ViewOfState v;
    // Checked first because two empty highlighters could compare equal, and the comparison after
    // it would then prove nothing.
    ASSERT_TRUE(v.defaults_highlighter());
    EXPECT_EQ(v.read().code_block_highlighter(), v.defaults_highlighter());  // no style

    v.style = component::TextViewStyle{};  // the shared default-light theme
    v.redraw();
    EXPECT_EQ(v.read().code_block_highlighter(), v.defaults_highlighter());

    // An equal copy is another object: the view highlights with its own, and
    // keeps the same one from frame to frame.
    v.style->highlight_theme = std::make_shared<const HighlightTheme>(*HighlightTheme::default_light());
    v.redraw();
    const base::CodeBlockHighlighter own = v.read().code_block_highlighter();
    ASSERT_TRUE(own);
    EXPECT_NE(own, v.defaults_highlighter());
    v.redraw();
    EXPECT_EQ(v.read().code_block_highlighter(), own);

    // The contents equal those of the previous copy, but the object is new, so the view must drop
    // the highlighter it kept and make another.
    v.style->highlight_theme = std::make_shared<const HighlightTheme>(*HighlightTheme::default_light());
    v.redraw();
    EXPECT_NE(v.read().code_block_highlighter(), own);
}

TEST(ComponentTextView, ThemeSwitchRecoloursViewsWithoutAStyle) {
    ViewOfState v;
    platform::App& app = v.view.t.app;
    // Copied by value, so it still holds the light colour after the global theme has changed.
    const platform::Hsla light = component::Theme::global(app).colors.foreground;
    EXPECT_EQ(v.read().style().foreground, light);
    EXPECT_FALSE(v.read().style().is_dark);
    const base::CodeBlockHighlighter light_highlighter = v.read().code_block_highlighter();

    component::Theme::change(theme::ThemeMode::dark, v.view.window.get(), app);
    v.redraw();
    const component::Theme& dark = component::Theme::global(app);
    // If both modes had the same foreground, the checks on recolouring could pass without any
    // change having happened, so the test stops here in that case.
    ASSERT_NE(dark.colors.foreground, light);
    // Comparing the whole style also catches a single field left over from the light theme.
    EXPECT_EQ(v.read().style(), text::base_text_view_style(dark));
    EXPECT_TRUE(v.read().style().is_dark);
    EXPECT_NE(v.read().code_block_highlighter(), light_highlighter);

    component::Theme::change(theme::ThemeMode::light, v.view.window.get(), app);
    v.redraw();
    EXPECT_EQ(v.read().style().foreground, light);
}

}  // namespace

namespace {

// Whether a frame painted `text` as a run of its own.
bool painted_run(const platform::Window& window, const std::string& text) {
    // The match is on a complete run. Finding "Bold" alone therefore means that the bold word was
    // split from the rest of its sentence, which happens only when the markup was interpreted.
    for (const auto* run : window.scene().all<platform::GlyphRun>())
        if (run->text == text) return true;
    return false;
}

}  // namespace

// A rich label has two outputs: the painted text goes through markdown, while the accessibility
// label of the owning control is the source text, asterisks included.
TEST(ComponentTextLabels, RichLabelsDrawAsRichTextAndNameTheirOwner) {
    const component::Text rich = component::TextView::markdown("terms", "**Bold** terms");
    struct Case {
        const char* id;
        std::function<platform::AnyElement()> body;
    };
    // The bodies capture `rich` by reference and are called again for later frames, so it has to
    // outlive every view made from them.
    const Case cases[] = {
        {"agree", [&] { return component::Checkbox("agree").label(rich).into_element(); }},
        {"dark", [&] { return component::Switch("dark").label(rich).into_element(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HostedView v(c.body);
        EXPECT_TRUE(painted_run(*v.window, "Bold"));
        EXPECT_FALSE(painted_run(*v.window, "**Bold** terms"));
        ASSERT_TRUE(v.window->accessibility_of(c.id));
        EXPECT_EQ(v.window->accessibility_of(c.id)->label, "**Bold** terms");
    }

    platform::TestApp t;
    component::init(t.app);
    // Building a tooltip takes a window and an app, which the bodies in the table above do not
    // receive, so this part opens a window of its own.
    auto window = t.open_window([&](platform::Window& w, platform::App& a) {
        return platform::AnyElement(platform::div().size_full().child(component::Tooltip::build(component::Tooltip(rich), w, a)));
    });
    t.run_until_parked();
    window->refresh();
    t.run_until_parked();
    EXPECT_TRUE(painted_run(*window, "Bold"));
    ASSERT_TRUE(window->accessibility_of("tooltip-popup"));
    EXPECT_EQ(window->accessibility_of("tooltip-popup")->label, "**Bold** terms");
}

}  // namespace text_view_test
