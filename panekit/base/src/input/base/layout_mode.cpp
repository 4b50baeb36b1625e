#include "base/input/layout_mode.hpp"

#include <algorithm>

namespace input {

InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::string_view inserted) {
    InputEdit e;
    e.start_byte = std::min(range.start, before.len());
    e.old_end_byte = std::max(e.start_byte, std::min(range.end, before.len()));
    e.new_end_byte = std::min(after.len(), e.start_byte + inserted.size());
    e.start_point = offset_to_point(before, e.start_byte);
    e.old_end_point = offset_to_point(before, e.old_end_byte);
    e.new_end_point = offset_to_point(after, e.new_end_byte);
    return e;
}

LayoutMode LayoutMode::auto_grow(std::size_t min_rows, std::size_t max_rows) {
    return LayoutMode(AutoGrowLayout{min_rows, min_rows, max_rows});
}

LayoutMode LayoutMode::code_editor(std::string language) {
    CodeEditorLayout layout;
    layout.language = std::move(language);
    return LayoutMode(std::move(layout));
}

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
        grow->rows = std::clamp(wrap_rows, lo, grow->max_rows);
    } else if (auto* editor = std::get_if<CodeEditorLayout>(&value_)) {
        editor->rows = wrap_rows;
    }
}

const TabSize* LayoutMode::tab_size() const {
    if (auto* plain = std::get_if<PlainLayout>(&value_)) return &plain->tab_size;
    if (auto* editor = std::get_if<CodeEditorLayout>(&value_)) return &editor->tab_size;
    return nullptr;
}

}  // namespace input
