/*
 * Builds the element trees of the checkbox and the switch. Each render() consumes its object,
 * wraps the unstyled element of the same name from base, and fills it with theme colours and
 * sizes. The checked value belongs to the caller: a click reports the new value through
 * on_change_, and the look changes when the caller renders again with it. Between renders the
 * focus handle and the springs behind the mark and the thumb are found again by element id, so an
 * id must stay the same from frame to frame.
 */
#include "component/checkbox.hpp"

#include "component/icon.hpp"
#include "component/styled.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"
#include "base/button_elements.hpp"
#include "base/global_state.hpp"
#include "base/motion_element.hpp"
#include "platform/div.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

#include <algorithm>

namespace component {

namespace {

using Kind = ComponentSize::Kind;

// The first and second springs of the theme's motion settings.
motion::Spring mark_spring() { return motion::Spring{std::chrono::milliseconds(180), 1.0f, 0.001f, true}; }
motion::Spring thumb_spring() { return motion::Spring{std::chrono::milliseconds(280), 0.85f, 0.1f, true}; }

// Picks the factor for a size; callers multiply it by the rem size. For Custom the caller's factor
// is used and s.pixels is not read.
float rem_scale(ComponentSize s, float xs, float sm, float md, float lg, float custom) {
    switch (s.kind) {
        case Kind::XSmall: return xs;
        case Kind::Small: return sm;
        case Kind::Medium: return md;
        case Kind::Large: return lg;
        case Kind::Custom: return custom;
    }
    return md;
}

// Keeps one focus handle per checkbox across renders; a fresh handle each frame would lose the
// focus. The key starts with the current element path, so equal ids under different parents get
// separate handles.
platform::FocusHandle keyed_handle(const platform::ElementId& id, platform::Window& window, platform::App& app) {
    return window.element_state_at<platform::FocusHandle>(window.element_path() + "/" + id.key() + "/checkbox-focus", [&] {
        platform::FocusHandle h(app);
        // Set once, when the handle is made, so that the Tab key can reach the checkbox.
        h.tab_stop(true);
        return h;
    });
}

}  // namespace

// Draws the mark with a spring that runs towards 1 when checked and 0 when not. The mark therefore
// stays visible for a while after unchecking and fades out with the spring.
platform::AnyElement checkbox_check_icon(const platform::ElementId& id, ComponentSize size, bool checked, bool disabled,
                                         platform::Window& window, platform::App& app) {
    // Must run before the early return below: the spring has to be given its target on each
    // render, even while nothing is drawn.
    const float value = motion::spring({id, "mark"}, mark_spring(), window, app, checked ? 1.0f : 0.0f);
    // Fully faded, or swung below zero: an empty div stands in, as the caller expects an element
    // either way.
    if (value <= 0) return platform::AnyElement(platform::div());
    const Theme& theme = Theme::global(app);
    // Each factor is 0.25 below the one Checkbox::render() uses for the box. At a rem of 16 a
    // Medium mark is 12 px in a 16 px box; the 4 px between them go to the 1 px border and 1 px of
    // space on each side.
    const float side = rem_scale(size, 0.5f, 0.625f, 0.75f, 0.875f, 0.75f) * window.rem_size();
    platform::Hsla color = theme.colors.primary_foreground;
    if (disabled) color = color.opacity(0.5f);
    // Taken out of the flow, so the mark's coming and going cannot move or resize the box. A
    // spring may swing past its target, hence the cap on the opacity.
    return platform::AnyElement(platform::div()
                                    .absolute()
                                    .inset(platform::px(1), platform::auto_length(), platform::auto_length(), platform::px(1))
                                    .opacity(std::min(value, 1.0f))
                                    .child(Icon::build(IconName::Check)
                                               .size(ComponentSize::Custom(side))
                                               .color(color)
                                               .into_element()));
}

// Builds the row first, then the indicator with its mark, and last the column of label and
// children. Containers are moved out of their base element to be styled and must be assigned back
// before that element is used again.
platform::AnyElement Checkbox::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    std::optional<std::string> name = accessible_name(app);
    platform::FocusHandle handle = keyed_handle(id_, window, app);
    const bool focused = handle.is_focused(window);
    const platform::Hsla checked_color = theme.colors.primary_background;
    // Half-strength form of the colour the box has in its current state, handed to the indicator
    // for its disabled look.
    const platform::Hsla faded = (checked_ ? theme.colors.primary_background : theme.colors.input_border).opacity(0.5f);
    const auto state = checked_ ? base::CheckboxState::Checked : base::CheckboxState::Unchecked;

