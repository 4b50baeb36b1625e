/*
 * Checks the button's colours, sizes, input handling, focus and accessibility, mostly by hosting
 * it in a test window and reading back what was drawn. Tables of cases drive the larger tests: a
 * case sets up the button, pointer events or keys put it in a state, and the scene or click
 * counters are compared with the row. The window must be run until parked after input, so that the
 * scene shows the new state before it is read. Expected colours come from the live theme, so the
 * tests hold for whichever theme is active.
 */
#include "component/button.hpp"
#include "component/theme/theme.hpp"
#include "hosted_view.hpp"
#include "platform/div.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace button_test {

using component::Button;
using component::ButtonVariant;
using component::ComponentSize;
using component::Theme;
using component_test::HostedView;
using platform::Background;
using platform::Hsla;

namespace {

// Colours compared as 8-bit channels: OKLab mixing round-trips through floats.
bool near(Hsla a, Hsla b) {
    auto x = a.to_rgba(), y = b.to_rgba();
    // The tolerance is one and a half 8-bit steps: a channel off by 1/255 passes, one off by 2/255
    // fails.
    auto close = [](float p, float q) { return std::fabs(p - q) < 1.5f / 255; };
    // Alpha must match in any case, but red, green and blue are skipped when the first colour is
    // practically invisible, since its hue can't be seen.
    return close(x.a, y.a) && (x.a < 0.002f || (close(x.r, y.r) && close(x.g, y.g) && close(x.b, y.b)));
}
bool near(const Background& a, const Background& b) {
    // Transparent backgrounds match whatever colour lies beneath the zero alpha. Solid pairs get
    // the tolerance above, while gradients and mixed kinds must be exactly equal.
    if (a.is_transparent() && b.is_transparent()) return true;
    if (a.solid() && b.solid()) return near(*a.solid(), *b.solid());
    return a == b;
}
std::string show(Hsla c) {
    auto r = c.to_rgba();
    return "rgba(" + std::to_string(r.r) + "," + std::to_string(r.g) + "," + std::to_string(r.b) + "," + std::to_string(r.a) + ")";
}
std::string show(const Background& b) { return b.solid() ? show(*b.solid()) : std::string("gradient"); }

// What the scene shows of the button with id "b".
struct Drawn {
    // A field keeps its default if nothing in the scene matches, so a button that paints no box
    // reads as having no border.
    Background background;
    Hsla border;
    bool bordered = false;
    Hsla text;
    bool underlined = false;
    float opacity = 1;
};

// Walks the scene's items in order, and a later match overwrites an earlier one. The box is found
// by having exactly the button's bounds, the text by reading "Go", and the underline by its kind
// alone. The result is therefore reliable only in a scene whose one labelled button is "b" with
// the label "Go".
Drawn drawn(HostedView& v) {
    Drawn d;
    const platform::Bounds box = v.at("b");
    for (const auto& item : v.window->scene().items()) {
        if (auto* q = std::get_if<platform::Quad>(&item.primitive); q && q->bounds == box) {
            d.background = q->background;
            d.border = q->border_color;
            d.bordered = q->border_widths.top > 0 || q->border_widths.left > 0;
            d.opacity = item.opacity;
        }
        if (auto* g = std::get_if<platform::GlyphRun>(&item.primitive); g && g->text == "Go") {
            d.text = g->color;
            // Taken from the text as well, so the opacity is known even when no quad matches the
            // button's bounds.
            d.opacity = item.opacity;
        }
        // An underline counts only where its clip lets it show.
        if (auto* u = std::get_if<platform::UnderlinePrimitive>(&item.primitive);
            u && (!item.mask || (u->origin.y >= item.mask->top() && u->origin.y + u->thickness <= item.mask->bottom())))
            d.underlined = true;
    }
    return d;
}

// Hover and Press are produced with the pointer; Selected and Disabled are set on the button
// itself.
enum class Shown { Rest, Hover, Press, Selected, Disabled };

// Expected colours are functions of the theme because the theme belongs to the hosted app, which
// does not exist yet when the table is built. The border function is null in rows without a
// border.
struct ColourCase {
    const char* name;
    ButtonVariant variant;
    bool outline;
    Shown shown;
    std::function<Background(const Theme&)> background;
    bool bordered;
    std::function<Hsla(const Theme&)> border;  // checked only when bordered
    std::function<Hsla(const Theme&)> text;
    bool underlined = false;
};

// Works out the ghost button's press colour: a lightness of 0.5 becomes 0.4, and the result is
// then passed through opacity(0.8).
Hsla scaled_lightness(Hsla c, float f) {
    c.l *= f;
    return c.opacity(0.8f);
}

// The three blue shades differ by 0.1 in lightness, far more than near() tolerates, so a state
// that picks its neighbour's shade fails.
const component::ButtonCustomVariant kCustom{
    Hsla{0.6f, 0.8f, 0.5f, 1}, Hsla{0, 0, 1, 1}, Hsla{0.6f, 0.8f, 0.4f, 1}, Hsla{0.6f, 0.8f, 0.3f, 1}, false};

}  // namespace

