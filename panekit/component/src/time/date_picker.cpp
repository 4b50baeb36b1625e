/*
 * Shows a date field that opens a calendar in a popup, and holds the state behind it.
 * DatePickerState keeps the date, the open flag and a calendar entity, and set_date writes each
 * new date to both the picker and the calendar. A pick in the calendar comes back as a
 * CalendarEvent, which stores the date, closes the popup and emits a DatePickerEvent.
 * DatePicker::render builds the trigger from that state, and the popup while it is open, and its
 * handlers change the state through the entity. focus_back_if_need has to run before the open flag
 * is cleared, because it does nothing once the picker is closed.
 */
#include "component/date_picker.hpp"

#include "component/button.hpp"
#include "component/calendar.hpp"
#include "component/i18n.hpp"
#include "component/icon.hpp"
#include "component/input/input.hpp"
#include "component/styled.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"
#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "base/motion_element.hpp"
#include "base/popup_element.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

#include <chrono>

namespace component {

namespace {

using calendar::CalendarState;
using calendar::Date;
using Kind = ComponentSize::Kind;
using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Window;

// Clears a date without changing its mode: a range becomes an empty range, so the picker goes on
// choosing ranges.
Date empty_like(const Date& d) { return d.is_single() ? Date::single(std::nullopt) : Date::range(std::nullopt, std::nullopt); }


// Text size in pixels. The named sizes follow the rem, while a custom size scales from its own
// pixels: 20 gives 17.5.
float text_size(ComponentSize s, float rem) {
    switch (s.kind) {
        case Kind::XSmall: return 0.75f * rem;
        case Kind::Small:
        case Kind::Medium: return 0.875f * rem;
        case Kind::Large: return rem;
        case Kind::Custom: return 0.875f * s.pixels;
    }
    // Fallback for a kind that matches no case above; it equals the medium size.
    return 0.875f * rem;
}

struct TriggerMetrics {
    // The paddings are in pixels, but the height is in rems and so grows with the window's rem
    // size.
    float pad_x, pad_y, height_rem;
};

TriggerMetrics trigger_metrics(ComponentSize s) {
    switch (s.kind) {
        case Kind::XSmall: return {4, 0, 1.25f};
        case Kind::Small: return {8, 2, 1.5f};
        case Kind::Medium: return {10, 8, 2};
        case Kind::Large: return {12, 10, 2.75f};
        // A custom size takes the small metrics; its pixel value is not used here.
        case Kind::Custom: return {8, 2, 1.5f};
    }
    return {10, 8, 2};
}

// The picker's state update the popup's handlers share: close, handing the
// focus back first.
void close_popup(const platform::Entity<DatePickerState>& state, Window& w, App& a) {
    state.update(a, [&](DatePickerState& s, DatePickerState::Cx& cx) {
        // Needs open to be still true. After the flag is cleared this call would return at once
        // and leave the focus in a calendar that is no longer drawn.
        s.focus_back_if_need(w, cx);
        s.open = false;
        cx.notify();
    });
}

}  // namespace

// The alternative the preset holds decides the mode of the result: one day gives a single date, a
// pair gives a range in the order stored.
Date DateRangePreset::date() const {
    if (auto* one = std::get_if<calendar::Day>(&value)) return Date::single(*one);
    const auto& two = std::get<std::pair<calendar::Day, calendar::Day>>(value);
    return Date::range(two.first, two.second);
}

// Width of the bare cells, without the padding that calendar_month_width includes. With a 16-pixel
// rem, seven medium cells of 32 make 224, and two such months make 448. Zero months counts as one.
float date_picker_calendar_width(ComponentSize size, unsigned months) {
    const float one = size.kind == Kind::Small ? 196.0f : size.kind == Kind::Large ? 280.0f : 224.0f;
    return one * static_cast<float>(months < 1 ? 1 : months);
}

DatePickerState DatePickerState::make_with_range(bool is_range, Window& window, Cx& cx) {
    DatePickerState s;
    s.date = is_range ? Date::range(std::nullopt, std::nullopt) : Date::single(std::nullopt);
    s.calendar = cx.app().new_entity<CalendarState>([](CalendarState::Cx& c) { return CalendarState::make(c); });
    // Gives the new calendar the same empty date, so that it starts in the picker's mode, single
    // or range.
    s.calendar.update(cx.app(), [&](CalendarState& c, CalendarState::Cx& ccx) { c.apply_date(s.date, ccx); });
    // The event callback below receives no Window, so the id is kept to look the window up when a
    // day is picked.
    s.window_id_ = window.id();
    // The callback works on the live state passed as self. It must not capture s, a local that is
    // gone by the time an event arrives.
    s.selection_ = std::make_shared<platform::Subscription>(cx.subscribe<calendar::CalendarEvent>(
        s.calendar, [](DatePickerState& self, const calendar::CalendarEvent& e, Cx& c) {
            self.set_date(e.date, c);
            self.open = false;
            c.emit(DatePickerEvent{self.date});
            c.notify();
            // The lookup can give null, for instance when the window has closed; the date is
            // stored and announced all the same, and only the focus step is skipped.
            if (Window* w = c.app().window(self.window_id_)) self.focus_handle.focus(*w);
        }));
    s.focus_handle = platform::FocusHandle(cx.app());
    s.focus_handle.tab_stop(true);
    return s;
}

// Sets the date in both places. It does not itself emit an event, ask for a redraw of the picker
// or close the popup; each caller adds those steps.
void DatePickerState::set_date(Date d, Cx& cx) {
    date = std::move(d);
    // Reads the member and not d, which has just been moved from.
    calendar.update(cx.app(), [&](CalendarState& c, CalendarState::Cx& ccx) { c.apply_date(date, ccx); });
}

// Sets the date from code. With emit false no DatePickerEvent goes out, so an owner can push a
// value in without hearing it back.
void DatePickerState::update_date(Date d, bool emit, Window&, Cx& cx) {
    set_date(std::move(d), cx);
    open = false;
    if (emit) cx.emit(DatePickerEvent{date});
    cx.notify();
}

void DatePickerState::select_preset(const DateRangePreset& preset, Window&, Cx& cx) {
    set_date(preset.date(), cx);
    open = false;
    cx.emit(DatePickerEvent{date});
    cx.notify();
}

void DatePickerState::clean(Window& window, Cx& cx) {
    // The clear button sits inside the trigger, whose own click handler opens the popup. Without
    // this, one click could clear the date and open the calendar as well.
    window.stop_propagation();
    // Keeps the single or range mode, so the next pick is of the same sort as before.
    set_date(empty_like(date), cx);
    open = false;
    cx.emit(DatePickerEvent{date});
    cx.notify();
}

// Puts the focus in the calendar, where focus_back_if_need later finds it and returns it to the
// field.
void DatePickerState::open_and_focus_calendar(Window& window, Cx& cx) {
    open = true;
    calendar.read(cx.app()).focus_handle.focus(window);
    cx.notify();
}

void DatePickerState::focus_back_if_need(Window& window, Cx& cx) {
    // There is nothing to hand back when the popup is closed or when no element has the focus.
    if (!open || !window.focused()) return;
    // The calendar is drawn in a popup outside the picker's element, so its
    // focus counts as inside too.
    const bool inside =
        focus_handle.contains_focused(window) || calendar.read(cx.app()).focus_handle.contains_focused(window);
    // If the focus has already gone to some other element, it stays there instead of being pulled
    // back to the picker.
    if (inside) focus_handle.focus(window);
}

// The id is taken from the state's entity id, so pickers with different states on one page do not
// share an element id.
DatePicker::DatePicker(platform::Entity<DatePickerState> state)
    : state_(state), id_("date-picker", static_cast<std::size_t>(state.id().value)) {}

AnyElement DatePicker::render(Window& window, App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    // Passes the picker's matcher on at each render, before the calendar is drawn, so a changed
    // rule for disabled days reaches the calendar without a separate call.
    state_.update(app, [&](DatePickerState& s, DatePickerState::Cx&) {
        s.calendar.update(app, [&](CalendarState& c, CalendarState::Cx&) { c.set_disabled_matcher_shared(s.disabled_matcher); });
    });
    window.record_view(state_.id());  // the window redraws when the state changes
    const DatePickerState& s = state_.read(app);
    const bool focused = s.focus_handle.contains_focused(window);
    // Only the start is tested, so a range with a start and no end already counts as filled and
    // can be cleared.
    const bool show_clean = cleanable_ && s.date.start().has_value();
    const bool empty = !s.date.start().has_value();
    std::string title = s.date.format(s.date_format).value_or("");
    // Reached both when the date gives no text and when it formats to an empty one. A placeholder
    // set on the picker wins over the translated default.
    if (title.empty()) title = placeholder_ ? *placeholder_ : i18n::translate("DatePicker.placeholder");
    const float size_text = text_size(size_, rem);
    const bool open = s.open;
    // The handlers run after this call has consumed the picker, so they capture a copy of the
    // entity handle and neither this nor s.
    auto state = state_;

    base::DatePicker picker(s.focus_handle);
    // The builder calls consume the div, so it is taken out of the picker, extended and put back
    // below.
    Div root = std::move(picker.inner())
                   .id(id_)
                   .key_context("DatePicker")
                   .text_size(size_text)
                   .on_action<input::Delete>([state](const input::Delete&, Window& w, App& a) {
                       state.update(a, [&](DatePickerState& st, DatePickerState::Cx& cx) { st.clean(w, cx); });
                   })
                   .on_prepaint([state](platform::Bounds b, Window&, App& a) {
                       // Kept for the popup's anchor; nothing to redraw.
                       state.update(a, [&](DatePickerState& st, DatePickerState::Cx&) { st.bounds = b; });
                   });
    picker.inner() = std::move(root);

    // The trigger.
    const TriggerMetrics tm = trigger_metrics(size_);
    Div trigger = platform::div()
                      .id("date-picker-input")
                      .flex_row()
                      .items(platform::Align::center)
                      .justify(platform::Justify::space_between)
                      .h(platform::rems(tm.height_rem))
                      .text_size(size_text);
    trigger.style().padding_left = trigger.style().padding_right = platform::px(tm.pad_x);
    trigger.style().padding_top = trigger.style().padding_bottom = platform::px(tm.pad_y);
    // Without appearance_ the trigger gets no background, border, focus ring or disabled fade,
    // which leaves its look to the surroundings.
    if (appearance_) {
        auto [bg, fg] = input_style(disabled_, app);
        trigger = std::move(trigger)
                      .bg(bg)
                      .text_color(fg)
                      .border(1)
                      .border_color(focused ? theme.colors.ring : theme.colors.input_border)
                      .rounded(theme.radius);
        if (disabled_) trigger = std::move(trigger).opacity(0.5f);
        if (focused && !disabled_ && focus_ring_) trigger = ThemeStyled::focus_ring_style(std::move(trigger), window, app);
    }
    // While the popup is open, a press on the trigger lies outside it and on_mouse_up_out closes
    // it. A click handler here could open it again on the same press, so none is attached.
    if (!open && !disabled_)
        trigger = std::move(trigger).on_click([state](const platform::ClickEvent&, Window& w, App& a) {
            state.update(a, [&](DatePickerState& st, DatePickerState::Cx& cx) {
                // Looked up again at click time, since the state may have changed after this
                // trigger was drawn.
                if (st.open) {
                    st.open = false;
                    cx.notify();
                } else {
                    st.open_and_focus_calendar(w, cx);
                }
            });
        });
    // A minimum width of 0 lets the title shrink below the width of its text, so a long range is
    // cut off instead of pushing the icon out of the field.
    Div title_box = platform::div().id("date-picker-title").flex_grow(1).min_w(platform::px(0)).overflow_hidden().whitespace_nowrap().child(
        platform::text(title));
    if (empty) title_box = std::move(title_box).text_color(theme.colors.muted_foreground);
    Div content = platform::div()
                      .flex_row()
                      .w(platform::percent(100))
                      .overflow_hidden()
                      .items(platform::Align::center)
                      .justify(platform::Justify::space_between)
                      .gap(platform::rems(0.25f))
                      .child(std::move(title_box));
    // A disabled picker shows neither button nor icon. Otherwise the clear button takes the
    // calendar icon's place as soon as there is something to clear.
    if (!disabled_) {
        if (show_clean)
            content = std::move(content).child(
                Button("clean")
                    .icon(ButtonIcon(Icon::build(IconName::Close)))
                    .size(ComponentSize::XSmall())
                    .variant(ButtonVariant::Text())
                    .tab_stop(false)
                    .on_click([state](const platform::ClickEvent&, Window& w, App& a) {
                        state.update(a, [&](DatePickerState& st, DatePickerState::Cx& cx) { st.clean(w, cx); });
                    })
                    .into_element());
        else
            content = std::move(content).child(
                Icon::build(IconName::Calendar).color(theme.colors.muted_foreground).into_element());
    }
    trigger = std::move(trigger).child(std::move(content));

    picker = std::move(picker)
                 .open(open)
                 .disabled(disabled_)
                 .on_request([state](bool wants_open, Window& w, App& a) {
                     state.update(a, [&](DatePickerState& st, DatePickerState::Cx& cx) {
                         if (wants_open) {
                             st.open = true;
                             st.calendar.read(a).focus_handle.focus(w);
                         } else {
                             // Same order as in close_popup: the focus goes back while open is
                             // still true.
                             st.focus_back_if_need(w, cx);
                             st.open = false;
                         }
                         cx.notify();
                     });
                 })
                 .style(std::move(style_))
                 .child(AnyElement(std::move(trigger)));

    if (open) {
        // The same floor as in date_picker_calendar_width, so the number of months drawn and the
        // width reserved for them agree.
        const unsigned months = months_ < 1 ? 1 : months_;
        Div row = platform::div()
                      .flex_row()
                      .gap(platform::rems(0.75f))
                      .h(platform::percent(100))
                      .items(platform::Align::start);
        if (presets_) {
            Div column = platform::div().flex_col().gap(platform::rems(0.5f)).justify(platform::Justify::end);
            column.style().margin_top = column.style().margin_bottom = platform::rems(0.25f);
            for (std::size_t i = 0; i < presets_->size(); ++i) {
                // A copy, so that the click handler keeps its own preset and does not depend on
                // the list after this render.
                DateRangePreset preset = (*presets_)[i];
                column = std::move(column).child(Button(platform::ElementId("preset", i))
                                                     .size(ComponentSize::Small())
                                                     .variant(ButtonVariant::Ghost())
                                                     .tab_stop(false)
                                                     .label(preset.label)
                                                     .on_click([state, preset](const platform::ClickEvent&, Window& w, App& a) {
                                                         state.update(a, [&](DatePickerState& st, DatePickerState::Cx& cx) {
                                                             st.select_preset(preset, w, cx);
                                                         });
                                                     })
                                                     .into_element());
            }
            row = std::move(row).child(std::move(column));
        }
        // The popover box brings its own frame, so the calendar's is removed. Calendar::render
        // lays this style over its defaults, which makes a medium month 224 wide here instead of
        // 248.
        platform::StyleRefinement frameless;
        frameless.border_top = frameless.border_right = frameless.border_bottom = frameless.border_left = 0.0f;
        frameless.corner_radii = platform::Corners<float>::all(0);
        frameless.padding_top = frameless.padding_right = frameless.padding_bottom = frameless.padding_left = platform::px(0);
        frameless.width = platform::px(date_picker_calendar_width(size_, months));
        row = std::move(row).child(Calendar(platform::ElementId("calendar", static_cast<std::size_t>(s.calendar.id().value)),
                                            s.calendar)
                                       .number_of_months(months)
                                       .size(size_)
                                       .week_start(s.week_start)
                                       .style(std::move(frameless))
                                       .into_element());

        Div box = ThemeStyled::popover_style(platform::div().id("date-picker-popup").key_context("DatePicker").p(platform::rems(0.75f)), app)
                      .on_mouse_up_out(platform::MouseButton::left,
                                       [state](const platform::MouseUpEvent&, Window& w, App& a) {
                                           // Another handler may have closed the popup during the
                                           // same release; stopping here spares a needless update
                                           // and redraw.
                                           if (!state.read(a).open) return;
                                           close_popup(state, w, a);
                                       })
                      // The popup is drawn outside the picker's element, so
                      // Escape inside it does not reach the picker.
                      .on_action<ui::Cancel>([state](const ui::Cancel&, Window& w, App& a) { close_popup(state, w, a); })
                      .child(std::move(row));
        // The popup starts transparent and 8 above its place, then settles within 150
        // milliseconds.
        auto entrance = motion::EffectTransition::make(std::chrono::milliseconds(150)).fade(0, 1).slide_y(-8, 0);
        AnyElement animated = motion::apply_effect(entrance, std::move(box), platform::ElementId("date-picker-popup"));
        // s.bounds is what the root's on_prepaint stored last. Prepaint follows render, so the
        // popup is placed by the trigger's box from an earlier frame.
        auto positioner = popup::Positioner()
                              .child(std::move(animated))
                              .beside(s.bounds, popup::Side::Bottom, popup::Align::Start, 6)
                              .margin(8)
                              .occlude(true);
        // Deferred, so that the popup is drawn over the content around the picker although it is
        // added as the picker's child.
        picker = std::move(picker).child(
            AnyElement(platform::deferred(AnyElement(std::move(positioner))).priority(popup::kPopupPriority)));
    }
    return std::move(picker).render(window, app);
}

}  // namespace component
