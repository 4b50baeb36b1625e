#pragma once
// The code editor's colours and syntax styles from the kit's theme: what the
// framed input pushes into its state on every render, for owners that show a
// bare input view and still want the theme's look.

#include "base/input/last_layout.hpp"
#include "platform/app.hpp"

namespace component {

// The theme's editor style. The fold chevrons and the highlight resolver of
// `previous` are kept while the theme's highlight theme is the same object,
// so the highlighter's cached styles stay valid.
input::InputEditorStyle themed_editor_style(const input::InputEditorStyle& previous, const platform::App& app);

}  // namespace component
