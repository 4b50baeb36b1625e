#pragma once
// The calculator icon the formula lines' gutter markers show, added to the
// application's assets when an editor is made (the kit's icons lack it).

#include "platform/app.hpp"

namespace org_editor {

void register_formula_icon(platform::App& app);

}  // namespace org_editor