// Each row names a variant, its outline flag and a state, with the background, border, text and
// underline that should be drawn. Rows for the same variant differ in state, which shows that
// hover, press, selection and disabling each bring their own colours.
TEST(Button, ColoursByVariantOutlineAndState) {
    using T = const Theme&;
    auto muted_half = [](T t) { return t.colors.muted_foreground.opacity(0.5f); };
    // Used by the ghost, link and text rows that should show no fill.
    auto clear = [](T t) { return Background(t.transparent); };
    const ColourCase cases[] = {
        {"default at rest", ButtonVariant::Default(), false, Shown::Rest,
         [](T t) { return t.tokens.button_background.background; }, true, [](T t) { return t.colors.input_border; },
         [](T t) { return t.colors.button_foreground; }},
        {"default hovered", ButtonVariant::Default(), false, Shown::Hover,
         [](T t) { return t.tokens.button_hover_background.background; }, true,
         [](T t) { return t.colors.input_border; }, [](T t) { return t.colors.button_foreground; }},
        {"default pressed", ButtonVariant::Default(), false, Shown::Press,
         [](T t) { return t.tokens.button_active_background.background; }, true,
         [](T t) { return t.colors.input_border; }, [](T t) { return t.colors.button_foreground; }},
        {"default disabled: the light field at half, its border at half", ButtonVariant::Default(), false, Shown::Disabled,
         [](T t) { return Background(t.colors.background.opacity(0.5f)); }, true,
         [](T t) { return t.colors.input_border.opacity(0.5f); }, muted_half},
        {"primary has no border", ButtonVariant::Primary(), false, Shown::Rest,
         [](T t) { return t.tokens.button_primary_background.background; }, false, nullptr,
         [](T t) { return t.colors.button_primary_foreground; }},
        {"outline primary at 10 %", ButtonVariant::Primary(), true, Shown::Rest,
         [](T t) { return t.tokens.primary_background.background.opacity(0.1f); }, true,
         [](T t) { return t.colors.primary_background; }, [](T t) { return t.colors.primary_background; }},
        {"outline primary hovered at 20 %", ButtonVariant::Primary(), true, Shown::Hover,
         [](T t) { return t.tokens.primary_hover_background.background.opacity(0.2f); }, true,
         [](T t) { return t.colors.primary_background; }, [](T t) { return t.colors.primary_background; }},
        {"outline primary selected shows the outline press", ButtonVariant::Primary(), true, Shown::Selected,
         [](T t) { return t.tokens.primary_active_background.background.opacity(0.4f); }, true,
         [](T t) { return t.colors.primary_background; }, [](T t) { return t.colors.primary_background; }},
        {"outline danger: border mixed 0.4", ButtonVariant::Danger(), true, Shown::Rest,
         [](T t) { return t.tokens.danger_background.background.opacity(0.1f); }, true,
         [](T t) { return t.colors.danger_background.opacity(0.4f); }, [](T t) { return t.colors.danger_background; }},
        {"disabled primary at 15 %", ButtonVariant::Primary(), false, Shown::Disabled,
         [](T t) { return t.tokens.button_primary_background.background.opacity(0.15f); }, false, nullptr, muted_half},
        {"disabled secondary keeps its full background", ButtonVariant::Secondary(), false, Shown::Disabled,
         [](T t) { return t.tokens.button_secondary_background.background; }, false, nullptr, muted_half},
        {"ghost at rest", ButtonVariant::Ghost(), false, Shown::Rest, clear, false, nullptr,
         [](T t) { return t.colors.secondary_foreground; }},
        {"ghost pressed: secondary lightness × 0.8 at 80 %", ButtonVariant::Ghost(), false, Shown::Press,
         [](T t) { return Background(scaled_lightness(t.colors.secondary_background, 0.8f)); }, false, nullptr,
         [](T t) { return t.colors.secondary_foreground; }},
        {"ghost selected", ButtonVariant::Ghost(), false, Shown::Selected,
         [](T t) { return t.tokens.secondary_active_background.background; }, false, nullptr,
         [](T t) { return t.colors.secondary_foreground; }},
        {"link at rest is underlined", ButtonVariant::Link(), false, Shown::Rest, clear, false, nullptr,
         [](T t) { return t.colors.link; }, true},
        {"link hovered", ButtonVariant::Link(), false, Shown::Hover, clear, false, nullptr,
         [](T t) { return t.colors.link_hover; }, true},
        {"link pressed", ButtonVariant::Link(), false, Shown::Press, clear, false, nullptr,
         [](T t) { return t.colors.link_active; }, true},
        {"text at rest at 90 %", ButtonVariant::Text(), false, Shown::Rest, clear, false, nullptr,
         [](T t) { return t.colors.foreground.opacity(0.9f); }},
        {"text hovered at full alpha", ButtonVariant::Text(), false, Shown::Hover, clear, false, nullptr,
         [](T t) { return t.colors.foreground; }},
        {"custom rests at 20 %", ButtonVariant::Custom(kCustom), false, Shown::Rest,
         [](T) { return Background(kCustom.color.opacity(0.2f)); }, false, nullptr, [](T) { return kCustom.foreground; }},
        {"custom hovered", ButtonVariant::Custom(kCustom), false, Shown::Hover,
         [](T) { return Background(kCustom.hover); }, false, nullptr, [](T) { return kCustom.foreground; }},
        {"custom pressed", ButtonVariant::Custom(kCustom), false, Shown::Press,
         [](T) { return Background(kCustom.active); }, false, nullptr, [](T) { return kCustom.foreground; }},
    };
    // Every case gets a fresh window, so a pointer or a held button left over from one row can't
    // colour the next.
    for (const ColourCase& c : cases) {
        HostedView v([&] {
            return Button("b")
                .label("Go")
                .variant(c.variant)
                .outline(c.outline)
                .selected(c.shown == Shown::Selected)
                .disabled(c.shown == Shown::Disabled)
                .into_element();
        });
        const platform::Point centre = v.at("b").center();
        // The pointer starts at the window's corner, over the button: move it
        // off unless the case hovers.
        v.window->simulate_mouse_move(c.shown == Shown::Hover || c.shown == Shown::Press ? centre : platform::Point{400, 500});
        // The button stays down with no release, so the scene is read in the middle of the press.
        if (c.shown == Shown::Press) v.window->simulate_mouse_down(centre);
        v.t.run_until_parked();
        const Theme& theme = Theme::global(v.t.app);
        Drawn d = drawn(v);
        EXPECT_TRUE(near(d.background, c.background(theme)))
            << c.name << ": background " << show(d.background) << " wanted " << show(c.background(theme));
        EXPECT_EQ(d.bordered, c.bordered) << c.name;
        // An unbordered row must skip this check, since calling its empty std::function would
        // throw.
        if (c.bordered) EXPECT_TRUE(near(d.border, c.border(theme))) << c.name << ": border " << show(d.border);
        EXPECT_TRUE(near(d.text, c.text(theme))) << c.name << ": text " << show(d.text) << " wanted " << show(c.text(theme));
        EXPECT_EQ(d.underlined, c.underlined) << c.name;
    }
}

