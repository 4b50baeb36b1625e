#pragma once
// The main view's listeners of the file, export and import actions, put on
// its root element each frame.
#include "main_view/app_view.hpp"
#include "platform/div.hpp"

namespace quorvel {

platform::Div with_file_command_listeners(platform::Div root, platform::WeakEntity<AppView> view);

}  // namespace quorvel
