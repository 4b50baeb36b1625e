// The pop-out's slides on a headless window, over previews that record what
// they were given and paint one flat colour each.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "ports/panel_ports.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "presentation/preview_popout_view.hpp"
#include "globals/app_globals.hpp"

namespace preview_popout_test {

namespace {

using quorvel::PreviewPopoutView;
using namespace std::chrono_literals;

// Stands in for a real preview: it keeps each text it is handed, counts left presses, and fills
// its area with one colour by which a test can find it in the painted scene.
struct RecordingPreview final : quorvel::PreviewPort {
    explicit RecordingPreview(platform::Hsla c) : colour(c) {}
    platform::Hsla colour;
    std::vector<std::string> contents;  // every text it was given, in order
    int presses = 0;                    // left presses that reached it
    // Tests set this directly; `continues_below` returns it unchanged, and nothing tells the view
    // that it changed.
    bool goes_on = false;               // its text reaches below what is in view
    platform::AnyElement render(platform::Window&, platform::App&) override {
        // The press handler keeps a bare `this`, so the preview has to outlive the elements it
        // rendered. The fixture's `previews` list holds a share of each one.
        return platform::AnyElement(platform::div().size_full().bg(colour).on_mouse_down(
            platform::MouseButton::left,
            [this](const platform::MouseDownEvent&, platform::Window&, platform::App&) { ++presses; }));
    }
    void set_on_link_click(LinkClick) override {}
    bool continues_below(const platform::App&) const override { return goes_on; }
    // The path, size and colour are dropped, so these tests check the text alone.
    void update_content(std::string text, const std::optional<quorvel::Path>&, float, platform::Hsla,
                        platform::App&) override {
        contents.push_back(std::move(text));
    }
};

// The first preview made paints red and the second blue, so a quad's colour tells which of the two
// objects drew it, whatever slide that object holds.
const platform::Hsla first_colour = platform::rgb_hex(0xff0000).to_hsla();
const platform::Hsla second_colour = platform::rgb_hex(0x0000ff).to_hsla();

// Gives three slides: the title line before the first heading belongs to none of them, and "**
// Two.1" stays inside the slide of "* Two".
const char* const three_slides = "#+TITLE: Talk\n* One\nfirst\n* Two\n** Two.1\n* Three\n";

// Shared setup and scene probes. `open` builds app, window and view; the helpers then read the
// last painted frame, so a test has to let the app draw before it asks.
class PopoutTest : public ::testing::Test {
protected:
    // The order matters: the components and settings are in place before the view is built, and
    // the window comes before the view because `make` is given the window. Until the view exists,
    // the window renders an empty div.
    void open(const std::string& text, bool animations = true) {
        component::init(t.app);
        settings::AppSettings s;
        s.animations = animations;
        t.app.set_global(quorvel::SettingsGlobal{s});
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                return view ? platform::view(*view) : platform::AnyElement(platform::div());
            },
            platform::WindowOptions{.size = {800, 600}});
        // The colour depends on whether `previews` is empty, so a test that opens a second view
        // must clear the list first, or both new previews would be blue.
        auto make = [this](platform::App&) -> std::shared_ptr<quorvel::PreviewPort> {
            auto p = std::make_shared<RecordingPreview>(previews.empty() ? first_colour : second_colour);
            previews.push_back(p);
            return p;
        };
        view = t.app.new_entity<PreviewPopoutView>([&](PreviewPopoutView::Cx& cx) {
            return PreviewPopoutView::make(text, quorvel::Path("/notes/talk.org"), 18, make, *window, cx);
        });
        // The view was created after the window was opened, so a new frame is requested to draw it
        // in place of the empty div.
        window->refresh();
        t.run_until_parked();
    }
    const PreviewPopoutView& read() { return view->read(t.app); }
    RecordingPreview& recording(const std::shared_ptr<quorvel::PreviewPort>& p) {
        // The cast is unchecked; it holds because the factory in `open` creates nothing but
        // `RecordingPreview` objects.
        return static_cast<RecordingPreview&>(*p);
    }
    // The largest opacity a quad of `colour` is painted with in the last frame (0: not painted).
    float opacity_of(platform::Hsla colour) {
        // A quad painted at opacity 0 and no quad at all both give 0. Use `painted` where that
        // difference matters.
        float best = 0;
        for (const platform::SceneItem& item : window->scene().items())
            if (auto* q = std::get_if<platform::Quad>(&item.primitive))
                if (q->background == platform::Background(colour)) best = std::max(best, item.opacity);
        return best;
    }
    // Whether a quad of `colour` is painted at all in the last frame.
    bool painted(platform::Hsla colour) {
        // Opacity is not looked at: a layer that is still drawn but fully transparent counts as
        // painted.
        for (const platform::SceneItem& item : window->scene().items())
            if (auto* q = std::get_if<platform::Quad>(&item.primitive))
                if (q->background == platform::Background(colour)) return true;
        return false;
    }
    // The opacity the chevrons of the navigation row are painted with.
    float nav_opacity() {
        auto row = window->bounds_of("nav-row");
        // A failed EXPECT does not end the function, so the loop tests `row` again before using
        // it. Icons are matched by their centre, which leaves out those elsewhere in the window.
        EXPECT_TRUE(row);
        float best = 0;
        for (const platform::SceneItem& item : window->scene().items())
            if (auto* s = std::get_if<platform::SvgPrimitive>(&item.primitive))
                if (row && row->contains(s->bounds.center())) best = std::max(best, item.opacity);
        return best;
    }
    platform::Point centre_of(const char* id) {
        auto b = window->bounds_of(id);
        EXPECT_TRUE(b) << id;
        // An unknown id fails the test but still returns a point, the default one, so the caller
        // can carry on without reading an empty optional.
        return b ? b->center() : platform::Point{};
    }
    bool disabled(const char* id) {
        auto info = window->accessibility_of(id);
        // An id without accessibility information counts as not disabled.
        return info && std::count(info->states.begin(), info->states.end(), "disabled") > 0;
    }

