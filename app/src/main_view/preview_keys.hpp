#pragma once
// While the preview covers the editor, the page and end keys (Page Up, Page
// Down, Home, End and the moves to the start and the end of the text) scroll
// the preview; the hidden editor's cursor stays where it was. With the
// preview hidden, or the graph over it, they go on to the editor.
#include "main_view/app_view.hpp"
#include "platform/div.hpp"

namespace quorvel {

platform::Div with_preview_scroll_listeners(platform::Div root, platform::WeakEntity<AppView> view);

}  // namespace quorvel
