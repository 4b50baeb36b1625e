/*
 * Builds the main window and ties its parts together: menu bar, panes, view, bounds writer and the
 * optional test report. `open_main_window` opens the native window first, because the panes and
 * the view are made from it, then publishes handles in application globals, restores the last file
 * and installs the close hook. `MainWindowContent` draws whatever the shared `MainWindow` holds by
 * then. The shared pointer goes into `MainWindowGlobal` near the end; until that moment
 * `flush_main_window_bounds` does nothing.
 */
#include "windows/main_window.hpp"

#include <filesystem>
#include <algorithm>

#include "column_view/column_view_pane.hpp"
#include "kit/user_themes.hpp"
#include "commands/file_commands.hpp"
#include "windows/main_view_commands.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "menu/menu_bar.hpp"
#include "org_core/state.hpp"
#include "org_editor/editor_messages.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/menu.hpp"
#include "platform/log.hpp"
#include "report/test_environment.hpp"
#include "report/test_report.hpp"
#include "globals/app_globals.hpp"
#include "backlinks/backlinks_pane.hpp"
#include "graph/graph_pane.hpp"
#include "graph/graph_report.hpp"
#include "main_view/app_view.hpp"
#include "main_view/editor_report.hpp"
#include "main_view/org_preview_port.hpp"
#include "main_view_port/openable_file.hpp"
#include "minibuffer/minibuffer.hpp"
#include "sidebar/sidebar_pane.hpp"
#include "sidebar/sidebar_report.hpp"
#include "window_host/bounds_writer.hpp"
#include "paths/paths.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

constexpr const char* main_window_log_target = "quorvel::windows";

// What the window root wraps: the menu bar above the main view. The root
// gives the window its theme background, font, focus cycling and overlays.
struct MainWindowContent {
    using Cx = platform::Context<MainWindowContent>;
    // Weak, so the window's content does not keep the `MainWindow` alive. The content is made
    // before `main->view`, hence the empty div in `render` when the pointer has expired or the
    // view is not built yet.
    std::weak_ptr<MainWindow> main;

    platform::AnyElement render(platform::Window&, Cx& cx) {
        auto m = main.lock();
        if (!m || !m->view) return platform::AnyElement(platform::div());
        auto column = platform::div()
                          .id("main-window")
                          .size_full()
                          .flex_col()
                          .bg(component::Theme::global(cx.app()).colors.background)
                          .child(platform::view(m->menu_bar))
                          .child(platform::view(m->view));
        if (m->report) column = std::move(column).child(m->report->probe());
        return platform::AnyElement(std::move(column));
    }
};

}  // namespace

// Can end without the file in three ways: no remembered path returns silently, a path refused by
// `openable_note` is logged, and a file that passes this test but fails to open is reported
// through the view. In the first two cases the editor is not touched.
void restore_last_file(platform::App& app, platform::Window& window, const platform::Entity<AppView>& view) {
    auto last = settings::AppState::load().last_opened_file;
    if (!last) return;
    std::filesystem::path path(*last);
    if (auto openable = openable_note(path); !openable) {
        platform::log::warn(main_window_log_target, "Failed to restore last session file: {}",
                            openable.error().full_message());
        return;
    }
    auto editor = view.read(app).editor();
    // The result is carried out of the editor's update, and the view is updated only after that
    // has returned.
    auto opened = editor.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
        return e.open_file(path, window, cx);
    });
    // The file is there but cannot be shown (not UTF-8 text, unreadable): the
    // window starts with a new note, and the bottom line says why.
    if (!opened) {
        view.update(app, [&](AppView& v, AppView::Cx& cx) { v.report_open_failure("last session file", opened.error(), cx); });
        return;
    }
    view.update(app, [](AppView& v, AppView::Cx& cx) { v.say_if_recovered(cx); });
}

