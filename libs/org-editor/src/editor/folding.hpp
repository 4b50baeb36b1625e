#pragma once
// The input's fold guard, shared by every command that folds: nothing folds
// while the code editor or the view has folding switched off.

#include "base/input/state.hpp"

#include <algorithm>

namespace org_editor {

inline bool folding_allowed(const input::InputBaseState<input::EditorMode>& s) {
    const auto* ce = s.view.mode.code_editor();
    return ce && ce->folding && s.view.folding;
}

// Whether the syntax has handed the input its fold candidates: the metadata
// fold the editor adds itself does not count, so a visibility applied on it
// alone would fold nothing of the outline.
inline bool has_syntax_fold_candidates(const input::InputBaseState<input::EditorMode>& s) {
    const auto& own = s.view.extra_fold_ranges;
    for (const auto& c : s.view.map().fold_map().candidates())
        if (std::find(own.begin(), own.end(), c) == own.end()) return true;
    return false;
}

}  // namespace org_editor
