/*
 * Tests the small display components at two levels. Pure functions such as label runs, shortcut
 * text, icon paths and tag colours are compared with tables, while layout and painting are checked
 * by hosting an element in a test window and reading back its scene or element bounds. Shortcut
 * lookups need a keymap filled in a set order, because the most recent binding can win. Tag
 * colours are read from the app's global theme, so the mode at the time of the call decides the
 * result.
 */
#include "component/group_box.hpp"
#include "component/icon.hpp"
#include "hosted_view.hpp"
#include "component/kbd.hpp"
#include "component/label.hpp"
#include "component/tag.hpp"
#include "component/theme/theme.hpp"
#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <librsvg/rsvg.h>

#include <functional>

namespace display_components_test {

using component::HighlightsMatch;
using component::Label;
using component::LabelRun;

namespace {

using Fixture = component_test::HostedView;

// For literals known to parse; the result is unwrapped without a check.
platform::Keystroke stroke(const char* text) { return platform::Keystroke::parse(text).value(); }

}  // namespace

// Runs are half-open byte ranges into the display text, flagged true for a match and false for
// secondary text. In "Open (3)" the muted run is 4 to 8, so it includes the joining space.
TEST(Label, RunsOfSecondaryTextAndMatches) {
    struct Case {
        const char* name;
        Label label;
        std::string display;
        std::vector<LabelRun> runs;
    };
    // Masking replaces each character, the joining space included: "abc" plus "x" gives five
    // bullets, and no run survives. Offsets count UTF-8 bytes of the original text: "İ" takes two,
    // so the "y" after it sits at 3 to 4, and "ẞ" takes three, so the "b" after it sits at 4 to 5.
    const Case cases[] = {
        {"secondary muted", Label("Open").secondary("(3)"), "Open (3)", {{4, 8, false}}},
        {"prefix at the start", Label("open file").highlights(HighlightsMatch::Prefix("OP")), "open file", {{0, 2, true}}},
        {"prefix elsewhere", Label("reopen").highlights(HighlightsMatch::Prefix("OP")), "reopen", {}},
        {"overlapping matches", Label("aaaa").highlights(HighlightsMatch::Anywhere("aa")), "aaaa",
         {{0, 2, true}, {1, 3, true}, {2, 4, true}}},
        {"empty query", Label("abc").highlights(HighlightsMatch::Anywhere("")), "abc", {}},
        {"masked", Label("abc").masked(true).secondary("x").highlights(HighlightsMatch::Anywhere("b")), "•••••", {}},
        // "İ" lower-cases to three bytes, "ẞ" to two: the runs still cover whole letters of the text.
        {"İ grows when lower-cased", Label("xİy").highlights(HighlightsMatch::Anywhere("y")), "xİy", {{3, 4, true}}},
        {"İ itself", Label("xİy").highlights(HighlightsMatch::Anywhere("i")), "xİy", {{1, 3, true}}},
        {"ẞ shrinks when lower-cased", Label("aẞb").highlights(HighlightsMatch::Anywhere("b")), "aẞb", {{4, 5, true}}},
        {"ẞ matched by ß", Label("aẞb").highlights(HighlightsMatch::Anywhere("ß")), "aẞb", {{1, 4, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.label.display_text(), c.display);
        EXPECT_EQ(c.label.runs(), c.runs);
    }
    EXPECT_EQ(Label("Open").secondary("(3)").full_text(), "Open (3)");
}

// The query matches at 0, 1 and 2, so the three runs overlap; painting has to merge them.
TEST(Label, DrawsMatchesInBlueAsOneRun) {
    Fixture f([] { return Label("aaaa").highlights(HighlightsMatch::Anywhere("aa")).into_element(); });
    const auto& theme = component::Theme::global(f.t.app);
    std::string drawn;
    for (const auto* run : f.window->scene().all<platform::GlyphRun>()) {
        // Joining the text shows that each letter is drawn once. Painting the three overlapping
        // matches separately would give "aaaaaa".
        drawn += run->text;
        EXPECT_EQ(run->color, theme.colors.base_blue);
    }
    EXPECT_EQ(drawn, "aaaa");
}

TEST(Kbd, FormatsInTheDesktopsWords) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    // "cmd" is shown as Ctrl and Alt together, with Shift between them in the fixed order, so
    // cmd-shift-p reads Ctrl+Shift+Alt+P. "super" keeps its own name, and cmd-up is a case apart,
    // shown as Ctrl+Home.
    const Case cases[] = {
        // Modifiers in the fixed order Ctrl, Shift, Alt, Super.
        {"cmd-shift-p", "Ctrl+Shift+Alt+P"}, {"ctrl-alt-delete", "Ctrl+Alt+Delete"}, {"shift-pagedown", "Shift+Page Down"},
        {"f12", "F12"},                   {"tab", "Tab"},                         {"a", "A"},
        {"ctrl-shift-p", "Ctrl+Shift+P"}, {"cmd-enter", "Ctrl+Alt+Enter"},           {"escape", "Esc"},
        {"cmd-1", "Ctrl+Alt+1"}, {"super-1", "Super+1"}, {"cmd-up", "Ctrl+Home"},
    };
    for (const Case& c : cases) EXPECT_EQ(component::Kbd::format(stroke(c.keys)), c.shown) << c.keys;
}

TEST(Kbd, BindingForAnAction) {
    platform::TestApp t;
    // The content does not matter here; the lookup just needs a window to work with.
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    t.app.keymap().add(platform::KeyBinding::make("cmd-c", input::Copy{}, "Input").value());
    t.app.keymap().add(platform::KeyBinding::make("ctrl-x ctrl-s ctrl-w", input::Copy{}, "Editor").value());
    // Added last and without a context, so it serves both as the global fallback and as the most
    // recent binding. Reordering these three calls would change the last row's answer.
    t.app.keymap().add(platform::KeyBinding::make("ctrl-insert", input::Copy{}).value());
    struct Case {
        const char* name;
        std::optional<std::string_view> context;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"its context", "Input", "Ctrl+Alt+C"},
        {"a chord shows its first keystroke", "Editor", "Ctrl+X"},
        {"a context without one of its own takes the global", "List", "Ctrl+Insert"},
        {"a context that does not parse: any binding", "(((", "Ctrl+Insert"},
        {"no context: the most recent", std::nullopt, "Ctrl+Insert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto kbd = component::Kbd::binding_for_action(input::Copy{}, c.context, *window);
        // Stops at a mismatch, so the optional shown text is dereferenced only when both sides
        // hold a value.
        ASSERT_EQ(kbd.has_value(), c.shown.has_value());
        if (kbd) {
            EXPECT_EQ(component::Kbd::format(kbd->stroke()), *c.shown);
        }
    }
    // Paste has no binding in this keymap, so the answer is empty, not a blank shortcut.
    EXPECT_FALSE(component::Kbd::binding_for_action(input::Paste{}, std::nullopt, *window));
}

TEST(Icon, NamesPathsAndEmbeddedDrawings) {
    auto names = component::all_icon_names();
    // An exact count: adding or removing an icon means changing it, and the first and last names
    // below if the ends move.
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(component::path(names.front()), "icons/a-large-small.svg");
    EXPECT_EQ(component::path(component::IconName::ChevronDown), "icons/chevron-down.svg");
    // A digit is set off by a hyphen of its own, unlike a plain camel-case split.
    EXPECT_EQ(component::path(component::IconName::Building2), "icons/building-2.svg");
    EXPECT_EQ(component::path(names.back()), "icons/window-restore.svg");
    platform::TestApp t;
    component::init(t.app);
    const auto& assets = *t.app.services().assets;
    for (component::IconName n : names) {
        std::string p(component::path(n));
        SCOPED_TRACE(p);
        auto bytes = assets.load(p);
        // This check may leave the test because nothing from librsvg is held yet. The one on the
        // handle only records a failure, so the releases after it still run.
        ASSERT_TRUE(bytes);
        // GLib convention: the error must start as null, is filled in only on failure, and then
        // belongs to the caller.
        GError* error = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes->data()), bytes->size(), &error);
        EXPECT_TRUE(h) << (error ? error->message : "");
        if (error) g_error_free(error);
        if (h) g_object_unref(h);
    }
}

