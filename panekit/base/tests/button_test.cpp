/*
 * Checks the style and value functions behind the widgets directly, with no window or app. The
 * style tests fill a set of state layers through apply and then merge them over a base style for a
 * given state. A field that no active layer sets must come through from below, so several checks
 * look for absent fields as well as present ones. The other tests cover progress values, role
 * choice, index paths and flex defaults.
 */
#include "base/button.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace button_test {

using namespace base;
using platform::Hsla;

namespace {

const Hsla kRed{0, 1, 0.5f, 1}, kGreen{0.33f, 1, 0.5f, 1}, kBlue{0.66f, 1, 0.5f, 1}, kGrey{0, 0, 0.5f, 1};

}  // namespace

TEST(ButtonStyle, DisabledWinsOverSelectedWhichWinsOverStyle) {
    platform::StyleRefinement style;
    style.text.color = kRed;
    style.border_color = kRed;
    style.opacity = 0.9f;
    ButtonStyles styles;
    platform::StyleRefinement extra;
    extra.cursor = platform::CursorStyle::pointing_hand;
    // Each group holds background, text colour and border colour, first for selected, then for
    // disabled. Grey text with a blue border makes the two disabled fields distinguishable. The
    // extra refinement joins the selected layer, which the cursor checks at the end rely on.
    styles.apply({platform::Background(kGreen), kGreen, kGreen}, {platform::Background(kGrey), kGrey, kBlue}, extra);
    // Only the disabled layer sets the text colour differently from selected.
    styles.selected.opacity = 0.5f;

    struct Case {
        bool selected, disabled;
        Hsla text, border;
        float opacity;
    } cases[] = {
        {false, false, kRed, kRed, 0.9f},
        {true, false, kGreen, kGreen, 0.5f},
        {false, true, kGrey, kBlue, 0.9f},
        {true, true, kGrey, kBlue, 0.5f},  // disabled beats selected where both set; selected still beats style
    };
    // Merging works field by field. In the last row text and border come from the disabled layer,
    // but that layer has no opacity, so the 0.5 of selected remains and hides the 0.9 of the base
    // style.
    for (const Case& c : cases) {
        platform::StyleRefinement r = button_style(style, styles, c.selected, c.disabled);
        EXPECT_EQ(*r.text.color, c.text) << c.selected << c.disabled;
        EXPECT_EQ(*r.border_color, c.border);
        EXPECT_EQ(*r.opacity, c.opacity);
    }
    EXPECT_EQ(button_style(style, styles, true, false).cursor, platform::CursorStyle::pointing_hand);
    EXPECT_FALSE(button_style(style, styles, false, false).cursor);
}

TEST(CheckboxStyle, StateLayersAndClicks) {
    CheckboxStyles styles;
    styles.apply_indicator(kBlue, kGreen, kGrey, true);
    // Set after apply_indicator, so that the indeterminate layer has a border colour of its own to
    // find.
    styles.indeterminate.border_color = kRed;
    platform::StyleRefinement base_style;
    EXPECT_FALSE(checkbox_style(base_style, styles, CheckboxState::Unchecked, false).background);
    EXPECT_EQ(checkbox_style(base_style, styles, CheckboxState::Checked, false).background, platform::Background(kGreen));
    EXPECT_EQ(*checkbox_style(base_style, styles, CheckboxState::Indeterminate, false).border_color, kRed);
    EXPECT_EQ(checkbox_style(base_style, styles, CheckboxState::Checked, true).background, platform::Background(kGrey));

    // With the last argument false, the disabled layer gets no background, so a disabled checked
    // box keeps its green checked fill.
    CheckboxStyles no_fill;
    no_fill.apply_indicator(kBlue, kGreen, kGrey, false);
    EXPECT_EQ(checkbox_style(base_style, no_fill, CheckboxState::Checked, true).background, platform::Background(kGreen));

    EXPECT_TRUE(checkbox_click_value(CheckboxState::Unchecked));
    EXPECT_TRUE(checkbox_click_value(CheckboxState::Indeterminate));
    EXPECT_FALSE(checkbox_click_value(CheckboxState::Checked));
}

TEST(SwitchStyle, DisabledCursorAndTrackFills) {
    SwitchStyles thumb;
    thumb.apply(kGrey);
    // The base style is empty, so the cursor and text colour found here cannot have come from it.
    platform::StyleRefinement r = switch_style({}, thumb, true, true);
    EXPECT_EQ(r.cursor, platform::CursorStyle::not_allowed);
    EXPECT_EQ(*r.text.color, kGrey);
    SwitchStyles track;
    track.apply_track(platform::Background(kGreen), platform::Background(kGrey));
    EXPECT_EQ(switch_style({}, track, true, false).background, platform::Background(kGreen));
    EXPECT_EQ(switch_style({}, track, true, true).background, platform::Background(kGrey));
    // An unchecked, enabled track has no active layer with a fill, so the background stays unset.
    EXPECT_FALSE(switch_style({}, track, false, false).background);
}

TEST(Progress, ValueAndSweep) {
    EXPECT_EQ(clamp_progress(-5), 0);
    EXPECT_EQ(clamp_progress(250), 100);
    EXPECT_EQ(clamp_progress(42.5f), 42.5f);
    // NaN compares false with both limits, so a plain comparison clamp would let it through; it
    // has to come out as 0.
    EXPECT_EQ(clamp_progress(NAN), 0);
    struct Case {
        float x, start, end;
    } cases[] = {{0, 0, 0}, {0.25f, 0, 12.5f}, {0.5f, 0, 50}, {0.75f, 50, 87.5f}, {1, 100, 100}};
    for (const Case& c : cases) {
        Sweep s = indeterminate_sweep(c.x);
        EXPECT_FLOAT_EQ(s.start, c.start) << c.x;
        EXPECT_FLOAT_EQ(s.end, c.end) << c.x;
    }
}

TEST(ElementExtensions, RoleOverrideAndIndexPath) {
    // There are three cases: an unset override yields the default in the first argument, one set
    // to nullopt yields the element's own role in the second, and one set to a role yields that
    // role.
    RoleOverride unset;
    EXPECT_EQ(unset.resolve(Role::Button, Role::Dialog), Role::Button);
    RoleOverride none = RoleOverride::from(std::nullopt);
    EXPECT_TRUE(none.is_set());
    EXPECT_EQ(none.resolve(Role::Button, Role::Dialog), Role::Dialog);  // keeps the element's own role
    EXPECT_EQ(RoleOverride::from(Role::Switch).resolve(Role::Button, std::nullopt), Role::Switch);
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // commas inside the braces.
    EXPECT_EQ((IndexPath{0, 12, 3}.to_string()), "IndexPath(section: 0, row: 12, column: 3)");
}

TEST(ElementExtensions, FlexShorthands) {
    platform::Div row = styled::h_flex();
    EXPECT_EQ(row.style().display, platform::Display::flex);
    EXPECT_EQ(row.style().flex_direction, platform::FlexDirection::row);
    EXPECT_EQ(row.style().align_items, platform::Align::center);
    platform::Div col = styled::v_flex();
    EXPECT_EQ(col.style().flex_direction, platform::FlexDirection::column);
    // Only the row centres its children across the axis; the column leaves the alignment unset.
    EXPECT_FALSE(col.style().align_items);
}

}  // namespace button_test
