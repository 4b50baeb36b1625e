/*
 * Chains one listener per file action onto the root element, giving each handler the weak view.
 * The element is moved through every call, so only the returned root carries the listeners.
 */
#include "commands/command_listeners.hpp"

#include "actions/actions.hpp"
#include "main_view_port/command_steps.hpp"
#include "commands/file_commands.hpp"
#include "main_view_port/view_action.hpp"

namespace quorvel {

platform::Div with_file_command_listeners(platform::Div root, WeakView view) {
    root = listen_for<Quit>(std::move(root), view, &handle_quit);
    root = listen_for<Save>(std::move(root), view, &handle_save);
    root = listen_for<SaveAs>(std::move(root), view, &handle_save_as);
    root = listen_for<OpenFile>(std::move(root), view, &handle_open_file);
    root = listen_for<NewFile>(std::move(root), view, &handle_new_file);
    return root;
}

}  // namespace quorvel