// Fills `main` step by step, each step using earlier ones: the window for the panes, the ports for
// the view, the view's minibuffer for messages. If the window cannot be opened, the error is
// returned before any global is set here. `cell` receives a weak handle to the finished view.
platform::Result<std::shared_ptr<MainWindow>> open_main_window(platform::App& app, WindowHost& host,
                                                               platform::NativeWindowOptions options,
                                                               MainViewCell& cell) {
    auto main = std::make_shared<MainWindow>();
    main->report = TestReport::from_environment();
    std::weak_ptr<MainWindow> weak = main;
    auto content = app.new_entity<MainWindowContent>([&](MainWindowContent::Cx&) { return MainWindowContent{weak}; });
    auto window = host.open_window(std::move(options), component::Root::window_root(content));
    if (!window) return window.error();
    platform::Window& w = **window;
    // A borrowed pointer: the host destroys the window in `close_window`.
    main->window = &w;
    main->writer = BoundsWriter::create(app);
    main->menu_bar = app.new_entity<MenuBar>([](MenuBar::Cx& cx) { return MenuBar::make(cx); });
    // A port not replaced below keeps its placeholder.
    PanelPorts ports = PanelPorts::placeholders();
    // Kept in a local of its own type as well, because `ports` is moved into the view below and
    // the report still needs `sidebar()` afterwards. The graph and backlinks panes are kept for
    // the same reason.
    auto sidebar = SidebarPane::create(w, host, app);
    ports.sidebar = sidebar;
    ports.preview = make_org_preview_port(app);
    ports.make_preview = make_org_preview_port;
    ports.column_view = ColumnViewPane::create(app);
    auto graph_pane = GraphPane::create(w, app);
    ports.graph_view = graph_pane;
    auto backlinks_pane = BacklinksPane::create(w, app);
    ports.backlinks_panel = backlinks_pane;
    main->view = app.new_entity<AppView>(
        [&](AppView::Cx& cx) {
            return AppView::make(w, host, main->writer, std::move(ports), main_view_commands(), cx);
        });
    const AppView& built = main->view.read(app);
    // Weak handles, so these globals do not keep the minibuffer or the editor alive; the message
    // closure and `UaGlobal` below follow the same rule.
    app.set_global(MinibufferGlobal{built.minibuffer().downgrade(), built.editor().downgrade()});
    // What the editor's commands refuse to do is said on the bottom line.
    app.set_global(org_editor::EditorMessages{[minibuffer = built.minibuffer().downgrade()](std::string text,
                                                                                           platform::App& a) {
        (void)minibuffer.update(a, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
    }});
    app.update_global<UaGlobal>([&](UaGlobal& g, platform::App&) { g.editor = built.editor().downgrade(); });
    // Done before `restore_last_file` opens a note, so the limits already hold for that one.
    built.editor().update(app, [](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx&) {
        e.set_autosave_limits(autosave_limits_from_environment());
    });
    // What keymap.json could not give, read before this window or since, is said on its bottom line.
    auto say_keymap_problem_now = [](platform::App& a) {
        // Does nothing when there is no text to take, so it can serve both as a direct call and as
        // the observer.
        if (auto text = take_keymap_problem(a)) show_main_window_message(a, std::move(*text));
    };
    // A theme file left out at start-up: which one and why, on the same line.
    if (auto text = take_theme_problem(app)) {
        // Two texts become one message, the keymap's first: "K" and "T" give "K; T". Without a
        // keymap text the theme's stands alone.
        if (auto keys = take_keymap_problem(app)) *text = *keys + "; " + *text;
        show_main_window_message(app, std::move(*text));
    }
    say_keymap_problem_now(app);
    // The subscription is stored in `main`; dropping it at the end of this function would lose
    // later problems.
    main->keymap_problems = app.observe_global<KeymapProblem>(say_keymap_problem_now);
    // Comes after the minibuffer and the message globals are in place, so a file that fails to
    // open can be reported.
    restore_last_file(app, w, main->view);
    cell.set(AppView::weak_view(main->view.downgrade()));
    set_window_appearance(w, component::Theme::global(app).mode == component::ThemeMode::dark);
    if (main->report) {
        main->report->window = w.id();
        // These are plain strings, so renaming an element's id means changing it here as well.
        main->report->element_ids = {"menu-bar", "editor", "main-view", "editor-header", "dirty-dot", "preview-popout",
                                     "document-name", "minibuffer-line", "universal-argument-line",
                                     "sidebar-pane", "preview-pane", "backlinks-pane", "graph-pane",
                                     "column-view", "graph-count", "graph-filter-bar", "backlinks-panel",
                                     "preview-toggle", "tooltip-popup", "sidebar-slide",
                                     // How the panels give way in a small window.
                                     "left-pane", "right-pane", "root-folder-entry", "favorites-header",
                                     "favorites-section", "tags-header", "sort-btn", "new-file-default",
                                     "new-entry-chevron", "graph-header", "graph-fit", "editor-header-left",
                                     "editor-header-right", "panel-divider"};
        // A menu named "File" adds "menu.File". The loops further down add 4 rows of 6 cells,
        // "cv-0-0" to "cv-3-5", 24 ids in all.
        for (const platform::Menu& m : platform::app_menus(app)) main->report->element_ids.push_back("menu." + m.name);
        main->report->element_ids.push_back("popup-menu");
        // The first cells of the column view, for tests that edit them.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                main->report->element_ids.push_back("cv-" + std::to_string(r) + "-" + std::to_string(c));
        // Copies for the closure below, which outlives this function. The entity handles are
        // strong, so the report keeps these entities alive; the window is a plain pointer, so
        // `extra` must not run once the window is destroyed.
        auto view = main->view;
        auto bar = main->menu_bar;
        platform::Window* report_window = &w;
        auto sidebar_entity = sidebar->sidebar();
        auto graph_entity = graph_pane->view();
        auto backlinks_entity = backlinks_pane->panel();
        main->report->extra = [view, bar, report_window, sidebar_entity, graph_entity, backlinks_entity](platform::App& a) {
            std::map<std::string, std::string> out = sidebar_report(sidebar_entity.read(a), *report_window);
            // `merge` keeps an entry that is already there, so on equal keys the sidebar's value
            // wins over the graph's. The assignments with `out[...]` below overwrite instead.
            out.merge(graph_report(graph_entity.read(a), *report_window));
            const BacklinksPanel& links = backlinks_entity.read(a);
            out["backlinks"] = std::to_string(links.backlinks().size());
            // Which panel has the keys: "sidebar" (its rows), "sidebar-filter", "backlinks", "graph" or "".
            {
                const Sidebar& sb = sidebar_entity.read(a);
                const GraphView& gv = graph_entity.read(a);
                std::string keys;
                // The first match wins. The rows are tested before the sidebar as a whole, so
                // "sidebar-filter" stands for focus anywhere else inside the sidebar.
                if (sb.list_has_keys(*report_window)) keys = "sidebar";
                else if (sb.focus_handle && sb.focus_handle->contains_focused(*report_window)) keys = "sidebar-filter";
                else if (links.has_keys(*report_window)) keys = "backlinks";
                else if (gv.focus_handle && gv.focus_handle->contains_focused(*report_window)) keys = "graph";
                out["panel_keys"] = keys;
                std::string selected;
                if (auto path = links.selected_path()) selected = *path;
                out["backlinks_selected"] = selected;
            }
            out["outgoing_links"] = std::to_string(links.outgoing().size());
            const AppView& v = view.read(a);
            // Without an index these keys are absent, not empty.
            if (v.notes_index) {
                const NotesIndex::State& index = v.notes_index->state();
                out["index_state"] = index.state;
                out["index_source"] = index.source;
                out["index_cache"] = index.cache;
                out["index_notes"] = std::to_string(index.notes);
                out["index_read"] = std::to_string(index.read);
                out["index_passes"] = std::to_string(index.passes);
            }
            const org_editor::OrgEditor& e = v.editor().read(a);
            out.merge(editor_overlay_report(e, *report_window, a));
            auto path = e.document_path();
            // A note without a path gives an empty value, so the key is still present; the menu,
            // pending key and argument entries do the same.
            out["document"] = path ? platform::fs::lossy(*path) : "";
            out["menu_open"] = bar.read(a).open_menu.value_or("");
            out["menu_hints"] = bar.read(a).open_menu_hints();
            out["menu_selected"] = bar.read(a).selected_label(a);
            // The rows of the open list by label, for tests that point at one.
            for (const auto& [label, b] : bar.read(a).drawn_rows(a)) out["menu_row." + label] = bounds_text(b, *report_window);
            out["dirty"] = e.document().dirty ? "1" : "0";
            out["theme_mode"] = component::Theme::global(a).mode == component::ThemeMode::dark ? "dark" : "light";
            out["read_only"] = e.read_only() ? "1" : "0";
            out["title"] = e.display_name();
            out["cursor"] = std::to_string(e.cursor_offset(a));
            const Minibuffer& m = v.minibuffer().read(a);
            out["minibuffer_line"] = m.line_text(a);
            out["pending_keys"] = m.pending_keys().value_or("");
            out["universal_argument"] = a.global<UaGlobal>().state.display().value_or("");
            // Short notes only, on one line: the report is rewritten after every frame.
            // The length first: a long note is not copied for every frame.
            std::string line;
            // Up to and including 4096 the text is copied; above that "text" stays empty. A line
            // break becomes \n in two characters and a backslash is doubled, so a typed backslash
            // followed by n can be told from a real line break.
            if (e.input().read(a).core().text.len() <= 4096)
                for (char ch : e.current_text(a))
                    line += ch == '\n' ? std::string("\\n") : ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            out["text"] = line;
            const platform::Rope& rope = e.input().read(a).core().text;
            // At most the first 64 units of the rope, cut at the first line break: "Title", a line
            // break and "body" give "Title". Without a line break `find` returns npos and `substr`
            // keeps the whole head.
            std::string head = rope.slice_string(0, std::min<std::size_t>(rope.len(), 64));
            out["text_head"] = head.substr(0, head.find('\n'));
            out["windows"] = std::to_string(a.windows().size());
            // Where the editor is: its selection, the cursor's line, the lines
            // drawn, the folds and whether it has the keys.
            const auto [from, to] = e.selected_byte_range(a);
            out["selection"] = std::to_string(from) + "," + std::to_string(to);
            const auto& input = e.input().read(a);
            // The offset is limited to the text's length before it is turned into a line.
            out["cursor_line"] = std::to_string(input.core().text.offset_to_line(std::min(e.cursor_offset(a), input.core().text.len())));
            // Before the first layout there is nothing to tell, and the key is left out.
            if (const auto& l = input.view.last_layout)
                out["drawn_lines"] = std::to_string(l->first_line) + "," + std::to_string(l->end_line);
            std::string folds;
            // Each start line is followed by a space, so folds at 3 and 9 give "3 9 " with a
            // trailing space.
            for (const auto& f : input.view.map().save_folds()) folds += std::to_string(f.start_line) + " ";
            out["folds"] = folds;
            out["editor_focused"] = input.focus_handle.is_focused(*report_window) ? "1" : "0";
            out["preview_focused"] = v.ports().preview->has_focus(*report_window, a) ? "1" : "0";
            out["date_picker"] = e.date_picker_open() ? "1" : "0";
            // Merged last, so the preview's values cannot replace any key set above.
            out.merge(v.ports().preview->report_values(rope, a));
            return out;
        };
    }
    // Weak, because the host keeps the closure; a shared pointer in it would hold `main` for as
    // long as the hook exists.
    std::weak_ptr<MainWindow> weak_main = main;
    host.on_close_request(w, [&app, weak_main] {
        // Closing the window is quitting: the geometry is kept, and the quit
        // command saves the note (an untitled one under its name in the save
        // folder) and quits, or asks whether to quit anyway when the save
        // fails. The window stays until then.
        flush_main_window_bounds(app);
        // With no view left to save from, true lets the window close at once. Otherwise the hook
        // returns false and leaves the closing to `handle_quit`.
        auto m = weak_main.lock();
        if (!m || !m->view || !m->window) return true;
        platform::Window& window = *m->window;
        m->view.update(app, [&](AppView& v, AppView::Cx& cx) {
            // Wraps the view's own context in the form that `handle_quit` takes; it is a local and
            // ends with this update.
            AppViewContext context(cx);
            handle_quit(v, window, context);
        });
        return false;
    });
    auto editor = main->view.read(app).editor();
    editor.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) { e.focus(w, cx); });
    // From here on `main` is also held by the application, and `flush_main_window_bounds` and
    // `keep_unsaved_edits_at_exit` can find it.
    app.set_global(MainWindowGlobal{main});
    // The pointer is null when no report was asked for.
    app.set_global(MainReportGlobal{main->report});
    w.refresh();
    return main;
}

// May be called at any time on the UI thread: without the global, the main window or its writer it
// returns quietly. The close hook relies on it to write geometry still waiting for the writer's
// timer.
void flush_main_window_bounds(platform::App& app) {
    if (!app.has_global<MainWindowGlobal>()) return;
    if (auto& main = app.global<MainWindowGlobal>().main; main && main->writer) main->writer->flush();
}

}  // namespace quorvel
