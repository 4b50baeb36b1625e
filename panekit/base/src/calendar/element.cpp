/*
 * Draws the calendar from its model, feeds clicks and keystrokes back into it, and wires a date
 * picker's trigger to open and close requests. Rendering works from a snapshot of the model and
 * builds the interactive header and body cells through one helper, whose click handlers update the
 * shared state entity and refresh the window. Keystrokes arrive through an interceptor that acts
 * only while the calendar holds the focus. On both paths a completed date leaves the state as a
 * CalendarEvent.
 */
#include "base/calendar_element.hpp"

#include "base/actions.hpp"
#include "base/button_elements.hpp"
#include "base/theme.hpp"
#include "platform/time.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace calendar {

using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Window;
using namespace std::chrono;

const char* to_string(CalendarItemKind k) {
    switch (k) {
    case CalendarItemKind::Previous: return "Previous";
    case CalendarItemKind::MonthToggle: return "MonthToggle";
    case CalendarItemKind::YearToggle: return "YearToggle";
    case CalendarItemKind::Next: return "Next";
    case CalendarItemKind::Weekday: return "Weekday";
    case CalendarItemKind::Day: return "Day";
    case CalendarItemKind::Month: return "Month";
    case CalendarItemKind::Year: return "Year";
    }
    return "";
}

// Months, years, weekdays and days are shown as bare numbers, with weekdays running from 0 for
// Sunday; names need a custom label function.
std::string default_label(CalendarItemKind kind, std::int32_t value) {
    if (kind == CalendarItemKind::Previous) return "\u2039";
    if (kind == CalendarItemKind::Next) return "\u203a";
    return std::to_string(value);
}

CalendarState CalendarState::make(Cx& cx) {
    // Today is the local date at the app clock's current time.
    auto t = platform::time::local_date_time(cx.app().clock().now());
    return make(cx, Day(year(t.year), month(static_cast<unsigned>(t.month)), day(static_cast<unsigned>(t.day))));
}

CalendarState CalendarState::make(Cx& cx, Day today) {
    CalendarState s;
    s.model = CalendarModel::make(today);
    s.focus_handle = platform::FocusHandle(cx.app());
    s.focus_handle.tab_stop(true);
    // The state owns the subscription, so its callback holds only a weak handle. A strong one
    // would make a cycle that keeps the state alive.
    auto weak = cx.weak_entity();
    platform::FocusHandle focus = s.focus_handle;
    s.keys_ = std::make_shared<platform::Subscription>(
        cx.app().intercept_keystrokes([weak, focus](const platform::Keystroke& k, Window& w) {
            // The interceptor also sees keys meant for other elements, so everything is passed on
            // unless this calendar's own handle has the focus.
            if (!focus.is_focused(w)) return false;
            // Stays false if the update does not run, so a key is not claimed on behalf of a state
            // that is gone.
            bool taken = false;
            (void)weak.update(w.app(), [&](CalendarState& st, Cx& c) { taken = st.on_key_down(k, c); });
            if (taken) w.refresh();
            return taken;
        }));
    return s;
}

// Observers are notified even when the model refuses the date; the return value tells the two
// cases apart.
bool CalendarState::apply_date(const Date& d, Cx& cx) {
    bool ok = model.apply_date(d);
    cx.notify();
    return ok;
}

// Returns true only when a complete date was emitted. The first pick of a range returns false but
// still notifies, so the new start gets drawn.
bool CalendarState::activate_date(const Day& d, Cx& cx) {
    auto emitted = model.activate_date(d);
    if (emitted) cx.emit(CalendarEvent{*emitted});
    cx.notify();
    return emitted.has_value();
}

bool CalendarState::on_key_down(const platform::Keystroke& key, Cx& cx) {
    const auto& m = key.modifiers;
    // Filled by position, so the order here has to follow the field order of Modifiers.
    Modifiers mods{m.control, m.alt, m.shift, m.platform, m.function};
    KeyResult r = model.on_key_down(key.key, mods);
    if (r.emitted) cx.emit(CalendarEvent{*r.emitted});
    if (r.handled && r.stop) cx.notify();
    return r.stop;
}

CalendarItem CalendarItem::with_label(std::string text) && {
    platform::AccessibilityInfo info;
    info.label = text;
    label_ = text;
    // The text serves as accessibility label, stored label and visible child; it is moved only in
    // this last use because the other two copy it first.
    div_ = std::move(div_).accessibility(std::move(info)).child(AnyElement(std::move(text)));
    return std::move(*this);
}

namespace {

// Zero-padded year, month and day, used both inside the cell's element id and as its accessibility
// label.
std::string day_key(const Day& d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                       static_cast<unsigned>(d.day()));
}

}  // namespace

