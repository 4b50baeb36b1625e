/*
 * Renders buttons, check boxes, switches and progress bars in a test window and checks them from
 * outside: painted quads, callbacks, focus and accessibility data. Each test hands Fixture::open a
 * function that builds the element, and the fixture wraps it in a full-size parent whose press
 * counter shows whether a press got past the widget. Simulated clicks change captured locals, and
 * a redraw lets the builder read them again.
 */
#include "base/button_elements.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace button_elements_test {

using namespace platform;

namespace {

Hsla red() { return hsla(0, 1, 0.5f, 1); }
Hsla green() { return hsla(0.33f, 1, 0.5f, 1); }
Hsla blue() { return hsla(0.66f, 1, 0.5f, 1); }

StyleRefinement filled(Hsla c) {
    StyleRefinement s;
    s.background = Background(c);
    return s;
}

// One widget at (0, 0), 100 × 40, inside a parent that counts presses.
struct Fixture {
    TestApp t;
    std::function<AnyElement(Window&, App&)> build;
    int parent_presses = 0;
    std::unique_ptr<Window> window;

    // The builder is kept in the fixture because the window calls it again on later draws. The
    // closures capture this, so a fixture must stay where it is once opened.
    void open(std::function<AnyElement(Window&, App&)> f) {
        build = std::move(f);
        window = t.open_window([this](Window& w, App& a) -> AnyElement {
            return AnyElement(div()
                                  .size_full()
                                  .on_mouse_down(MouseButton::left, [this](const MouseDownEvent&, Window&, App&) { ++parent_presses; })
                                  .child(build(w, a)));
        });
        t.run_until_parked();
    }
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    // The fill of the widget's own quad (the parent paints none).
    std::optional<Hsla> fill() const {
        // Matches on exact bounds, so it finds only a quad of 100 × 40 at the origin. A widget
        // that paints no background gives nullopt, as does one whose background is not a solid
        // colour.
        for (auto* q : window->scene().all<Quad>())
            if (q->bounds == bounds(0, 0, 100, 40)) return q->background.solid();
        return std::nullopt;
    }
};

// The size must stay equal to the bounds that fill() searches for.
Div sized() { return div().w(px(100)).h(px(40)); }

}  // namespace

TEST(ButtonElements, StateLayersPaintDisabledOverSelectedOverStyle) {
    struct Case {
        bool selected, disabled;
        Hsla expected;
    };
    // Each layer has its own colour, so the fill names the layer that won. With both flags set the
    // expected colour is blue, the disabled one, and not the green of selected.
    for (const Case& c : {Case{false, false, red()}, Case{true, false, green()}, Case{false, true, blue()}, Case{true, true, blue()}}) {
        Fixture f;
        f.open([&](Window&, App&) {
            base::Button b("b");
            b.container() = sized();
            return std::move(b)
                .style(filled(red()))
                .styles({Background(green()), white(), white()}, {Background(blue()), white(), white()}, {})
                .selected(c.selected)
                .disabled(c.disabled)
                .into_element();
        });
        // This must be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(f.fill()) << c.selected << c.disabled;
        EXPECT_EQ(*f.fill(), c.expected) << c.selected << c.disabled;
        auto a11y = f.window->accessibility_of("b");
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->role, "button");
    }
}

TEST(ButtonElements, DisabledButtonNeverClicksNorFocusesAndSwallowsPresses) {
    for (bool disabled : {false, true}) {
        Fixture f;
        int clicks = 0;
        f.open([&](Window&, App&) {
            base::Button b("b");
            b.container() = sized();
            return std::move(b)
                .disabled(disabled)
                .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; })
                .into_element();
        });
        f.window->simulate_click({50, 20});
        EXPECT_EQ(clicks, disabled ? 0 : 1);
        // An enabled button lets the press travel on, so the parent counts 1. A disabled one stops
        // it, so a click on it cannot set off something behind it.
        EXPECT_EQ(f.parent_presses, disabled ? 0 : 1);
        f.window->focus_next();
        EXPECT_EQ(f.window->focused().has_value(), !disabled);
    }
}

