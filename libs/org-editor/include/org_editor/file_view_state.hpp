#pragma once
// What the Org editor remembers of a file it switched away from: the active
// selection, the scroll offset and the folds. Instead of the file's text it
// keeps a 64-bit digest and the length of it (the map of states lives for the
// whole run and is never pruned), which is enough to tell whether the text is
// still the one the folds were taken from.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/input/editor/fold_range.hpp"
#include "base/input/state.hpp"
#include "platform/rope.hpp"

namespace org_editor {

// FNV-1a over the bytes; independent of how the rope is cut into chunks.
std::uint64_t text_digest(const platform::Rope& text);

struct FileViewState {
    std::vector<input::FoldRange> folds;
    std::uint64_t digest = 0;
    std::size_t length = 0;
    input::ScrollOffset scroll_offset;
    std::size_t selection_anchor = 0;
    std::size_t selection_head = 0;

    using Input = input::InputBaseState<input::EditorMode>;

    // The input's selection, scroll offset (the pending one when set) and folds.
    static FileViewState capture(const Input& input_state);
    bool describes(const platform::Rope& text) const;
    // Inside an update of the input: the selection, then the folds when the text
    // is the captured one, then the scroll offset as the pending scroll.
    void restore(Input& state, Input::Cx& cx) const;
};

}  // namespace org_editor
