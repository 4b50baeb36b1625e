// The rich text view element: where its style comes from, what a re-render
// changes, link clicks and the links it opens by itself, copy without a
// selection, text contents, and a long scrollable document.
#include "base/text/text_view.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/input/actions.hpp"
#include "base/text/link_click.hpp"
#include "base/theme.hpp"
#include "text_view_scene.hpp"

namespace text_view_element_test {

namespace {

using base::TextViewState;
using Cx = base::TextViewState::Cx;
using text_view_scene::Scene;

// The result differs from a default TextViewStyle in text_size alone, so a test can tell from that
// one number which source supplied the style.
base::TextViewStyle sized(float text_size) {
    base::TextViewStyle s;
    s.text_size = text_size;
    return s;
}

// The three sources are checked from weakest to strongest and none is removed on the way: at the
// end the default of 21 is still installed, and the element's 30 has to win over it.
TEST(TextViewElement, StyleComesFromTheElementThenTheDefaultsThenTheTheme) {
    Scene scene({"<p>x</p>"});
    base::Theme theme = base::Theme::global(scene.t.app);
    EXPECT_TRUE(scene.view().style() ==
                base::TextViewStyle::from_colors(theme.tokens.colors, theme.mode == base::ThemeMode::Dark));

    base::TextViewDefaults().with_style(sized(21)).install(scene.t.app);
    // The view takes up its style when it is rendered, so a new default shows in style() after a
    // redraw.
    scene.redraw();
    EXPECT_EQ(scene.view().style().text_size, 21);

    scene.decorate = [](base::TextView v) { return std::move(v).style(sized(30)); };
    scene.redraw();
    EXPECT_EQ(scene.view().style().text_size, 30);
}

TEST(TextViewElement, OnlyAChangedStyleRaisesTheContentVersion) {
    Scene scene({"<p>x</p>"});
    float size = 14;
    // The style is built anew on each render, so the view has to compare styles by value to see
    // that nothing changed. The size is captured by reference, which lets the assignment of 15
    // further down reach the next render.
    scene.decorate = [&size](base::TextView v) { return std::move(v).style(sized(size)); };
    scene.redraw();
    // Read after the first redraw, because going from the theme's style to size 14 is itself a
    // change and must not be counted.
    const auto version = scene.view().content_version();
    scene.redraw();
    scene.redraw();
    EXPECT_EQ(scene.view().content_version(), version);
    size = 15;
    scene.redraw();
    // Exactly one step up: the render with size 15 counts once, and the two repeated renders with
    // 14 counted for nothing.
    EXPECT_EQ(scene.view().content_version(), version + 1);
}

// The builder makes a new markdown element on each render, so the parse and the selection can last
// only if they live in state found again by the id "md".
TEST(TextViewElement, MarkdownRenderedAgainKeepsItsParseAndSelection) {
    platform::TestApp t;
    base::init(t.app);
    int renders = 0;
    auto window = t.open_window([&](platform::Window& w, platform::App&) {
        ++renders;
        selection::TextSelection::activate_scope(0, w);
        return platform::AnyElement(platform::div()
                                        .size_full()
                                        .child(selection::TextSelectionLayer())
                                        .child(base::TextView::markdown("md", "# Title\n\nSome *text*.")));
    });
    t.run_until_parked();
    // The click goes into the view first so that the cmd-a after it is handled there.
    window->simulate_click({20, 10});
    t.run_until_parked();
    window->simulate_keystrokes("cmd-a");
    t.run_until_parked();
    const std::string all = selection::TextSelection::selected_text(*window);
    EXPECT_EQ(all, "Title\nSome text.\n");
    const int before = renders;
    window->refresh();
    t.run_until_parked();
    // Shows that the refresh really ran the builder again; without this the comparison below would
    // hold even if nothing had been rendered.
    EXPECT_GT(renders, before);
    EXPECT_EQ(selection::TextSelection::selected_text(*window), all);
}

TEST(TextViewElement, NewOrChangedShortMarkdownShowsInTheFrameThatSetsIt) {
    // A short text is parsed while the element lays out, before its view draws:
    // that frame shows it, and nothing asks for a second one. The view sits
    // below the pointer (at the origin), whose hover would change with the text.
    platform::TestApp t;
    base::init(t.app);
    std::string source = "first words";
    // The source is captured by reference, so assigning to it and refreshing is enough to give the
    // same element id a new text.
    auto window = t.open_window([&](platform::Window&, platform::App&) {
        return platform::AnyElement(platform::div()
                                        .size_full()
                                        .flex_col()
                                        .child(platform::div().h(platform::px(40)))
                                        .child(base::TextView::markdown("md", source)));
    });
    EXPECT_NE(window->scene().text().find("first words"), std::string::npos);
    // Zero further frames: the one drawn while the window opened already held the text.
    EXPECT_EQ(window->run_until_settled(), 0);
    struct Case {
        const char* source;
        const char* shown;
        const char* gone;
    };
    // Each case looks for its own words and for the absence of a word from the text before it. The
    // second also turns the paragraph into a heading, so the kind of block changes along with the
    // words.
    for (const Case& c : {Case{"second words", "second words", "first"}, Case{"# third words", "third words", "second"},
                          Case{"fourth *words*", "fourth", "third"}}) {
        source = c.source;
        window->refresh();
        // The single frame is the one refresh() asked for; a count of 2 would mean that the text
        // arrived one frame late.
        EXPECT_EQ(window->run_until_settled(), 1) << c.source;
        const std::string shown = window->scene().text();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find(c.gone), std::string::npos) << shown;
    }
    // Work still queued gets to run here, and it must not ask for another frame when the text is
    // already shown.
    t.run_until_parked();
    EXPECT_FALSE(window->is_dirty());
}

TEST(TextViewElement, LinkClicksWithoutAHandlerOpenByButton) {
    Scene scene({"<p><a href=\"https://example.org/a\">link</a></p>"});
    const platform::Point on_link{10, 10};
    // Left and middle clicks open the link, a right click does not.
    for (auto [button, opens] : {std::pair{platform::MouseButton::left, true}, {platform::MouseButton::middle, true},
                                 {platform::MouseButton::right, false}}) {
        // Emptied in each round, so the count below belongs to one button and not to the clicks
        // before it.
        scene.t.url_opener().opened.clear();
        scene.window->simulate_mouse_move(on_link);
        scene.window->simulate_mouse_down(on_link, button);
        scene.window->simulate_mouse_up(on_link, button);
        scene.t.run_until_parked();
        EXPECT_EQ(scene.t.url_opener().opened.size(), opens ? 1u : 0u) << static_cast<int>(button);
    }
    // With a handler only the handler sees the click.
    std::vector<std::string> handled;
    scene.decorate = [&](base::TextView v) {
        return std::move(v).on_link_click(
            [&](const std::string& url, const platform::ClickEvent&, platform::Window&, platform::App&) {
                handled.push_back(url);
            });
    };
    // The handler is attached when the view is rendered, so the click has to wait for this redraw.
    scene.redraw();
    scene.t.url_opener().opened.clear();
    scene.window->simulate_click(on_link);
    scene.t.run_until_parked();
    EXPECT_EQ(handled, std::vector<std::string>{"https://example.org/a"});
    EXPECT_TRUE(scene.t.url_opener().opened.empty());
}

// The file cases need real files, since the answer depends on what is on disk as well as on the
// address.
TEST(TextViewElement, LinksOpenedWithoutAHandler) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("text-view-links-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, fs::perms perms) {
        fs::path p = dir / name;
        std::ofstream(p) << "x";
        fs::permissions(p, perms);
        return "file://" + p.string();
    };
    // Used for both paper.pdf and app.desktop: with equal permissions and content, the name alone
    // makes one open and the other not.
    const auto plain = fs::perms::owner_read | fs::perms::owner_write;
    const std::string pdf = write("paper.pdf", plain);
    const std::string program = write("run.sh", plain | fs::perms::owner_exec);
    const std::string entry = write("app.desktop", plain);
    struct Case {
        std::string url;
        bool opens;
    };
    // Web and mail addresses open, other schemes do not. Of the file addresses only the plain
    // document does: an executable, a desktop entry, a directory and a path with no file behind it
    // are all refused.
    const std::vector<Case> cases = {
        {"https://example.org", true},  {"mailto:a@example.org", true}, {"javascript:alert(1)", false},
        {"quorvel-custom://x", false},  {program, false},               {entry, false},
        {pdf, true},                    {"file://" + dir.string(), false},
        {"file://" + (dir / "missing.pdf").string(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(base::is_openable_link(c.url), c.opens) << c.url;
    // Removed after the loop, because the checks look at the files. A failed EXPECT does not leave
    // the test, so this line is still reached.
    fs::remove_all(dir);
}

// The application's handler counts the copies that the view passes on: one when nothing is
// selected, and no more once the view has text to copy itself.
TEST(TextViewElement, CopyWithNothingSelectedGoesOn) {
    Scene scene({"<p>text</p>"});
    int app_copies = 0;
    auto handler = scene.t.app.on_action<input::Copy>([&](const input::Copy&, platform::App&) { ++app_copies; });
    scene.window->simulate_click({300, 150});  // inside the view, away from the text
    scene.t.run_until_parked();
    scene.window->simulate_keystrokes("cmd-c");
    scene.t.run_until_parked();
    EXPECT_EQ(app_copies, 1);

    scene.window->simulate_keystrokes("cmd-a");
    scene.window->simulate_keystrokes("cmd-c");
    scene.t.run_until_parked();
    // Still 1: with a selection the view handles the action and it goes no further.
    EXPECT_EQ(app_copies, 1);
    // The clipboard text has no line break at the end, whereas selected_text ends each block with
    // one.
    EXPECT_EQ(scene.t.clipboard().read_text(), std::optional<std::string>("text"));
}

TEST(TextViewElement, TextContents) {
    EXPECT_EQ(base::Text("plain").get_text(platform::TestApp().app), "plain");
    platform::TestApp t;
    // No window exists in this test, so the text must come from the element's source. That is why
    // the expected value keeps the "# " that a drawn heading would not show.
    auto text = base::Text::from(base::TextView::markdown("never-drawn", "# source"));
    EXPECT_TRUE(text.is_element());
    // A label not drawn yet still has its text (a checkbox names itself by it).
    EXPECT_EQ(text.get_text(t.app), "# source");
    // The same holds for a view over existing state: the HTML comes back with its tags.
    auto state = TextViewState::html("<p>shown</p>", t.app);
    EXPECT_EQ(base::Text::from(base::TextView(state)).get_text(t.app), "<p>shown</p>");
}

TEST(TextViewElement, LongDocumentBuildsOnlyWhatIsInViewButMeasuresAll) {
    // 300 paragraphs of one row: 20 px each plus a 16 px gap, none after the last.
    Scene scene({text_view_scene::paragraphs(300)}, true, {400, 450}, 200);
    const auto& list = scene.view().list_state();
    ASSERT_EQ(list.item_count(), 300u);
    auto built = list.built_range();
    EXPECT_EQ(built.start, 0u);
    // 200 px of view plus 1000 px of overdraw below: 34 items reach into it.
    EXPECT_EQ(built.end, 34u);
    ASSERT_TRUE(list.all_measured());
    ASSERT_TRUE(list.bounds_for_item(299));
    // 300 * 36 - 16 = 10784 px, an exact height although only 34 items were built.
    EXPECT_EQ(list.content_size().height, 300 * 36 - 16);

    // 3600 px is 100 items of 36 px, which puts item 100 exactly at the top.
    scene.update(0, [](TextViewState& s, Cx&) { s.list_state().scroll_by(3600); });
    scene.redraw();
    built = scene.view().list_state().built_range();
    EXPECT_EQ(scene.view().list_state().logical_scroll_top().item_ix, 100u);
    // The overdraw starts at 3600 - 1000 = 2600. Item 71 ends at 71 * 36 + 20 = 2576, before it;
    // item 72 ends at 2612.
    EXPECT_EQ(built.start, 72u);  // the first item ending below 1000 px above the view
    // Scrolling uses the heights already known and measures nothing again.
    EXPECT_EQ(scene.view().list_state().measured_last_frame(), 0u);
    // Block 100 now sits at the top of the view.
    std::optional<float> baseline;
    for (const auto* run : scene.window->scene().all<platform::GlyphRun>())
        if (run->text == "p100") baseline = run->origin.y;
    ASSERT_TRUE(baseline);
    EXPECT_GT(*baseline, 0);
    // A baseline between 0 and 20 lies within the first 20 px row of the view.
    EXPECT_LT(*baseline, 20);
    // The blocks above it, built for the overdraw, stand where they belong.
    std::optional<float> above;
    for (const auto* run : scene.window->scene().all<platform::GlyphRun>())
        if (run->text == "p98") above = run->origin.y;
    ASSERT_TRUE(above);
    // Two blocks of 36 px make 72, so p98 has a negative y: it is painted above the visible area.
    EXPECT_FLOAT_EQ(*baseline - *above, 2 * 36);
}

TEST(TextViewElement, LongDocumentIsMeasuredOverSeveralFramesWhatIsShownFirst) {
    Scene scene({""}, true, {400, 450}, 200);
    // Set while the document is still empty, so that the long text meets the zero budget in its
    // very first layout.
    scene.update(0, [](TextViewState& s, Cx&) { s.list_state().set_measure_budget(std::chrono::microseconds(0)); });
    // These paragraphs come to 3190 bytes, under the 4096 that are parsed at once, so the draw
    // below already has all 300 blocks.
    scene.set_text(0, text_view_scene::paragraphs(300));
    // One frame and no more; run_until_parked would go on until the whole list is measured, as it
    // does further down.
    scene.window->draw();
    const auto& list = scene.view().list_state();
    // The shown items and the overdraw, then one more within a zero budget.
    EXPECT_EQ(list.measured_last_frame(), 35u);
    EXPECT_FALSE(list.all_measured());
    EXPECT_FALSE(list.bounds_for_item(299));
    // Until they are measured the others count as the mean height.
    EXPECT_NEAR(list.content_size().height, 300 * 36.0f, 20);
    scene.t.run_until_parked();
    EXPECT_TRUE(scene.view().list_state().all_measured());
    EXPECT_EQ(scene.view().list_state().content_size().height, 300 * 36 - 16);
}

}  // namespace

}  // namespace text_view_element_test