TEST(ButtonElements, KeyedFocusHandleSurvivesFramesAndDiffersPerId) {
    Fixture f;
    f.open([&](Window&, App&) {
        base::Button a("a"), b("b");
        a.container() = sized();
        b.container() = div().w(px(100)).h(px(40));
        return AnyElement(div().child(std::move(a).into_element()).child(std::move(b).into_element()));
    });
    f.window->focus_next();
    auto first = f.window->focused();
    ASSERT_TRUE(first);
    // The builder makes new Button objects on a redraw, so focus can stay equal only if the handle
    // is stored under the element id and not in the Button.
    f.redraw();
    f.redraw();
    EXPECT_EQ(f.window->focused(), first);
    f.window->focus_next();
    EXPECT_NE(f.window->focused(), first);
}

TEST(ButtonElements, CheckboxReportsTheWantedValueAndLetsDisabledPressesThrough) {
    struct Case {
        base::CheckboxState state;
        bool disabled;
        std::optional<bool> reported;
        const char* a11y_state;
    };
    // The reported value is what the box should become, not what it is: Indeterminate and
    // Unchecked both ask for true, Checked asks for false, and a disabled box reports nothing.
    for (const Case& c : {Case{base::CheckboxState::Unchecked, false, true, nullptr},
                          Case{base::CheckboxState::Indeterminate, false, true, "mixed"},
                          Case{base::CheckboxState::Checked, false, false, "checked"},
                          Case{base::CheckboxState::Checked, true, std::nullopt, "checked"}}) {
        Fixture f;
        std::optional<bool> reported;
        f.open([&](Window&, App&) {
            base::Checkbox b("cb");
            b.container() = sized();
            b.style_layers().checked = filled(green());
            b.style_layers().disabled = filled(blue());
            return std::move(b)
                .style(filled(red()))
                .state(c.state)
                .disabled(c.disabled)
                .on_change([&](bool v, Window&, App&) { reported = v; })
                .into_element();
        });
        f.window->simulate_click({50, 20});
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(f.parent_presses, 1);  // a check box never swallows presses
        auto a11y = f.window->accessibility_of("cb");
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->role, "checkbox");
        // A null a11y_state marks a case with no expected state. The test on the pointer comes
        // first so that find never compares with null; has is then false, which is what the next
        // line expects.
        bool has = c.a11y_state && std::find(a11y->states.begin(), a11y->states.end(), c.a11y_state) != a11y->states.end();
        EXPECT_EQ(has, c.a11y_state != nullptr);
        // No indeterminate layer is set here, so that state falls back to the red base style. The
        // disabled layer covers the checked one.
        Hsla expected = c.disabled ? blue() : c.state == base::CheckboxState::Checked ? green() : red();
        EXPECT_EQ(f.fill(), expected);
    }
}

TEST(ButtonElements, SwitchTogglesAndDisabledSwitchSwallowsPresses) {
    for (bool disabled : {false, true}) {
        Fixture f;
        bool checked = false;
        int changes = 0;
        f.open([&](Window&, App&) {
            base::Switch s("sw");
            s.container() = sized();
            auto track = base::switch_track(ElementId("sw-track"));
            track.container() = div().w(px(40)).h(px(20));
            return std::move(s)
                .checked(checked)
                .disabled(disabled)
                .on_change([&](bool v, Window&, App&) {
                    checked = v;
                    ++changes;
                })
                .child(std::move(track).styles(Background(green()), Background(blue())).checked(checked).disabled(disabled).into_element())
                .into_element();
        });
        // The point lies inside the 40 × 20 track, so this also checks that a press on the child
        // reaches the switch around it.
        f.window->simulate_click({10, 10});
        // Builds the switch again with the new value of checked, so the second click acts on a
        // switch that is on.
        f.redraw();
        f.window->simulate_click({10, 10});
        f.redraw();
        EXPECT_EQ(changes, disabled ? 0 : 2);
        EXPECT_EQ(f.parent_presses, disabled ? 0 : 2);
        auto a11y = f.window->accessibility_of("sw");
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->role, "switch");
        // The track shows the disabled fill when disabled, no fill when unchecked.
        bool disabled_fill = false;
        // Bounds and colour must both match, because the track is told apart from the switch
        // around it only by its size.
        for (auto* q : f.window->scene().all<Quad>())
            if (q->bounds == bounds(0, 0, 40, 20) && q->background.solid() == blue()) disabled_fill = true;
        EXPECT_EQ(disabled_fill, disabled);
    }
}

