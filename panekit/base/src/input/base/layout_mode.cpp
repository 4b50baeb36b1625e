/*
 * Keeps the row count and editor settings of an input's layout, which is plain, auto-growing or a
 * code editor, and passes text edits on to the editor's syntax highlighter. The highlighter lives
 * in a cell that refuses changes while it is borrowed. An update creates the highlighter if
 * needed, sets its fold node types, describes the edit in bytes and positions, and then calls the
 * supplied driver. The other layouts have no highlighter, so such calls do nothing for them.
 */
#include "base/input/layout_mode.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace input {

// Returns false and keeps the highlighter while it is borrowed, since destroying it then would
// leave the borrower with a dangling reference.
bool HighlighterCell::reset() {
    if (borrowed_) return false;
    value_.reset();
    return true;
}

// The argument is owned by this call, so a refused highlighter is destroyed on return; the caller
// does not get it back.
bool HighlighterCell::set(std::unique_ptr<InputHighlighter> highlighter) {
    if (borrowed_) return false;
    value_ = std::move(highlighter);
    return true;
}

InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::string_view inserted) {
    return replacement_input_edit(before, after, range, inserted.size());
}

// Describes a replacement whose start and old end are measured in the old text and whose new end
// is measured in the new one. Replacing bytes 6..11 of "hello world" with "you" gives start 6, old
// end 11 and new end 9. Out-of-range offsets are cut to the text length.
InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::size_t inserted_len) {
    InputEdit e;
    e.start_byte = std::min(range.start, before.len());
    // A reversed range becomes an empty one at its start.
    e.old_end_byte = std::max(e.start_byte, std::min(range.end, before.len()));
    e.new_end_byte = std::min(after.len(), e.start_byte + inserted_len);
    e.start_position = offset_to_point(before, e.start_byte);
    e.old_end_position = offset_to_point(before, e.old_end_byte);
    e.new_end_position = offset_to_point(after, e.new_end_byte);
    return e;
}

// The row count starts at the minimum until update_auto_grow supplies a measured one.
LayoutMode LayoutMode::auto_grow(std::size_t min_rows, std::size_t max_rows) {
    return LayoutMode(AutoGrowLayout{min_rows, min_rows, max_rows});
}

LayoutMode LayoutMode::code_editor(EditorLanguage language) {
    CodeEditorLayout layout;
    layout.language = std::move(language);
    return LayoutMode(std::move(layout));
}

LayoutMode LayoutMode::code_editor(std::string language) {
    EditorLanguage l(nullptr);
    l.set_name(std::move(language));
    return code_editor(std::move(l));
}

// Reports at least one row, even when zero wrapped rows were stored.
std::size_t LayoutMode::rows() const {
    std::size_t r = std::visit([](const auto& v) { return v.rows; }, value_);
    return std::max<std::size_t>(r, 1);
}

void LayoutMode::update_auto_grow(std::size_t wrap_rows) {
    if (auto* plain = std::get_if<PlainLayout>(&value_)) {
        plain->rows = wrap_rows;
    } else if (auto* grow = std::get_if<AutoGrowLayout>(&value_)) {
        // A minimum above the maximum must not stop the program: the maximum wins.
        std::size_t lo = std::min(grow->min_rows, grow->max_rows);
        // std::clamp is undefined when its lower bound exceeds the upper, hence the lowered bound:
        // with minimum 5 and maximum 3 the result is 3.
        grow->rows = std::clamp(wrap_rows, lo, grow->max_rows);
    } else if (auto* editor = std::get_if<CodeEditorLayout>(&value_)) {
        editor->rows = wrap_rows;
    }
}

// The pointer leads into this object's own storage, so it must not be kept across a change of
// mode. Auto-growing layouts have no tab size and give null.
const TabSize* LayoutMode::tab_size() const {
    if (auto* plain = std::get_if<PlainLayout>(&value_)) return &plain->tab_size;
    if (auto* editor = std::get_if<CodeEditorLayout>(&value_)) return &editor->tab_size;
    return nullptr;
}

std::shared_ptr<const LanguageConfig> LayoutMode::language_config() const {
    const auto* editor = code_editor();
    return editor ? editor->language.config() : nullptr;
}

SyntaxContext LayoutMode::syntax_context_at(const Rope& text, std::size_t offset) const {
    const auto* editor = code_editor();
    return editor ? editor->language.syntax_context_at(text, offset) : SyntaxContext::Code;
}

void LayoutMode::update_highlighter(const HighlighterUpdate& request, const DriveHighlighter& drive,
                                    const std::function<void(InputHighlighter&)>& on_created) {
    auto* editor = code_editor();
    if (!editor || !request.old_text || !request.new_text) return;
    HighlighterCell& cell = *editor->highlighter;
    // An existing highlighter is left alone unless the request is forced, so an edit meant for it
    // must set force.
    if (!request.force && cell.has_value()) return;
    bool present = false;
    // The call reports whether the cell could be borrowed; whether it holds a highlighter is
    // learned separately, inside the callback.
    bool free = cell.with([&](InputHighlighter* current) { present = current != nullptr; });
    if (!free) {
        platform::log::warn("input", "highlighter busy; edit not passed on");
        return;
    }
    if (!present && editor->highlighter_factory) {
        // The factory runs with the cell released: it may look at the editor.
        auto fresh = (*editor->highlighter_factory)(editor->language.name());
        if (fresh) {
            // The callback sees the new highlighter before it is stored, while this function still
            // owns it.
            if (on_created) on_created(*fresh);
            cell.set(std::move(fresh));
            present = true;
        }
    }
    if (!present) return;
    // The node types are set before the driver runs; an empty list is passed as "not set" rather
    // than as an empty set.
    cell.with([&](InputHighlighter* h) {
        if (h) {
            if (request.fold_node_types.empty()) h->set_fold_node_types(std::nullopt);
            else h->set_fold_node_types(request.fold_node_types);
        }
    });
    InputEdit edit = replacement_input_edit(*request.old_text, *request.new_text, request.range, request.inserted_len);
    if (drive) drive(cell, edit, *request.new_text, editor->folding);
}

// The first factory wins; a later one is ignored.
void LayoutMode::ensure_highlighter_factory(std::shared_ptr<const HighlighterFactory> factory) {
    auto* editor = code_editor();
    if (editor && !editor->highlighter_factory) editor->highlighter_factory = std::move(factory);
}

void LayoutMode::reset_highlighter() {
    if (auto* editor = code_editor()) editor->highlighter->reset();
}

}  // namespace input
