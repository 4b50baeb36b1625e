/*
 * Connects the Org actions, the preview's links and the column view's cell edits to their command
 * handlers. No listener keeps an editor or minibuffer: each looks them up through the weak view
 * when it fires, so a command acts on the document shown at that moment. Column view capture and
 * the LLM action have their own lambdas because they need more from the view than the shared
 * context holds.
 */
#include "commands/org_command_listeners.hpp"

#include <memory>

#include "actions/actions.hpp"
#include "llm/llm_action.hpp"
#include "llm/llm_minibuffer.hpp"
#include "org_commands/column_view_commands.hpp"
#include "org_commands/emphasis_command.hpp"
#include "org_commands/link_following.hpp"
#include "org_commands/link_insertion.hpp"
#include "org_commands/property_commands.hpp"
#include "org_commands/tag_commands.hpp"
#include "org_editor/actions.hpp"

namespace quorvel {

OrgCommandContext org_command_context(const WeakView& view, platform::WindowId window,
                                      const platform::App& app) {
    OrgCommandContext context;
    context.window = window;
    bool found = view.read(app, [&](const MainViewPort& v) {
        context.editor = v.editor().downgrade();
        context.minibuffer = v.minibuffer().downgrade();
    });
    // Here only the window is set, and `switch_document` is empty too, so a handler has to check
    // before it calls it.
    if (!found) return context;
    // The function owns a copy of the weak handle, so a context may outlive this call without
    // keeping the view alive.
    context.switch_document = [view](const Path& path, platform::Window& w, platform::App& a) -> platform::Result<void> {
        // Stays empty when the update never runs its body, which tells a view that is gone from a
        // switch that failed.
        std::optional<platform::Result<void>> switched;
        (void)view.update(a, [&](MainViewPort& s, ViewContext& cx) { switched = s.switch_document(path, w, cx); });
        if (!switched) return platform::Error("The main view is gone");
        return *switched;
    };
    return context;
}

namespace {

using Handler = void (*)(const OrgCommandContext&, platform::App&);

// The action type cannot be deduced from the arguments, so each call names it. The handler is a
// plain function pointer, copied into the listener.
template <class A>
platform::Div listen(platform::Div root, const WeakView& view, Handler handler) {
    return std::move(root).on_action<A>([view, handler](const A&, platform::Window& w, platform::App& app) {
        handler(org_command_context(view, w.id(), app), app);
    });
}

}  // namespace

platform::Div with_org_command_listeners(platform::Div root, WeakView view) {
    root = listen<org_editor::SetTags>(std::move(root), view, &handle_set_tags);
    root = listen<org_editor::InsertLink>(std::move(root), view, &handle_insert_link);
    root = listen<org_editor::SetProperty>(std::move(root), view, &handle_set_property);
    root = listen<org_editor::DeleteProperty>(std::move(root), view, &handle_delete_property);
    root = listen<org_editor::DeletePropertyGlobally>(std::move(root), view, &handle_delete_property_globally);
    root = listen<org_editor::PropertySearch>(std::move(root), view, &handle_property_search);
    root = listen<org_editor::SparseTreeTags>(std::move(root), view, &handle_sparse_tree_tags);
    root = listen<quorvel::OrgEmphasize>(std::move(root), view, &handle_org_emphasize);
    root = std::move(root).on_action<column_view::ColumnViewCapture>(
        [view](const column_view::ColumnViewCapture&, platform::Window& w, platform::App& app) {
            // Flag and port are copied out during the read, so the handler runs after the read has
            // ended and is free to update the view.
            bool shown = false;
            std::shared_ptr<ColumnViewPort> column_view;
            if (!view.read(app, [&](const MainViewPort& v) {
                    shown = v.show_column_view;
                    column_view = v.ports().column_view;
                }))
                return;
            // The local shared_ptr keeps the port alive for the length of the call. It is
            // dereferenced without a test, so the view's ports must include a column view.
            handle_column_view_capture(org_command_context(view, w.id(), app), shown, *column_view, app);
        });
    root = std::move(root).on_action<org_editor::LlmAction>(
        [view](const org_editor::LlmAction&, platform::Window& w, platform::App& app) {
            // Filled anew for each action; if the view is gone the listener returns and the partly
            // filled context is never used.
            LlmCommandContext context;
            if (!view.read(app, [&](const MainViewPort& v) {
                    context.editor = v.editor().downgrade();
                    context.minibuffer = std::make_shared<MinibufferLlmPort>(v.minibuffer().downgrade(), w.id());
                    context.window = w.id();
                    context.llm_task = v.llm_task;
                    context.services = v.llm_services;
                }))
                return;
            handle_llm_action(context, app);
        });
    return root;
}

void route_preview_links(PreviewPort& preview, WeakView view) {
    // Outside an update of the view: following a link may switch documents.
    preview.set_on_link_click([view](std::string_view url, platform::Window& w, platform::App& a) {
        return route_preview_link(org_command_context(view, w.id(), a), url, a);
    });
}

// The offset belongs to the text in the view's column view source, so it is first resolved to a
// heading there, and the edit is then applied to that heading.
void receive_column_view_cell_edits(ColumnViewPort& column_view, WeakView view) {
    column_view.set_on_property_change([view](std::size_t offset, const std::string& key, const std::string& value,
                                              platform::Window& w, platform::App& app) {
        MainViewPort::ColumnViewSource source;
        if (!view.read(app, [&](const MainViewPort& v) { source = v.column_view_source(); })) return;
        auto heading = column_view_heading(source.document_serial, source.text, offset);
        const OrgCommandContext context = org_command_context(view, w.id(), app);
        // Stays false both when no heading is found and when the edit is not applied, so either
        // case ends in the refresh below.
        bool written = false;
        if (heading) written = apply_column_view_cell_edit(context, *heading, key, value, app);
        else show_message(context, std::string(buffer_changed_message), app);
        // A written value reaches the panel with the editor's change; an edit
        // left unwritten has changed the panel's copy only, which goes back
        // to the note.
        if (!written) (void)view.update(app, [](MainViewPort& v, ViewContext& cx) { v.refresh_column_view(cx); });
    });
}

}  // namespace quorvel
