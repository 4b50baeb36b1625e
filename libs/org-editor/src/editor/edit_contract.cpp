// The edit contract: whole-text edits, ranged replacements, insertion, cursor
// moves and the mark ring.
#include <algorithm>

#include "org_core/org_ops.hpp"
#include "base/input/editor/extensions.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

namespace {

input::Position to_input_position(std::string_view text, std::size_t offset) {
    const auto p = org_ops::offset_to_position(text, offset);
    return input::Position{static_cast<std::uint32_t>(p.line), static_cast<std::uint32_t>(p.column)};
}

}  // namespace

void OrgEditor::apply_edit(std::string_view text, std::size_t cursor, platform::Window& window, Cx& cx) {
    (void)window;
    if (refuse_read_only(cx.app())) return;
    // The offset goes in as it is: the same place as its line and column, without
    // counting the lines of a large note twice.
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.edit(icx, [&](input::InputCore& core) {
            input::set_value_undoable_at_offset(core, s, s.view, text, cursor, input::view_now(icx.app()));
        });
    });
    sync_from_editor(cx);
    cx.notify();
}

void OrgEditor::replace_range(std::size_t start, std::size_t end, std::string_view replacement,
                              platform::Window& window, Cx& cx) {
    std::string text = current_text(cx.app());
    end = std::min(end, text.size());
    start = std::min(start, end);
    text.replace(start, end - start, replacement);
    apply_edit(text, start + replacement.size(), window, cx);
}

void OrgEditor::insert_text(std::string_view text, platform::Window& window, Cx& cx) {
    (void)window;
    if (refuse_read_only(cx.app())) return;
    // Replaces the selection (or the composition) and leaves the cursor after the text.
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.edit(icx, [&](input::InputCore& core) {
            core.undo_manager.pending_kind = input::UndoKind::NoMerge;
            core.replace_text_in_range_silent(std::nullopt, text);
        });
    });
    sync_from_editor(cx);
    cx.notify();
}

void OrgEditor::move_cursor_to(std::size_t offset, platform::Window& window, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        const std::string text = s.core().text.to_string();
        const input::Position position = to_input_position(text, std::min(offset, text.size()));
        s.edit(icx, [&](input::InputCore& core) {
            core.move_to_with_affinity(input::position_to_offset(core.text, position), false);
            core.update_preferred_column();
        });
        // A jump into a folded subtree opens the folds that hide its target:
        // a cursor in hidden text would take the next typed key there unseen.
        const std::size_t line = s.core().text.offset_to_line(s.core().selections.active().head());
        input::open_folds_hiding(s.view, line, line);
        // The jump may follow an open: only the next frame's layout knows where
        // the offset lies once soft wrap has been applied. The target goes a
        // few lines below the top of the view, where a reader looks first.
        s.view.reveal_offset = s.core().selections.active().head();
        s.view.reveal_near_top = true;
        window.focus(s.focus_handle);
        (void)s.blink_cursor.update(icx.app(), [](input::BlinkCursor& b, input::BlinkCursor::Cx& bcx) { b.start(bcx); });
    });
    cx.notify();
}

void OrgEditor::push_mark_ring(Cx& cx) {
    mark_ring_.push_back(Mark{document_.file_path, cursor_offset(cx.app())});
    if (mark_ring_.size() > mark_ring_capacity)
        mark_ring_.erase(mark_ring_.begin(), mark_ring_.end() - static_cast<std::ptrdiff_t>(mark_ring_capacity));
}

std::optional<Mark> OrgEditor::pop_mark_ring() {
    if (mark_ring_.empty()) return std::nullopt;
    Mark newest = mark_ring_.back();
    mark_ring_.pop_back();
    return newest;
}

}  // namespace org_editor
