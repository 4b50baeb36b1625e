/*
 * Captures the selection, scroll position and folds of a note, and puts them back when it is shown
 * again. The folds return only if the text still has the captured length and digest, since their
 * ranges would otherwise cover the wrong lines; selection and scroll are restored regardless.
 */
#include "org_editor/file_view_state.hpp"

namespace org_editor {

// Each byte is mixed in singly, so equal texts give equal digests however their ropes are split
// into chunks.
std::uint64_t text_digest(const platform::Rope& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    if (text.empty()) return hash;
    auto cursor = text.chunk_cursor(0);
    do {
        for (unsigned char c : cursor.chunk()) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
    } while (cursor.next());
    return hash;
}

FileViewState FileViewState::capture(const Input& input_state) {
    FileViewState state;
    const auto& active = input_state.core().selections.active();
    state.selection_head = active.head();
    state.selection_anchor = active.anchor();
    state.scroll_offset = input::current_scroll(input_state.view);
    state.folds = input_state.view.map().save_folds();
    state.digest = text_digest(input_state.core().text);
    state.length = input_state.core().text.len();
    return state;
}

bool FileViewState::describes(const platform::Rope& text) const {
    // The length is compared first, sparing the digest's pass over the whole text when it differs.
    return text.len() == length && text_digest(text) == digest;
}

void FileViewState::restore(Input& state, Input::Cx& cx) const {
    state.edit(cx, [&](input::InputCore& core) { core.set_selected_range(input::ByteRange{selection_anchor, selection_head}); });
    if (describes(state.core().text)) {
        state.view.map().restore_folds(folds);
        cx.notify();
    }
    // Left for the view to apply later rather than scrolled to here.
    state.view.pending_scroll = scroll_offset;
    cx.notify();
}

}  // namespace org_editor
