#pragma once
// Every command the main view answers, in the table it is built with: the
// listeners of the file, export, import, Org and LLM, pane and display
// actions, the routes of the sidebar's context actions, the preview's links
// and the column view's edits, and the header's update buttons.
#include "main_view_port/main_view_port.hpp"

namespace quorvel {

ViewCommands main_view_commands();

}  // namespace quorvel
