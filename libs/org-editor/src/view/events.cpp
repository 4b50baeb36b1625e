// How the editor reacts to its input and its timestamp picker.
#include <algorithm>

#include "org_core/org_ops/timestamps.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::optional<CalendarDate> calendar_date(const std::optional<calendar::Day>& day) {
    if (!day || !day->ok()) return std::nullopt;
    return CalendarDate{static_cast<int>(day->year()), static_cast<unsigned>(day->month()),
                        static_cast<unsigned>(day->day())};
}

calendar::Day calendar_day(const CalendarDate& date) {
    return calendar::Day{std::chrono::year(date.year), std::chrono::month(date.month), std::chrono::day(date.day)};
}

// `now` is `before` with one line break (and blanks after it) put in at `at`.
bool only_a_line_break_at(std::string_view before, std::string_view now, std::size_t at) {
    if (at > before.size() || now.size() <= before.size() || now.compare(0, at, before.substr(0, at)) != 0) return false;
    if (now[at] != '\n') return false;
    std::size_t k = at + 1;
    while (k < now.size() && is_blank(now[k]) && now.size() - k > before.size() - at) ++k;
    return now.substr(k) == before.substr(at);
}

}  // namespace

void OrgEditor::on_input_event(const input::InputEvent& event, Cx& cx) {
    switch (event.kind) {
        case input::InputEvent::Kind::Change:
            // The document still holds the text before this change.
            if (date_picker_open_) text_before_last_change_ = document_.rope;
            ++text_changes_;
            sync_from_editor(cx);
            on_edit(cx);
            // Whoever shows the text (the column view, the preview) hears of
            // every edit, also one that changes no decoration.
            cx.notify();
            break;
        case input::InputEvent::Kind::PressEnter:
            if (date_picker_open_) commit_on_enter(cx);
            break;
        case input::InputEvent::Kind::Focus:
        case input::InputEvent::Kind::Blur: break;
    }
}

void OrgEditor::commit_on_enter(Cx& cx) {
    if (auto snapshot = std::exchange(date_picker_snapshot_, std::nullopt)) {
        const std::string now = current_text(cx.app());
        if (only_a_line_break_at(snapshot->text, now, snapshot->cursor)) {
            // Nothing else changed since the picker opened: back to that text and cursor.
            apply_edit(snapshot->text, snapshot->cursor, *window_, cx);
        } else if (text_before_last_change_) {
            // Something else was typed meanwhile; keep it and take back only
            // Enter's line break, when the latest change is provably just that:
            // a line break of the note must never give way to the timestamp.
            const std::size_t cursor = cursor_offset(cx.app());
            std::size_t start = cursor;
            while (start > 0 && is_blank(now[start - 1])) --start;
            if (start > 0 && now[start - 1] == '\n' &&
                only_a_line_break_at(text_before_last_change_->to_string(), now, start - 1))
                replace_range(start - 1, cursor, "", *window_, cx);
        }
    }
    text_before_last_change_.reset();
    commit_date_picker(*window_, cx);
}

void OrgEditor::put_timestamp(const CalendarDate& date, platform::Window& window, Cx& cx) {
    const auto stamp = active_timestamp(date);
    if (!stamp) return;
    const std::string text = current_text(cx.app());
    // On a timestamp the prompt changes its date, whatever else it holds.
    if (const auto at = org_ops::timestamp_at(text, cursor_offset(cx.app()))) {
        const org_ops::EditResult changed =
            org_ops::replace_timestamp_date(text, *at, std::string_view(*stamp).substr(1, stamp->size() - 2));
        apply_edit(changed.text, changed.cursor, window, cx);
        return;
    }
    insert_text(*stamp, window, cx);
}

void OrgEditor::commit_date_picker(platform::Window& window, Cx& cx) {
    if (auto date = calendar_date(date_picker_.read(cx.app()).date.start())) put_timestamp(*date, window, cx);
    date_picker_open_ = false;
    date_picker_snapshot_.reset();
    text_before_last_change_.reset();
    cx.notify();
}

void OrgEditor::open_date_picker(platform::Window& window, Cx& cx) {
    const std::string text = current_text(cx.app());
    const std::size_t cursor = cursor_offset(cx.app());
    date_picker_snapshot_ = DatePickerSnapshot{text, cursor};
    const Input& s = input_.read(cx.app());
    const std::size_t utf16 = s.core().text.offset_to_utf16(cursor);
    if (auto line = input::bounds_for_range(s.core(), s.view, input::Utf16Range{utf16, utf16}))
        date_picker_position_ = platform::Point{line->left(), line->bottom() + 8};
    // The prompt starts at the date of the timestamp under the cursor, else today.
    CalendarDate start = today_at(cx.app().clock().now());
    if (const auto at = org_ops::timestamp_at(text, cursor)) {
        const CalendarDate stamped{at->year, at->month, at->day};
        if (active_timestamp(stamped)) start = stamped;
    }
    const calendar::Date today = calendar::Date::single(calendar_day(start));
    date_picker_.update(cx.app(), [&](component::DatePickerState& picker, component::DatePickerState::Cx& pcx) {
        picker.update_date(today, false, window, pcx);
        picker.open_and_focus_calendar(window, pcx);
    });
    date_picker_open_ = true;
    cx.notify();
}

void OrgEditor::on_date_chosen(std::optional<CalendarDate> date, Cx& cx) {
    if (!date) return;  // cleared: nothing to insert
    put_timestamp(*date, *window_, cx);
    date_picker_open_ = false;
    focus(*window_, cx);
    cx.notify();
}

void OrgEditor::on_date_picker_changed(Cx& cx) {
    // The picker closed by itself (Escape): the prompt ends without a timestamp.
    if (date_picker_open_ && !date_picker_.read(cx.app()).open) {
        date_picker_open_ = false;
        date_picker_snapshot_.reset();
        focus_back_from_date_picker(cx);
        cx.notify();
    }
}

void OrgEditor::on_release_outside_date_picker(Cx& cx) {
    // The picker's popup is drawn outside the prompt's box; a release there
    // (a month arrow) leaves the picker open, one outside both has closed it.
    if (!date_picker_open_ || date_picker_.read(cx.app()).open) return;
    date_picker_open_ = false;
    focus_back_from_date_picker(cx);
    cx.notify();
}

void OrgEditor::focus_back_from_date_picker(Cx& cx) {
    // The focus stays with whatever a click gave it to; the picker's own focus
    // (no longer drawn) goes back to the text, where typing goes on.
    if (!window_) return;
    const component::DatePickerState& picker = date_picker_.read(cx.app());
    const bool in_picker = picker.focus_handle.contains_focused(*window_) ||
                           picker.calendar.read(cx.app()).focus_handle.contains_focused(*window_);
    if (!window_->focused() || in_picker) focus(*window_, cx);
}

void OrgEditor::make_date_picker(platform::Window& window, Cx& cx) {
    date_picker_ = cx.app().new_entity<component::DatePickerState>(
        [&](component::DatePickerState::Cx& pcx) { return component::DatePickerState::make(window, pcx); });
    subscriptions_.push_back(cx.subscribe<component::DatePickerEvent>(
        date_picker_, [](OrgEditor& self, const component::DatePickerEvent& event, Cx& ecx) {
            self.on_date_chosen(calendar_date(event.date.start()), ecx);
        }));
    subscriptions_.push_back(
        cx.observe(date_picker_, [](OrgEditor& self, Cx& ecx) { self.on_date_picker_changed(ecx); }));
}

}  // namespace org_editor