    // Members are destroyed in reverse order, so the previews, the view and the window are gone
    // before the app they were created with.
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<PreviewPopoutView>> view;
    std::vector<std::shared_ptr<RecordingPreview>> previews;
};

TEST_F(PopoutTest, OpensOnTheFirstSlideInBothPreviews) {
    open(three_slides);
    EXPECT_EQ(window->title(), "Preview");
    EXPECT_EQ(read().slides(), (std::vector<std::string>{"* One\nfirst\n", "* Two\n** Two.1\n", "* Three\n"}));
    ASSERT_EQ(previews.size(), 2u);
    // Both previews get the first slide on opening, so each starts with one recorded text; later
    // tests count from there.
    for (const auto& p : previews) EXPECT_EQ(p->contents, std::vector<std::string>{"* One\nfirst\n"});
    EXPECT_EQ(read().current_preview(), previews[0]);
    EXPECT_EQ(read().previous_preview(), previews[1]);
    EXPECT_TRUE(read().focus_handle().is_focused(*window));
    EXPECT_EQ(read().slide_index(), 0u);
    EXPECT_EQ(read().transition(), 0u);
}

TEST_F(PopoutTest, ASlideChangeSwapsThePreviewsAndFillsTheNewCurrentOne) {
    open(three_slides);
    // Slide indexes start at 0, so this goes to the slide "* Two".
    view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(1, cx); });
    EXPECT_EQ(read().current_preview(), previews[1]);
    EXPECT_EQ(read().previous_preview(), previews[0]) << "the old slide's preview stays for the fade-out";
    EXPECT_EQ(read().transition(), 1u);
    EXPECT_EQ(previews[1]->contents.back(), "* Two\n** Two.1\n");
    EXPECT_EQ(previews[0]->contents.size(), 1u) << "the leaving preview keeps its slide";
    // A second quick change: the previous layer is always the slide before the last change.
    view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(2, cx); });
    // The same two objects take turns: `previews[1]` is current after the first change and
    // `previews[0]` after the second, so no third preview is needed.
    EXPECT_EQ(read().current_preview(), previews[0]);
    EXPECT_EQ(read().previous_preview(), previews[1]);
    EXPECT_EQ(previews[0]->contents.back(), "* Three\n");
    EXPECT_EQ(read().transition(), 2u);
}