AnyElement Calendar::render(Window& window, App& app) && {
    using Cx = CalendarState::Cx;
    state_.update(app, [&](CalendarState& s, Cx& cx) {
        // The month count is set on the element but kept in the model. Notifying only on a change
        // matters, since doing it each time would request another render from within every render.
        if (s.model.number_of_months != months_) {
            s.model.number_of_months = months_;
            cx.notify();
        }
    });
    window.record_view(state_.id());
    // A copy taken after the month count is synced. The custom renderer receives app and could
    // change the state while cells are still being built, and the copy keeps this pass consistent.
    const CalendarModel m = state_.read(app).model;
    auto state = state_;
    auto renderer = renderer_;
    LabelFn label = label_ ? *label_ : LabelFn(default_label);
    base::Hsla primary = base::Theme::global(app).tokens.colors.primary;

    // Builds one cell through the item renderer; `on_click` runs inside an update of the state.
    auto cell = [&](platform::ElementId id, ItemState st, std::string text, std::function<void(CalendarState&, Cx&)> on_click,
                    std::optional<std::string> a11y_label = std::nullopt) {
        CalendarItem item(std::move(id), st);
        item = std::move(item).with_label(std::move(text));
        if (a11y_label) {
            platform::AccessibilityInfo info;
            info.label = *a11y_label;
            // Follows with_label, which has already passed the visible text as the label. Day
            // cells give their full date here, because a bare day number does not name its month.
            item.div() = std::move(item.div()).accessibility(std::move(info));
        }
        // A disabled cell gets no handler at all. State and callback are captured by value because
        // the handler runs after this render has returned.
        if (on_click && !st.disabled)
            item.div() = std::move(item.div()).on_click([state, on_click](const platform::ClickEvent&, Window& w, App& a) {
                state.update(a, [&](CalendarState& s, Cx& cx) {
                    on_click(s, cx);
                    cx.notify();
                });
                w.refresh();
            });
        if (renderer) return (*renderer)(std::move(item), st, window, app);
        return std::move(item).into_element();
    };

    // Header.
    Div header = platform::div().flex_row().items(platform::Align::center).justify(platform::Justify::space_between);
    ItemState prev_state{false, false, false, !m.previous_enabled(), false, CalendarItemKind::Previous};
    header = std::move(header).child(cell("calendar-prev", prev_state, label(CalendarItemKind::Previous, 0),
                                          [](CalendarState& s, Cx&) { s.model.previous(); }));
    // With one month shown, the header has toggles for the month and year lists. With several it
    // has plain titles, so those lists cannot be opened from here.
    if (m.number_of_months <= 1) {
        auto toggle = [&](CalendarItemKind kind, View view, std::int32_t value) {
            ItemState st{m.view == view, false, false, false, false, kind};
            // Pressing the toggle of the view already open returns to the day grid. The view is
            // read from the live state at click time, not from the snapshot.
            return cell(std::string("calendar-") + to_string(kind), st, label(kind, value),
                        [view](CalendarState& s, Cx&) { s.model.view = s.model.view == view ? View::Day : view; });
        };
        header = std::move(header)
                     .child(toggle(CalendarItemKind::MonthToggle, View::Month, static_cast<std::int32_t>(m.month)))
                     .child(toggle(CalendarItemKind::YearToggle, View::Year, m.year));
    } else {
        for (unsigned k = 0; k < m.number_of_months; ++k) {
            // Months are counted from zero so that division carries into the year: with November
            // shown and k = 2, mm is 12, giving January of the next year.
            int mm = static_cast<int>(m.month) - 1 + static_cast<int>(k);
            int y = m.year + mm / 12;
            unsigned month_number = static_cast<unsigned>(mm % 12) + 1;
            header = std::move(header).child(
                platform::div()
                    .flex_col()
                    .items(platform::Align::center)
                    .style([](platform::StyleRefinement& r) {
                        r.text.font_size = 14;
                        r.text.font_weight = platform::FontWeight{500};
                    })
                    .child(AnyElement(label(CalendarItemKind::MonthToggle, static_cast<std::int32_t>(month_number))))
                    .child(AnyElement(std::to_string(y))));
        }
    }
    ItemState next_state{false, false, false, !m.next_enabled(), false, CalendarItemKind::Next};
    header = std::move(header).child(cell("calendar-next", next_state, label(CalendarItemKind::Next, 0),
                                          [](CalendarState& s, Cx&) { s.model.next(); }));

    // Body.
    Div body = platform::div();
    if (m.view == View::Month) {
        body = platform::div().grid(3).style([](platform::StyleRefinement& r) { r.gap_x = platform::px(4); });
        for (unsigned mo = 1; mo <= 12; ++mo) {
            ItemState st{mo == m.month, false, false, false, false, CalendarItemKind::Month};
            body = std::move(body).child(cell(fmt::format("calendar-month-{}", mo), st,
                                              label(CalendarItemKind::Month, static_cast<std::int32_t>(mo)),
                                              [mo](CalendarState& s, Cx&) {
                                                  s.model.month = mo;
                                                  // Picking a month leads straight back to the day
                                                  // grid.
                                                  s.model.view = View::Day;
                                              }));
        }
    } else if (m.view == View::Year) {
        body = platform::div().grid(5).style([](platform::StyleRefinement& r) { r.gap_x = platform::px(4); });
        // Guards against an empty year list or a page index past its end; the body then simply has
        // no cells.
        if (m.year_page < m.years.size())
            for (int y : m.years[m.year_page]) {
                ItemState st{y == m.year, false, false, false, false, CalendarItemKind::Year};
                body = std::move(body).child(cell(fmt::format("calendar-year-{}", y), st, label(CalendarItemKind::Year, y),
                                                  [y](CalendarState& s, Cx&) {
                                                      s.model.year = y;
                                                      s.model.view = View::Day;
                                                  }));
            }
    } else {
        body = platform::div().flex_row().items(platform::Align::center).justify(platform::Justify::space_around);
        auto range_start = m.date.start(), range_end = m.date.end();
        // True only when both ends exist, which makes the dereferences in the in_range test below
        // valid. Single dates are left out since they have no end.
        bool complete_range = !m.date.is_single() && m.date.is_complete();
        for (unsigned k = 0; k < m.number_of_months; ++k) {
            // Has to carry over years exactly as the header does, or titles and grids would
            // disagree.
            int mm = static_cast<int>(m.month) - 1 + static_cast<int>(k);
            int y = m.year + mm / 12;
            unsigned month_number = static_cast<unsigned>(mm % 12) + 1;
            Div column = platform::div().flex_col();
            Div weekdays = platform::div().flex_row();
            for (int i = 0; i < 7; ++i) {
                // Weekday headings are marked disabled and also pass a null callback, so they
                // never react to clicks.
                ItemState st{false, false, true, true, false, CalendarItemKind::Weekday};
                // The value wraps after Saturday: with a week start of 1, the last column gets (1
                // + 6) % 7 = 0, Sunday. days_in_month takes the same week start, which keeps
                // headings and columns aligned.
                weekdays = std::move(weekdays).child(cell(fmt::format("weekday-{}-{}", k, i), st,
                                                          label(CalendarItemKind::Weekday, (week_start_ + i) % 7), nullptr));
            }
            column = std::move(column).child(std::move(weekdays));
            auto weeks = days_in_month(y, month_number, week_start_);
            for (std::size_t w = 0; w < weeks.size(); ++w) {
                Div row = platform::div().flex_row();
                for (const Day& d : weeks[w]) {
                    ItemState st;
                    st.kind = CalendarItemKind::Day;
                    st.disabled = m.is_disabled(d);
                    st.selected = (range_start && *range_start == d) || (range_end && *range_end == d);
                    st.in_range = complete_range && *range_start <= d && d <= *range_end;
                    // Days of neighbouring months are only muted. Unless disabled they stay
                    // clickable, and activating one moves the shown month through apply_date.
                    st.muted = static_cast<unsigned>(d.month()) != month_number || st.disabled;
                    st.today = d == m.today;
                    std::string key = day_key(d);
                    // The date alone would not be a unique id: January 31 can appear in both the
                    // January and the February grid, so the month index k and week index w are
                    // added.
                    AnyElement c = cell(fmt::format("calendar-{}-{}-{}", key, k, w), st,
                                        label(CalendarItemKind::Day, static_cast<std::int32_t>(static_cast<unsigned>(d.day()))),
                                        [d](CalendarState& s, Cx& cx) { s.activate_date(d, cx); }, key);
                    // The keyboard focus gets a border in the primary colour, except on a selected
                    // day.
                    if (m.focused_date && *m.focused_date == d && !st.selected)
                        c = AnyElement(platform::div().border(1).border_color(primary).child(std::move(c)));
                    row = std::move(row).child(std::move(c));
                }
                column = std::move(column).child(std::move(row));
            }
            body = std::move(body).child(std::move(column));
        }
    }

    Div outer = platform::div()
                    .id(id_)
                    .flex_col()
                    .track_focus(state_.read(app).focus_handle)
                    .child(std::move(header))
                    .child(std::move(body));
    outer.style().refine(style_);
    return AnyElement(std::move(outer));
}

}  // namespace calendar

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Window;

