#pragma once
// The input's fold guard, shared by every command that folds: nothing folds
// while the code editor or the view has folding switched off.

#include "base/input/state.hpp"

namespace org_editor {

inline bool folding_allowed(const input::InputBaseState<input::EditorMode>& s) {
    const auto* ce = s.view.mode.code_editor();
    return ce && ce->folding && s.view.folding;
}

}  // namespace org_editor