TEST(Icon, SizeFollowsTheTextUnlessSetOtherwise) {
    struct Case {
        const char* name;
        // A factory and not an icon, so that each render of the hosted view can build a fresh one.
        std::function<component::Icon()> make;
        platform::Size expected;
    };
    // Only the width is set. The height stays unset, and since the default size is suppressed as a
    // whole, the icon comes out 30 by 0.
    platform::StyleRefinement wide;
    wide.width = platform::px(30);
    const Case cases[] = {
        {"the text size", [] { return component::Icon::build(component::IconName::Check); }, {14, 14}},
        {"large whatever the text",
         [] { return component::Icon::build(component::IconName::Check).size(component::ComponentSize::Large()); },
         {24, 24}},
        {"a style width suppresses the default",
         [wide] { return component::Icon::build(component::IconName::Check).style(wide); }, {30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied so that the view's closure owns its factory.
        auto make = c.make;
        // The 14 px text size is what the first row inherits. Aligning to the start keeps the row
        // from stretching the icon, which would hide the zero height of the last case.
        Fixture f([make] { return platform::AnyElement(platform::div().flex_row().items(platform::Align::start).text_size(14).child(make().into_element())); });
        auto svgs = f.window->scene().all<platform::SvgPrimitive>();
        // Guards the indexing below, and shows that the icon is painted exactly once.
        ASSERT_EQ(svgs.size(), 1u);
        EXPECT_EQ(svgs[0]->bounds.size, c.expected);
        EXPECT_EQ(svgs[0]->path, "icons/check.svg");
    }
}

TEST(GroupBox, TitleAndVariants) {
    Fixture plain([] {
        return component::GroupBox().child(platform::div().id("inside").h(platform::px(10))).into_element();
    });
    auto content = plain.window->bounds_of("inside");
    auto box = plain.window->bounds_of("group-box");
    ASSERT_TRUE(content && box);
    EXPECT_EQ(content->origin, box->origin);  // no title row, no padding
    Fixture filled([] {
        return component::GroupBox()
            .variant(component::GroupBoxVariant::Fill)
            .title(platform::AnyElement(platform::div().id("title").h(platform::px(10))))
            .child(platform::div().id("inside").h(platform::px(10)))
            .into_element();
    });
    auto title = filled.window->bounds_of("title");
    auto inside = filled.window->bounds_of("inside");
    // At 16 px per rem the content starts 12 + 16 = 28 px under the title.
    ASSERT_TRUE(title && inside);
    // Title, a gap of 0.75 rem, then the content padded by 1 rem.
    EXPECT_EQ(inside->top(), title->bottom() + 0.75f * 16 + 16);
    // The left offset is the 1 rem padding alone, the box starting at the window's left edge.
    EXPECT_EQ(inside->left(), 16);
}

TEST(Tag, ColoursPerVariant) {
    platform::TestApp t;
    component::init(t.app);
    using component::Tag;
    using component::TagColors;
    using K = component::TagVariant::Kind;
    const auto& c = component::Theme::global(t.app).colors;
    // Shortens the tables below; the flag passed after the variant selects the outlined look,
    // which for Secondary means a transparent background and a border in the theme's border
    // colour.
    auto of = [](K k) { return component::TagVariant::of(k); };
    EXPECT_EQ(Tag::colors(of(K::Primary), false, component::Theme::global(t.app)),
              (TagColors{c.primary_background, c.primary_foreground, c.primary_background}));
    EXPECT_EQ(Tag::colors(of(K::Secondary), true, component::Theme::global(t.app)),
              (TagColors{platform::transparent_black(), c.muted_foreground, c.border}));
    EXPECT_EQ(Tag::colors(of(K::Danger), true, component::Theme::global(t.app)).foreground, c.danger_background);
    const auto blue = component::TagVariant::Color(theme::ColorName::blue);
    EXPECT_EQ(Tag::colors(blue, false, component::Theme::global(t.app)),
              (TagColors{theme::scale(theme::ColorName::blue, 50), theme::scale(theme::ColorName::blue, 600),
                         theme::scale(theme::ColorName::blue, 200)}));
    // A named colour picks its shades by mode: 50, 600 and 200 in light, 950, 300 and 800 in dark,
    // where the background and border are also at half opacity. The theme is fetched again
    // afterwards to see the new mode.
    component::Theme::change(theme::ThemeMode::dark, nullptr, t.app);
    EXPECT_EQ(Tag::colors(blue, false, component::Theme::global(t.app)),
              (TagColors{theme::scale(theme::ColorName::blue, 950).opacity(0.5f), theme::scale(theme::ColorName::blue, 300),
                         theme::scale(theme::ColorName::blue, 800).opacity(0.5f)}));
}

TEST(Kbd, BindingAlongAFocusHandlesPath) {
    platform::TestApp t;
    // Declared before the window because its render closure holds them by reference.
    platform::FocusHandle inside(t.app), outside(t.app);
    auto window = t.open_window([&](platform::Window&, platform::App&) -> platform::AnyElement {
        return platform::div()
            .child(platform::div().key_context("Editor").child(platform::div().track_focus(inside).h(platform::px(5))))
            .child(platform::div().track_focus(outside).h(platform::px(5)));
    });
    // Lets the first frame settle, so the handles have their places in the element tree before
    // paths are looked up.
    t.run_until_parked();
    t.app.keymap().add(platform::KeyBinding::make("ctrl-insert", input::Copy{}).value());
    // Newer than the global binding, yet the handle outside "Editor" must not get it: the context
    // filters before recency counts.
    t.app.keymap().add(platform::KeyBinding::make("alt-w", input::Copy{}, "Editor").value());
    // No binding gives an empty string, which matches neither expectation.
    auto shown = [&](const platform::FocusHandle& h) {
        auto kbd = component::Kbd::binding_for_action_in(input::Copy{}, h, *window);
        return kbd ? component::Kbd::format(kbd->stroke()) : std::string();
    };
    EXPECT_EQ(shown(inside), "Alt+W");  // its context's binding outranks the global one
    EXPECT_EQ(shown(outside), "Ctrl+Insert");
}

}  // namespace display_components_test
