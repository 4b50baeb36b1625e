#pragma once
// The main view's listeners of the file actions (quit, save, save as, open,
// new file), put on its root element each frame.
#include "main_view_port/main_view_port.hpp"
#include "platform/div.hpp"

namespace quorvel {

platform::Div with_file_command_listeners(platform::Div root, WeakView view);

}  // namespace quorvel