// Checks button_metrics directly against a table, then hosts two buttons to confirm that layout
// really yields those sizes.
TEST(Button, SizeMetrics) {
    using K = ButtonVariant::Kind;
    // With a rem of 16, a height of 24 is 1.5 rem and one of 32 is 2 rem.
    const float rem = 16;
    struct Case {
        const char* name;
        ComponentSize size;
        bool labelled, compact;
        K variant;
        // An empty value means the metric is left unset and the layout decides, which is not the
        // same as zero.
        std::optional<float> height, width, min_width, padding_x;
        float text_size, gap;
    };
    // Icon-only rows set the width to the height, giving a square. Compact rows with a named size
    // take their height as minimum width and less padding: small goes from 8 to 6, large from 12
    // to 8. A pixel size with a label sets neither height nor minimum width, only padding. Link
    // and Text get no box at any size here, though text size and gap still follow the size.
    const Case cases[] = {
        {"icon-only small is square", ComponentSize::Small(), false, false, K::Default, 24, 24, {}, {}, 14, 4},
        {"labelled small", ComponentSize::Small(), true, false, K::Default, 24, {}, {}, 8, 14, 4},
        {"compact small", ComponentSize::Small(), true, true, K::Default, 24, {}, 24, 6, 14, 4},
        {"labelled x-small", ComponentSize::XSmall(), true, false, K::Primary, 20, {}, {}, 4, 12, 4},
        {"medium", ComponentSize::Medium(), true, false, K::Default, 32, {}, {}, 10, 16, 8},
        {"large differs from medium only in padding", ComponentSize::Large(), true, false, K::Default, 32, {}, {}, 12, 16, 8},
        {"compact large", ComponentSize::Large(), true, true, K::Default, 32, {}, 32, 8, 16, 8},
        {"icon-only pixels", ComponentSize::Custom(40), false, false, K::Default, 40, 40, {}, {}, 16, 8},
        {"labelled pixels: padding only", ComponentSize::Custom(40), true, true, K::Default, {}, {}, {}, 8, 16, 8},
        {"link gets no box", ComponentSize::Small(), true, false, K::Link, {}, {}, {}, {}, 14, 4},
        {"text gets no box, even icon-only", ComponentSize::Medium(), false, false, K::Text, {}, {}, {}, {}, 16, 8},
    };
    for (const Case& c : cases) {
        auto m = component::button_metrics(c.size, c.labelled, c.compact, c.variant, rem);
        EXPECT_EQ(m.height, c.height) << c.name;
        EXPECT_EQ(m.width, c.width) << c.name;
        EXPECT_EQ(m.min_width, c.min_width) << c.name;
        EXPECT_EQ(m.padding_x, c.padding_x) << c.name;
        EXPECT_EQ(m.text_size, c.text_size) << c.name;
        EXPECT_EQ(m.gap, c.gap) << c.name;
    }
    // The icon inside a pixel-sized button is three quarters of it: 40 gives 30.
    EXPECT_EQ(component::button_metrics(ComponentSize::Custom(40), false, false, K::Default, rem).icon_size,
              ComponentSize::Custom(30));

    // Drawn: a small labelled button is 1.5 rem high; a small icon-only one 1.5 rem square.
    HostedView v([] {
        // Aligning to the start stops the row from stretching its children, so the measured
        // heights are the buttons' own.
        return platform::AnyElement(platform::div()
            .flex_row()
            .items(platform::Align::start)
            .child(Button("b").label("Go").size(ComponentSize::Small()).into_element())
            .child(Button("i").icon(component::Icon::build(component::IconName::Plus)).size(ComponentSize::Small()).into_element())
            );
    });
    EXPECT_EQ(v.at("b").size.height, 24);
    EXPECT_EQ(v.at("i").size, (platform::Size{24, 24}));
}

