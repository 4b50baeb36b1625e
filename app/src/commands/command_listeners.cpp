#include "commands/command_listeners.hpp"

#include "actions/actions.hpp"
#include "commands/command_steps.hpp"
#include "commands/file_commands.hpp"
#include "export/export_commands.hpp"

namespace quorvel {

namespace {

using Handler = void (*)(AppView&, platform::Window&, AppView::Cx&);

template <class A>
platform::Div listen(platform::Div root, const platform::WeakEntity<AppView>& view, Handler handler) {
    return std::move(root).on_action<A>([view, handler](const A&, platform::Window& w, platform::App& a) {
        with_view(view, w, a, [handler](AppView& v, platform::Window& win, AppView::Cx& c) { handler(v, win, c); });
    });
}

}  // namespace

platform::Div with_file_command_listeners(platform::Div root, platform::WeakEntity<AppView> view) {
    root = listen<Quit>(std::move(root), view, &handle_quit);
    root = listen<Save>(std::move(root), view, &handle_save);
    root = listen<SaveAs>(std::move(root), view, &handle_save_as);
    root = listen<OpenFile>(std::move(root), view, &handle_open_file);
    root = listen<NewFile>(std::move(root), view, &handle_new_file);
    root = listen<ExportHtml>(std::move(root), view, &handle_export_html);
    root = listen<ExportPdf>(std::move(root), view, &handle_export_pdf);
    root = listen<ExportMarkdown>(std::move(root), view, &handle_export_markdown);
    root = listen<ImportMarkdown>(std::move(root), view, &handle_import_markdown);
    return root;
}

}  // namespace quorvel
