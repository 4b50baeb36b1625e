/*
 * Finds the main editor through `MainWindowGlobal` and stores its unsaved text by one of two
 * routes: autosave for a note with a path, `save_untitled_note` for one without.
 */
#include "windows/edits_at_exit.hpp"

#include "main_view/app_view.hpp"
#include "main_view_port/untitled_note.hpp"
#include "org_core/settings.hpp"
#include "platform/log.hpp"
#include "windows/main_window.hpp"

namespace quorvel {

void keep_unsaved_edits_at_exit(platform::App& app) {
    if (!app.has_global<MainWindowGlobal>()) return;
    const auto& main = app.global<MainWindowGlobal>().main;
    // Without a main window or its view there is no editor to ask.
    if (!main || !main->view) return;
    auto editor = main->view.read(app).editor();
    editor.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
        if (!e.document().dirty || e.recovered_unedited()) return;
        if (e.document_path()) {
            e.do_autosave(cx);
            return;
        }
        // The settings are loaded afresh here, and a failure can only be logged.
        auto written = save_untitled_note(e, settings::AppSettings::load(), cx);
        if (!written) platform::log::error("quorvel::windows", "Saving the untitled note at exit failed: {}",
                                           written.error().full_message());
    });
}

}  // namespace quorvel