// Puts the button inside a clickable parent and counts clicks on both, to tell a swallowed click
// from one that passes through. Each case presses, checks the look, releases, then moves focus and
// types. The order matters because the key counts are added to the clicks already made.
TEST(Button, LoadingSwallowsClicksAndKeysAndDisabledInstallsNothing) {
    struct Case {
        const char* name;
        bool loading, disabled;
        int own_clicks, outer_clicks;
        float opacity;
        bool focusable;
        int key_presses;  // of Enter and Space on the focused button
    };
    // An enabled click counts once on the button and once on the parent, as it bubbles up. Loading
    // and disabled both stop it for the two of them, but a loading button still takes focus and a
    // disabled one does not. Only loading dims the whole button, to 0.8; disabling shows in the
    // colours instead.
    const Case cases[] = {
        {"enabled", false, false, 1, 1, 1.0f, true, 2},
        {"loading", true, false, 0, 0, 0.8f, true, 0},
        {"disabled: a press reaches nothing behind it", false, true, 0, 0, 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        // Declared before the view because its click handlers hold references to both counters.
        int own = 0, outer = 0;
        HostedView v([&] {
            return platform::AnyElement(platform::div()
                .id("outer")
                .size_full()
                .on_click([&](const platform::ClickEvent&, platform::Window&, platform::App&) { ++outer; })
                .child(Button("b")
                           .label("Go")
                           .loading(c.loading)
                           .disabled(c.disabled)
                           .on_click([&](const platform::ClickEvent&, platform::Window&, platform::App&) { ++own; })
                           .into_element())
                );
        });
        const Theme& theme = Theme::global(v.t.app);
        // A disabled button is compared with its variant's disabled style, because its background
        // already differs from the ordinary resting one before any pointer arrives.
        const Background resting = c.disabled ? ButtonVariant::Default().disabled(false, theme).background
                                              : theme.tokens.button_background.background;
        v.window->simulate_mouse_move(v.at("b").center());
        // The pointer now hovers and presses at once, so the background check below covers both
        // kinds of feedback. No click has been counted yet; that takes the release further down.
        v.window->simulate_mouse_down(v.at("b").center());
        v.t.run_until_parked();
        // Neither loading nor disabled buttons show hover or press colours.
        if (c.loading || c.disabled) EXPECT_TRUE(near(drawn(v).background, resting)) << c.name;
        EXPECT_NEAR(drawn(v).opacity, c.opacity, 1e-6) << c.name;
        v.window->simulate_mouse_up(v.at("b").center());
        v.t.run_until_parked();
        EXPECT_EQ(own, c.own_clicks) << c.name;
        EXPECT_EQ(outer, c.outer_clicks) << c.name;
        // Looks up the handle by the button's identifier, then steps focus forward once. The
        // button is the sole candidate in the window, so a disabled one leaves its handle
        // unfocused.
        platform::FocusHandle h = Button::focus_handle("b", *v.window, v.t.app);
        v.window->focus_next();
        v.t.run_until_parked();
        EXPECT_EQ(h.is_focused(*v.window), c.focusable) << c.name;
        // Enter and Space count as one press each. The enabled button goes from 1 to 3 while the
        // parent stays at 1, so key presses, unlike the mouse click, do not bubble.
        v.window->simulate_keystrokes("enter space");
        v.t.run_until_parked();
        EXPECT_EQ(own, c.own_clicks + c.key_presses) << c.name;
        EXPECT_EQ(outer, c.outer_clicks) << c.name << ": a key press is the button's alone";
    }
}

// The first button fills a 200 pixel box, leaving a gap that separates label and caret. The other
// two share the identifier "twin" under different parents, to show that the parent plays no part
// in finding the focus handle.
TEST(Button, DropdownCaretAtTheEndAndOneFocusHandlePerIdentifier) {
    HostedView v([] {
        return platform::AnyElement(platform::div()
            .flex_col()
            .child(platform::div().w(platform::px(200)).child(
                Button("menu").label("Go").dropdown_caret().style([] {
                    // The style is built by a lambda called on the spot, giving the button the
                    // full width of its box.
                    platform::StyleRefinement s;
                    s.width = platform::percent(100);
                    return s;
                }()).into_element()))
            .child(platform::div().id("first").child(Button("twin").label("A").into_element()))
            .child(platform::div().id("second").child(Button("twin").label("B").into_element()))
            );
    });
    // The label sits at the left end, the caret at the right end.
    const platform::Bounds button = v.at("menu");
    const platform::SvgPrimitive* caret = nullptr;
    const platform::GlyphRun* label = nullptr;
    // Keeps the last SVG in the scene, which is the caret as long as no other button here has an
    // icon. The label needs a text match because the twins draw glyphs too.
    for (auto* s : v.window->scene().all<platform::SvgPrimitive>()) caret = s;
    for (auto* g : v.window->scene().all<platform::GlyphRun>())
        if (g->text == "Go") label = g;
    ASSERT_TRUE(caret && label);
    // Label and caret must each lie within 16 pixels of their end, which leaves room for padding
    // but fails if the two are centred together.
    EXPECT_LT(label->origin.x, button.left() + 16);
    EXPECT_GT(caret->bounds.right(), button.right() - 16);

    // The two "twin" buttons share one handle: focusing either focuses both.
    platform::FocusHandle a = Button::focus_handle("twin", *v.window, v.t.app);
    a.focus(*v.window);
    v.t.run_until_parked();
    // Asking again after a redraw must return an equal handle; a new one per frame would lose the
    // focus.
    EXPECT_EQ(Button::focus_handle("twin", *v.window, v.t.app), a);
    int ringed = 0;
    const Hsla ring = Theme::global(v.t.app).colors.ring;
    // Finds the focus ring by its border colour. The count would be 1 if the twins had separate
    // handles, and 3 if the unfocused menu button drew a ring as well.
    for (auto* q : v.window->scene().all<platform::Quad>())
        if (near(q->border_color, ring)) ++ringed;
    EXPECT_EQ(ringed, 2);  // each twin draws the ring: both are the focused handle
}

// Two buttons with the same label differ only in variant, so the differences in role and cursor
// come from Link alone.
TEST(Button, LinkRoleAndCursor) {
    HostedView v([] {
        return platform::AnyElement(platform::div()
            .flex_row()
            .child(Button("b").label("Go").variant(ButtonVariant::Link()).into_element())
            .child(Button("p").label("Go").into_element())
            );
    });
    EXPECT_EQ(v.window->accessibility_of("b")->role, "link");
    EXPECT_EQ(v.window->accessibility_of("b")->label, "Go");
    EXPECT_EQ(v.window->accessibility_of("p")->role, "button");
    // The cursor is asked for at a given point, so the pointer need not be moved there first.
    EXPECT_EQ(v.window->cursor_style_at(v.at("b").center()), platform::CursorStyle::pointing_hand);
    EXPECT_EQ(v.window->cursor_style_at(v.at("p").center()), platform::CursorStyle::arrow);
}

}  // namespace button_test
