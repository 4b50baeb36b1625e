#include "commands/command_listeners.hpp"

#include "actions/actions.hpp"
#include "commands/command_steps.hpp"
#include "commands/file_commands.hpp"
#include "commands/view_action.hpp"
#include "export/export_commands.hpp"

namespace quorvel {

platform::Div with_file_command_listeners(platform::Div root, platform::WeakEntity<AppView> view) {
    root = listen_for<Quit>(std::move(root), view, &handle_quit);
    root = listen_for<Save>(std::move(root), view, &handle_save);
    root = listen_for<SaveAs>(std::move(root), view, &handle_save_as);
    root = listen_for<OpenFile>(std::move(root), view, &handle_open_file);
    root = listen_for<NewFile>(std::move(root), view, &handle_new_file);
    root = listen_for<ExportHtml>(std::move(root), view, &handle_export_html);
    root = listen_for<ExportPdf>(std::move(root), view, &handle_export_pdf);
    root = listen_for<ExportMarkdown>(std::move(root), view, &handle_export_markdown);
    root = listen_for<ImportMarkdown>(std::move(root), view, &handle_import_markdown);
    return root;
}

}  // namespace quorvel