TEST_F(PopoutTest, KeysStepThroughTheSlidesAndEscapeLeavesFullScreenThenCloses) {
    open(three_slides);
    int closes = 0;
    view->update(t.app, [&](PreviewPopoutView& v, PreviewPopoutView::Cx&) {
        v.set_on_close([&](platform::App&) { ++closes; });
    });
    struct Step {
        const char* keys;
        bool fullscreen_before;
        std::size_t index;
        std::uint64_t transition;
        bool fullscreen_after;
        // A running total over all steps, not a count for one step. Rows that leave it out expect
        // 0, and the last row expects the first close.
        int closes = 0;
    };
    // The transition number counts real slide changes and never goes back: "alt-left" returns from
    // index 2 to 1 yet raises it from 2 to 3, while a key that moves nothing leaves it alone.
    const Step steps[] = {
        {"left", false, 0, 0, false},    // nothing before the first slide
        {"right", false, 1, 1, false},
        {"shift-right", false, 2, 2, false},  // modifiers do not matter
        {"right", false, 2, 2, false},   // nothing past the last
        {"escape", true, 2, 2, false},   // full screen is left, the window stays
        {"alt-left", false, 1, 3, false},
        {"a", false, 1, 3, false},       // other keys are ignored
        {"escape", false, 1, 3, false, 1},  // an ordinary window closes
    };
    for (const Step& s : steps) {
        // The window can only be toggled, so its state is compared first; an unconditional toggle
        // would put it in full screen for rows that want an ordinary window.
        if (window->is_fullscreen() != s.fullscreen_before) window->toggle_fullscreen();
        window->simulate_keystrokes(s.keys);
        t.run_until_parked();
        EXPECT_EQ(read().slide_index(), s.index) << s.keys;
        EXPECT_EQ(read().transition(), s.transition) << s.keys;
        EXPECT_EQ(window->is_fullscreen(), s.fullscreen_after) << s.keys;
        EXPECT_EQ(closes, s.closes) << s.keys;
    }
}

TEST_F(PopoutTest, TheChevronButtonsStepAndAreDisabledAtTheEnds) {
    open(three_slides);
    EXPECT_TRUE(disabled("prev-page"));
    EXPECT_FALSE(disabled("next-page"));
    window->simulate_click(centre_of("prev-page"));
    t.run_until_parked();
    EXPECT_EQ(read().transition(), 0u) << "a disabled button does nothing";
    window->simulate_click(centre_of("next-page"));
    t.run_until_parked();
    // The button is looked up again for each click, since the first click has caused a new frame.
    // Two clicks lead from index 0 to 2, the last of three slides.
    window->simulate_click(centre_of("next-page"));
    t.run_until_parked();
    EXPECT_EQ(read().slide_index(), 2u);
    EXPECT_FALSE(disabled("prev-page"));
    EXPECT_TRUE(disabled("next-page"));
    // The keys still reach the view after a button took the focus.
    window->simulate_keystrokes("left");
    t.run_until_parked();
    EXPECT_EQ(read().slide_index(), 1u);
}

TEST_F(PopoutTest, ANoteWithoutHeadingsIsOneSlideWithBothButtonsDisabled) {
    open("just some text\n");
    EXPECT_EQ(read().slides(), std::vector<std::string>{"just some text\n"});
    EXPECT_TRUE(disabled("prev-page"));
    EXPECT_TRUE(disabled("next-page"));
    window->simulate_keystrokes("right");
    t.run_until_parked();
    EXPECT_EQ(read().transition(), 0u);
}