// The picker does not change its own open flag. It asks for a change through on_request, passing
// true to open and false to close, and whoever owns the flag decides.
AnyElement DatePicker::render(Window&, App&) && {
    // A disabled picker leaves the tab order and, further down, does not track the focus either.
    focus_.tab_stop(!disabled_);
    platform::AccessibilityInfo info;
    info.role = role_name(Role::ComboBox);
    if (open_) info.states.push_back("expanded");
    Div d = std::move(inner_).accessibility(std::move(info));
    if (!disabled_) d = std::move(d).track_focus(focus_);
    // Copied into locals because the action handlers outlive this element, which render consumes.
    bool open = open_, disabled = disabled_;
    auto request = on_request_;
    d = std::move(d)
            .on_action<ui::Confirm>([open, disabled, request](const ui::Confirm&, Window& w, App& a) {
                // Open, Enter belongs to what is focused inside; disabled, it is swallowed.
                if (open) return a.propagate();
                if (disabled) return;
                if (request) (*request)(true, w, a);
            })
            .on_action<ui::Cancel>([open, request](const ui::Cancel&, Window& w, App& a) {
                // While closed, Cancel is passed on so that an enclosing element can use it. While
                // open, it asks to close even if the picker is disabled.
                if (!open) return a.propagate();
                if (request) (*request)(false, w, a);
            });
    d.style().refine(style_);
    return AnyElement(std::move(d));
}

}  // namespace base