    base::Checkbox box(id_);
    platform::Div row = std::move(box.container())
                            .flex_row()
                            .items(platform::Align::start)
                            .gap(platform::rems(0.5f))
                            .line_height(platform::LineHeight{1.0f, true})
                            .text_color(theme.colors.foreground)
                            .rounded(theme.radius / 2);
    // A Custom size sets no text size here, so the text keeps the one it inherits.
    if (size_.kind != Kind::Custom) row = std::move(row).text_size(rem_scale(size_, 0.75f, 0.875f, 1.0f, 1.125f, 1.0f) * rem);
    if (focused && show_focus_ring_) row = ThemeStyled::focus_ring_style(std::move(row), window, app);
    // Comes after the defaults, so what the caller set in style_ wins over them, the focus ring
    // included.
    row.style().refine(style_);
    // Presses on the checkbox are its own: they start no window-wide text selection.
    row = std::move(row).on_mouse_down(platform::MouseButton::left, [](const platform::MouseDownEvent&, platform::Window&,
                                                                       platform::App& a) {
        base::GlobalState::suppress_text_selection(a);
    });
    box.container() = tooltip_.apply(std::move(row));

    // Same factors as the text size above, so the box is as high as the label's letters are large:
    // 14 px for Small at a rem of 16.
    const float side = rem_scale(size_, 0.75f, 0.875f, 1.0f, 1.125f, 1.0f) * rem;
    base::CheckboxIndicator indicator;
    platform::Div inner = std::move(indicator.container())
                              .flex_shrink(0)
                              .border(1)
                              .rounded(std::min(theme.radius, 4.0f))
                              .w(platform::px(side))
                              .h(platform::px(side));
    // Paints the unchecked look alone; the checked fill comes from styles() below. A disabled
    // unchecked box gets no border colour here, which leaves that to the faded colour.
    if (!checked_) {
        inner = std::move(inner).bg(platform::Background(
            theme.mode == ThemeMode::dark ? theme::mix_oklab(theme.colors.input_border, theme.transparent, 0.7f)
                                          : theme.colors.background));
        if (!disabled_) inner = std::move(inner).border_color(theme.colors.input_border);
    }
    indicator.container() = std::move(inner);
    auto indicator_element = std::move(indicator)
                                 .styles(checked_color, app, faded, checked_)
                                 .state(state)
                                 .disabled(disabled_)
                                 .child(checkbox_check_icon(id_, size_, checked_, disabled_, window, app))
                                 .into_element();

    box = std::move(box).state(state).disabled(disabled_).role(role_).track_focus(handle).child(std::move(indicator_element));
    // Set when there is a name; otherwise the base element is left as it is.
    if (name) box = std::move(box).accessibility_label(*name);
    // The handler captures a copy of on_change_ and the finished value, not this, because it runs
    // after the consumed checkbox is gone. It ignores the bool it is given and reports the
    // opposite of the state that was drawn.
    if (on_change_)
        box = std::move(box).on_change([f = on_change_, value = !checked_](bool, platform::Window& w, platform::App& a) {
            (*f)(value, w, a);
        });
    // With neither label nor children the column is left out, so no empty item adds a gap beside
    // the box. A zero basis with grow and shrink makes the column fill the rest of the row,
    // whatever its content's width.
    if (label_ || !children_.empty()) {
        platform::Div column = platform::div()
                                   .flex_col()
                                   .flex_grow(1)
                                   .flex_shrink(1)
                                   .flex_basis(platform::px(0))
                                   .overflow_hidden()
                                   .line_height(platform::LineHeight{1.2f, true})
                                   .gap(platform::rems(0.25f));
        if (label_)
            column = std::move(column).child(platform::div()
                                                 .w(platform::percent(100))
                                                 .text_color(disabled_ ? theme.colors.muted_foreground : theme.colors.foreground)
                                                 .line_height(platform::LineHeight{1.0f, true})
                                                 .child(label_->render()));
        column = std::move(column).children(std::move(children_));
        box = std::move(box).child(platform::AnyElement(std::move(column)));
    }
    return std::move(box).into_element();
}