TEST_F(PopoutTest, TheSlidesCrossFadeWhateverTheAnimationsSetting) {
    for (bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        // Emptying the list makes the next first preview red again. The view is dropped as well,
        // so the second window starts from the empty div rather than from the old view.
        previews.clear();
        view.reset();
        open(three_slides, animations);
        // 300 ms is longer than both the 200 ms fade-in and the 250 ms fade-out, so everything has
        // come to rest.
        t.advance_clock(300ms);
        EXPECT_EQ(opacity_of(first_colour), 1) << "the current slide has faded in";
        EXPECT_EQ(opacity_of(second_colour), 0) << "the previous layer rests at opacity 0";
        view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(1, cx); });
        t.run_until_parked();
        t.advance_clock(100ms);
        // At 100 ms an even fade-in would be at 100 / 200 = 0.5 and an even fade-out at 1 - 100 /
        // 250 = 0.6. The limits lie 0.2 to either side, so the exact curve is not fixed by this
        // test.
        float in = opacity_of(second_colour), out = opacity_of(first_colour);
        EXPECT_GT(in, 0.3f);
        EXPECT_LT(in, 0.7f) << "half way through the 200 ms fade-in";
        EXPECT_GT(out, 0.4f);
        EXPECT_LT(out, 0.8f) << "40 % through the 250 ms fade-out";
        // Brings the time since the change to 300 ms, past the end of both fades.
        t.advance_clock(200ms);
        EXPECT_EQ(opacity_of(second_colour), 1);
        EXPECT_EQ(opacity_of(first_colour), 0);
    }
}

// The slide that leaves fades out in place under the one shown: a press or a
// drag (a text selection) there is the shown slide's.
TEST_F(PopoutTest, PressesReachTheSlideShownNotTheOneUnderIt) {
    open(three_slides);
    platform::Point slide = centre_of("slide-area");
    // Going to 1 and then 2 gives each preview one turn on top and one underneath, so the result
    // cannot hang on which object was made first.
    for (std::size_t index : {1, 2}) {
        SCOPED_TRACE(index);
        view->update(t.app, [&](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(index, cx); });
        // Stops within the 250 ms fade-out, while both slides are drawn in the same place; the
        // ASSERT below confirms it.
        t.advance_clock(100ms);
        auto& shown = recording(read().current_preview());
        auto& under = recording(read().previous_preview());
        ASSERT_TRUE(painted(under.colour)) << "still fading out";
        // Presses add up over the rounds: the preview shown in round one already has one press
        // when it lies underneath in round two, so the counts are compared with their earlier
        // values.
        int shown_before = shown.presses, under_before = under.presses;
        window->simulate_click(slide);
        t.run_until_parked();
        EXPECT_EQ(shown.presses, shown_before + 1);
        EXPECT_EQ(under.presses, under_before);
    }
}

// The slide that left is drawn while it fades out, then no more (its text
// would stay in the window's selection, unseen); a quick second change
// keeps the newly leaving slide drawn for its whole fade.
TEST_F(PopoutTest, TheSlideThatLeftIsDrawnOnlyWhileItFadesOut) {
    open(three_slides);
    t.advance_clock(300ms);
    EXPECT_FALSE(painted(second_colour)) << "at the start only the slide shown is drawn";
    view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(1, cx); });
    // 200 ms into a 250 ms fade-out, so the leaving slide must still be there when the second
    // change comes.
    t.advance_clock(200ms);
    EXPECT_TRUE(painted(first_colour)) << "fading out";
    view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(2, cx); });
    // Now 300 ms after the first change but 100 ms after the second. If the end of the first fade
    // removed the lower layer, the blue slide would already be missing here.
    t.advance_clock(100ms);
    EXPECT_TRUE(painted(second_colour)) << "the second change's leaving slide fades out in full";
    // 300 ms after the second change, so its fade is over too. Red is the slide shown again,
    // because the first preview now holds "* Three".
    t.advance_clock(200ms);
    EXPECT_TRUE(painted(first_colour)) << "the slide shown";
    EXPECT_FALSE(painted(second_colour)) << "faded out";
}

