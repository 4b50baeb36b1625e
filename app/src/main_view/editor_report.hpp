#pragma once
// What the end-to-end tests read of the editor's overlays in the test report:
// the find bar's match label ("none" while it is closed) and which of its
// fields or the editor has the keyboard focus, the bounds of the find bar and
// of its two replace buttons, and the completion menu's bounds and rows.
#include <map>
#include <string>

#include "org_editor/editor.hpp"

namespace quorvel {

std::map<std::string, std::string> editor_overlay_report(const org_editor::OrgEditor& editor,
                                                         const platform::Window& window, const platform::App& app);

}  // namespace quorvel
