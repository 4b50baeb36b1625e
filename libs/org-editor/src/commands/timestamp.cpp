// The timestamp command: opening the date prompt.
#include "base/input/text_geometry.hpp"
#include "org_editor/markup_commands.hpp"
#include "platform/time.hpp"

namespace org_editor {

namespace {

// Below the cursor's line, with a small gap.
constexpr float picker_gap = 8.0f;

}  // namespace

void handle_insert_timestamp(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    DatePickerPrompt& prompt = editor.date_picker_prompt_mut();
    const std::size_t cursor = editor.cursor_offset(cx.app());
    prompt.snapshot = TimestampSnapshot{editor.current_text(cx.app()), cursor};

    const platform::time::LocalDateTime now = platform::time::local_date_time(cx.app().clock().now());
    const calendar::Day today{std::chrono::year(now.year), std::chrono::month(static_cast<unsigned>(now.month)),
                              std::chrono::day(static_cast<unsigned>(now.day))};
    if (TimestampPicker* picker = editor.timestamp_picker()) picker->open_on(today, window, cx.app());

    const auto& input = editor.input().read(cx.app());
    if (input.view.last_layout && input.view.last_bounds) {
        if (const auto at = input::line_and_position_for_offset(input.core(), input.view, cursor)) {
            const platform::Point origin = input.view.last_bounds->origin;
            prompt.position = platform::Point{origin.x + at->point.x,
                                              origin.y + at->point.y + input.view.last_layout->line_height + picker_gap};
        }
    }
    prompt.open = true;
    cx.notify();
}

}  // namespace org_editor