// A slide longer than the window fades into the background at its bottom
// edge, with three dots below the fade; a slide that fits shows neither.
TEST_F(PopoutTest, ASlideThatGoesOnBelowShowsAFadeAndDotsAtItsBottomEdge) {
    open(three_slides);
    const platform::Hsla background = component::Theme::global(t.app).colors.background;
    const platform::Hsla dots = component::Theme::global(t.app).colors.muted_foreground;
    struct Sign {
        int fades = 0;
        int dots = 0;
        float fade_bottom = 0;
    };
    auto sign = [&] {
        // Changing `goes_on` does not notify the view, so a new frame is asked for before the
        // scene is read; the wait then lets any slide fade finish.
        window->refresh();
        t.advance_clock(300ms);
        Sign out;
        for (const platform::SceneItem& item : window->scene().items()) {
            const auto* q = std::get_if<platform::Quad>(&item.primitive);
            if (!q) continue;
            // The fade is recognised as a gradient that ends in the theme's background colour, and
            // its lower edge is kept to compare with the slide area.
            if (auto g = q->background.gradient(); g && g->to.color == background) {
                ++out.fades;
                out.fade_bottom = q->bounds.origin.y + q->bounds.size.height;
            }
            // The width limit of 8 keeps larger quads of the same colour from being counted as
            // dots.
            if (q->background == platform::Background(dots) && q->bounds.size.width <= 8) ++out.dots;
        }
        return out;
    };
    EXPECT_EQ(sign().fades, 0) << "the slide fits";

    previews[0]->goes_on = true;
    Sign shown = sign();
    EXPECT_EQ(shown.fades, 1);
    EXPECT_EQ(shown.dots, 3);
    auto area = window->bounds_of("slide-area");
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(shown.fade_bottom, area->origin.y + area->size.height) << "at the slide's bottom edge";

    // Only the slide shown answers: the one under it that goes on does not.
    previews[1]->goes_on = true;
    previews[0]->goes_on = false;
    EXPECT_EQ(sign().fades, 0);
    // The change makes `previews[1]` the current one, and its `goes_on` is still set from above.
    view->update(t.app, [](PreviewPopoutView& v, PreviewPopoutView::Cx& cx) { v.go_to_slide(1, cx); });
    EXPECT_EQ(sign().fades, 1) << "the long slide became the one shown";
}

TEST_F(PopoutTest, TheNavigationFadeFollowsChangesOfTheHoverOnly) {
    open(three_slides);
    // Both points are worked out once, before any mouse move, and used again for the later moves.
    platform::Point nav = centre_of("nav-zone"), slide = centre_of("slide-area");
    window->simulate_mouse_move(slide);
    t.run_until_parked();
    EXPECT_EQ(read().nav_transition(), 0u) << "not hovered before, not hovered now";
    window->simulate_mouse_move(nav);
    t.run_until_parked();
    EXPECT_TRUE(read().nav_hovered());
    EXPECT_EQ(read().nav_transition(), 1u);
    // Three units to the side is still inside the zone, so this is a mouse move without a change
    // of hover.
    window->simulate_mouse_move({nav.x + 3, nav.y});
    t.run_until_parked();
    EXPECT_EQ(read().nav_transition(), 1u) << "a move inside the zone changes nothing";
    t.advance_clock(250ms);
    EXPECT_EQ(nav_opacity(), 1) << "faded in";
    window->simulate_mouse_move(slide);
    t.run_until_parked();
    EXPECT_FALSE(read().nav_hovered());
    EXPECT_EQ(read().nav_transition(), 2u);
    // A short wait after the pointer has left, so that the row is caught between fully shown and
    // gone.
    t.advance_clock(100ms);
    EXPECT_GT(nav_opacity(), 0.f);
    EXPECT_LT(nav_opacity(), 1.f) << "fading out";
}

TEST_F(PopoutTest, WithoutAnimationsTheNavigationRowShowsOnlyWhileHovered) {
    open(three_slides, false);
    EXPECT_EQ(nav_opacity(), 0);
    window->simulate_mouse_move(centre_of("nav-zone"));
    t.run_until_parked();
    // No clock is advanced between the move and this check, so the row must reach full opacity
    // without a fade.
    EXPECT_EQ(nav_opacity(), 1) << "at once";
    window->simulate_mouse_move(centre_of("slide-area"));
    t.run_until_parked();
    EXPECT_EQ(nav_opacity(), 0);
}

}  // namespace

}  // namespace preview_popout_test