TEST(ButtonElements, ProgressClampsAndReportsItsValue) {
    struct Case {
        float in;
        bool indeterminate;
        float stored;
        std::string value;
    };
    // Input is clamped to 0..100 before it is stored, so -5 reads as 0 and 250 as 100. An
    // indeterminate bar still stores its 30 but reports an empty value to accessibility.
    for (const Case& c : {Case{-5, false, 0, "0"}, Case{250, false, 100, "100"}, Case{42.5f, false, 42.5f, "42.5"},
                          Case{30, true, 30, ""}}) {
        Fixture f;
        f.open([&](Window&, App&) {
            base::Progress p;
            // Progress takes no id of its own here, so the container carries the one that
            // accessibility_of looks up.
            p.container() = div().id("progress").w(px(100)).h(px(8));
            // The setters are called on an rvalue, so the result is assigned back to p. That lets
            // the next line read the stored value before into_element consumes the object.
            p = std::move(p).value(c.in).indeterminate(c.indeterminate);
            EXPECT_EQ(p.get_value(), c.stored);
            return std::move(p).into_element();
        });
        auto a11y = f.window->accessibility_of("progress");
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->role, "progress-indicator");
        EXPECT_EQ(a11y->value, c.value);
        EXPECT_EQ(a11y->states, (std::vector<std::string>{"min=0", "max=100"}));
    }
}

TEST(ElementExtensions, DoubleClickHookRunsOnlyOnTheSecondClick) {
    Fixture f;
    std::vector<int> seen;
    f.open([&](Window&, App&) {
        return AnyElement(styled::on_double_click(sized(), [&](const ClickEvent& e, Window&, App&) { seen.push_back(e.up.click_count); }));
    });
    // The third click of a series carries count 3 and must not run the hook again.
    for (int count : {1, 2, 3}) f.window->simulate_click({50, 20}, {}, count);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(ElementExtensions, PrepaintHookIsTheLastChildAndReportsTheElementsBounds) {
    Fixture f;
    std::optional<Bounds> reported;
    f.open([&](Window&, App&) {
        Div d = div().w(px(100)).h(px(40)).flex_col().child(div().id("first").h(px(10)));
        return AnyElement(styled::on_prepaint(std::move(d), [&](Bounds b, Window&, App&) { reported = b; }));
    });
    // The bounds are those of the whole element, not of the 30 px left below the first child.
    EXPECT_EQ(reported, bounds(0, 0, 100, 40));
    EXPECT_EQ(f.window->bounds_of("first"), bounds(0, 0, 100, 10));  // the children keep their place
}

TEST(ButtonElements, ProgressSweepPaintsTheArcOverTheWholeBar) {
    struct Case {
        float phase, start, end;
    };
    // The arc is empty at both ends of a cycle, at 0 for phase 0 and at 100 for phase 1. Halfway
    // through it covers 0 to 50.
    for (const Case& c : {Case{0, 0, 0}, Case{0.5f, 0, 50}, Case{1, 100, 100}}) {
        Fixture f;
        std::optional<std::pair<Bounds, base::Sweep>> painted;
        f.open([&](Window&, App&) {
            base::Progress p;
            p.container() = div().w(px(100)).h(px(40));
            return std::move(p)
                .indeterminate(true)
                .sweep(c.phase, [&](Bounds b, base::Sweep s, Window&, App&) { painted = {b, s}; })
                .into_element();
        });
        ASSERT_TRUE(painted);
        EXPECT_EQ(painted->first, bounds(0, 0, 100, 40));
        EXPECT_NEAR(painted->second.start, c.start, 1e-4f);
        EXPECT_NEAR(painted->second.end, c.end, 1e-4f);
    }
}

}  // namespace button_elements_test
