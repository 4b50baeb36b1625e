/*
 * Hands the path to the main window's view for `check_note_on_disk`, and returns early while the
 * global, the window or its view is absent.
 */
#include "windows/note_on_disk.hpp"

#include "main_view/app_view.hpp"
#include "windows/main_window.hpp"

namespace quorvel {

void open_note_may_have_changed(platform::App& app, const platform::fs::Path& path) {
    if (!app.has_global<MainWindowGlobal>()) return;
    const auto& main = app.global<MainWindowGlobal>().main;
    if (!main || !main->view) return;
    main->view.update(app, [&](AppView& v, AppView::Cx& cx) { v.check_note_on_disk(cx, path); });
}

}  // namespace quorvel