// Gives pixel lengths that do not follow the rem size. Medium, Large and Custom share the bigger
// set: a 16 px thumb in a 36 by 20 px track.
Switch::Metrics Switch::metrics(ComponentSize size, float theme_radius) {
    const bool small = size.kind == Kind::XSmall || size.kind == Kind::Small;
    Metrics m{small ? 12.0f : 16.0f, small ? 28.0f : 36.0f, small ? 16.0f : 20.0f, 0};
    // From a theme radius of 4 up the track height is used, more than half the height, so the ends
    // come out fully round. A squarer theme keeps its corners: radius 2 stays 2.
    m.radius = theme_radius >= 4 ? m.track_height : theme_radius;
    return m;
}

// Assembles the thumb, then the track around it, then the row with the label on its chosen side.
// The tooltip hangs on the track, not on the whole row as in the checkbox.
platform::AnyElement Switch::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const Metrics m = metrics(size_, theme.radius);
    const bool small = size_.kind == Kind::XSmall || size_.kind == Kind::Small;
    std::optional<std::string> name = accessible_name(app);
    const platform::Background on = color_ ? platform::Background(*color_) : theme.tokens.primary_background.background;
    const platform::Background off = theme.tokens.switch_background.background;
    // The plain colour of the current state, needed because the disabled fill is derived from a
    // colour while on and off are backgrounds.
    const platform::Hsla current = checked_ ? (color_ ? *color_ : theme.colors.primary_background) : theme.colors.switch_background;
    const platform::Background disabled_fill(current.opacity(0.5f));
    // The thumb travels its own width. The 36 px track less two 2 px borders leaves 32 px, so a 16
    // px thumb moved by 16 px ends flush; the small one fits likewise, 28 - 4 = 12 + 12.
    const float offset = motion::spring({id_, "thumb"}, thumb_spring(), window, app, checked_ ? m.thumb : 0.0f);

    base::Switch s(id_);
    s.container() = std::move(s.container()).flex_row().items(platform::Align::start).gap(platform::rems(0.5f));
    s.container().style().refine(style_);

    auto thumb = base::switch_thumb(checked_);
    thumb.container() = std::move(thumb.container())
                            .w(platform::px(m.thumb))
                            .h(platform::px(m.thumb))
                            .rounded(m.radius)
                            .bg(theme.tokens.switch_thumb_background.background)
                            .style([&](platform::StyleRefinement& r) { r.margin_left = platform::px(offset); });
    // The track needs an id of its own, apart from the switch's, so it is derived from it.
    auto track = base::switch_track(platform::ElementId(id_.to_string() + "-track"));
    // The transparent border serves as the margin around the thumb, and the travel above counts on
    // its 2 px.
    platform::Div track_div = std::move(track.container())
                                  .flex_row()
                                  .items(platform::Align::center)
                                  .border(2)
                                  .border_color(theme.transparent)
                                  .w(platform::px(m.track_width))
                                  .h(platform::px(m.track_height))
                                  .rounded(m.radius);
    if (!checked_) track_div = std::move(track_div).bg(off);
    track.container() = tooltip_.apply(std::move(track_div));
    auto track_element = std::move(track).styles(on, disabled_fill).checked(checked_).disabled(disabled_)
                             .child(std::move(thumb).into_element())
                             .into_element();
    // The label goes first when it stands on the left (the rows have no reversed direction).
    platform::AnyElement label;
    // The line is as high as the track, which centres the text beside it although the row aligns
    // its items at the start.
    if (label_)
        label = platform::AnyElement(platform::div()
                                         .line_height(platform::LineHeight{m.track_height, false})
                                         .text_size((small ? 0.875f : 1.0f) * window.rem_size())
                                         .child(label_->render()));
    s = std::move(s).checked(checked_).disabled(disabled_).styles(theme.colors.muted_foreground);
    if (name) s = std::move(s).accessibility_label(*name);
    // This test and the one after the track exclude each other, so label is moved at most once.
    if (label && label_side_ == LabelSide::Left) s = std::move(s).child(std::move(label));
    s = std::move(s).child(std::move(track_element));
    if (label && label_side_ == LabelSide::Right) s = std::move(s).child(std::move(label));
    if (on_change_)
        s = std::move(s).on_change([f = on_change_](bool v, platform::Window& w, platform::App& a) { (*f)(v, w, a); });
    return std::move(s).into_element();
}

}  // namespace component
