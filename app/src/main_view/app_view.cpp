/*
 * Joins the editor, the minibuffer, the side panels and the notes index into one main view and
 * keeps them in step. Building the view subscribes it to the editor, the window, the settings and
 * the panels, then starts the index and the repeating disk check. Editor changes flow out to the
 * preview, backlinks, graph and column view, while a note picked in a panel comes back through
 * switch_document, which saves or asks about the present edits before it opens anything. Callbacks
 * reach the view through weak handles, so a late one does nothing once the view is gone.
 */
#include "main_view/app_view.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "column_view/column_view.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view_port/command_steps.hpp"
#include "main_view_port/disk_conflict.hpp"
#include "main_view_port/untitled_note.hpp"
#include "menu/build_menus.hpp"
#include "org_core/link_resolver.hpp"
#include "org_editor/link_commands.hpp"
#include "org_editor/note_links.hpp"
#include "platform/log.hpp"
#include "platform/menu.hpp"
#include "platform/services.hpp"
#include "platform/dispatcher.hpp"
#include "notes_index/notes_cache.hpp"
#include "globals/app_globals.hpp"
#include "window_host/bounds_writer.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

constexpr const char* app_view_log_target = "quorvel";

using org_editor::OrgEditor;

const settings::AppSettings& current_settings(const platform::App& app) { return in_memory_settings(app); }

}  // namespace

// ---- drags

float side_panel_fraction_after_drag(float start_fraction, float start_x, float mouse_x, float window_width) {
    // The negated comparison also catches a width that is not a number, besides zero and negative
    // ones, so the division below has a positive divisor.
    if (!(window_width > 0)) return start_fraction;
    // The panel is on the right, so dragging left widens it: from 0.5 at x 800 to x 700 in a
    // window 1000 wide gives 0.5 + 0.1 = 0.6. The limits leave both sides at least 15 percent.
    return std::clamp(start_fraction - (mouse_x - start_x) / window_width, 0.15f, 0.85f);
}

std::optional<std::pair<float, float>> sidebar_widths_after_drag(float start_width, float start_x, float mouse_x,
                                                                 float left, float folder) {
    // The lower limit is the sum of the two columns' minimum widths used below, 120 and 240, and
    // the 1 between them. A smaller one could not satisfy both minimums.
    float target = std::clamp(start_width + (mouse_x - start_x), 361.0f, 800.0f);
    // A change of less than 2 from the present total gives none, so tiny mouse moves leave the
    // widths alone.
    if (std::fabs(target - (left + folder + 1)) < 2) return std::nullopt;
    float available = target - 1;
    float both = left + folder;
    // The columns keep their proportion: 200 and 300 dragged from 501 to 601 share 600 as 240 and
    // 360. When both are zero there is no proportion, and the left one gets a third.
    float new_left = std::max(both > 0 ? available * left / both : available / 3, 120.0f);
    float new_folder = std::max(available - new_left, 240.0f);
    // Worked out again because the folder column's minimum may have taken some of its share. With
    // 300 and 300 squeezed to 361, each would get 180; the folder column is raised to 240, and the
    // left one drops to 120 so that the two still add up to 360.
    new_left = available - new_folder;
    return std::pair{new_left, new_folder};
}

// ---- construction

AppView AppView::make(platform::Window& window, WindowHost& host, std::shared_ptr<BoundsWriter> writer,
                      PanelPorts ports, ViewCommands commands, Cx& cx) {
    AppView v;
    v.commands_ = std::move(commands);
    v.host_ = &host;
    v.window_id_ = window.id();
    v.ports_ = std::move(ports);
    platform::App& app = cx.app();
    // The view under construction is a local that is returned by value, so the callbacks below
    // capture this handle and never the local's address.
    auto weak = cx.weak_entity();

    v.editor_ = app.new_entity<OrgEditor>([&](OrgEditor::Cx& ecx) { return OrgEditor::make(window, ecx); });
    v.minibuffer_ = app.new_entity<Minibuffer>([&](Minibuffer::Cx& mcx) { return Minibuffer::make(window, mcx); });
    for (const auto& connect : v.commands_.connect) connect(v.ports_, weak_view(weak));

    // This has to stay the first subscription pushed: replace_editor overwrites the front one to
    // observe a new editor. Anything pushed earlier would be lost there, and the old editor would
    // still be observed.
    v.subscriptions.push_back(cx.observe(v.editor_, [](AppView& s, Cx& c) { s.on_editor_changed(c); }));
    v.subscriptions.push_back(window.observe_pending_input([weak](platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](AppView& s, Cx& c) { s.on_pending_input(w, c); });
    }));
    v.editor_.update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.focus(window, ecx); });
    // A panel hidden while one of its fields has the focus (the sidebar's
    // filter, the graph's) would leave the keys nowhere: the editor takes it.
    // A prompt of the minibuffer keeps the keys (a single-key question takes
    // them once its text field has gone).
    v.subscriptions.push_back(window.on_focus_left_tree([weak](platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](AppView& s, Cx&) {
            if (s.minibuffer_.read(a).active()) return;
            s.editor_.update(a, [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.focus(w, ecx); });
        });
    }));

    // Another program may have written the note while the window was away.
    v.subscriptions.push_back(window.observe_activation([weak](platform::Window& w, platform::App& a) {
        if (!w.is_active()) return;
        (void)weak.update(a, [&](AppView& s, Cx& c) { s.check_note_on_disk(c); });
    }));

    v.ports_.sidebar->set_on_file_select([weak](const Path& path, platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](AppView& s, Cx& c) { s.open_from_sidebar(path, w, c); });
    });
    v.ports_.sidebar->set_on_entry_moved(
        [weak](const Path& from, const Path& to, platform::Window& w, platform::App& a) {
            (void)weak.update(a, [&](AppView& s, Cx& c) { s.follow_moved_document(from, to, w, c); });
        });
    v.ports_.graph_view->set_on_node_click(
        [weak](const Path& path, std::size_t offset, platform::Window& w, platform::App& a) {
            (void)weak.update(a, [&](AppView& s, Cx& c) { s.open_from_graph(path, offset, w, c); });
        });
    v.ports_.graph_view->set_shown(v.show_graph, app);

    v.subscriptions.push_back(cx.observe_global<SettingsGlobal>([](AppView& s, Cx& c) { s.on_settings_changed(c); }));
    // Captured as a plain pointer, so the host must outlive this subscription. The writer is
    // shared and is kept alive by the callback itself.
    WindowHost* host_ptr = &host;
    v.subscriptions.push_back(window.observe_bounds([host_ptr, writer](platform::Window& w, platform::App&) {
        writer->changed({host_ptr->window_display(w), w.window_bounds()}, host_ptr->is_fullscreen(w));
    }));

    v.ports_.backlinks_panel->set_on_file_open([weak](const Path& path, platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](AppView& s, Cx& c) { s.open_from_backlinks(path, w, c); });
    });
    v.start_notes_index(cx.weak_entity(), app);
    v.schedule_disk_check(cx);
    return v;
}

void AppView::start_notes_index(platform::WeakEntity<AppView> weak, platform::App& app) {
    // The notes folder is read off the UI thread, for both panels and the
    // editor's ID links; the panels show their empty states until it arrives.
    // A folder changed in Settings starts over: the old folder's index and
    // watcher go, and until the new one is read the panels show nothing of the old.
    Path folder = link_resolver::expand_tilde(current_settings(app).default_save_directory);
    // Remembered in expanded form, and even when it is no directory, because on_settings_changed
    // compares against it to tell whether the index has to start over.
    notes_index_folder_ = folder;
    notes_index.reset();
    folder_watcher.reset();
    std::error_code ec;
    // The overload with an error code gives false for a folder that cannot be examined instead of
    // throwing; the view then runs with neither index nor watcher.
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
        notes_index = NotesIndex::start(
            folder, app,
            [weak](const NotesSnapshot& notes, platform::App& a) {
                (void)weak.update(a, [&](AppView& s, Cx& c) {
                    s.ports_.backlinks_panel->set_graph(notes.graph, a);
                    s.ports_.graph_view->set_graph(notes.graph, a);
                    // A frame even with both panels hidden: the editor's ID links changed.
                    c.notify();
                });
                // The globals are filled outside the view's update. The ID links therefore get
                // their data whether or not the update above reached the view.
                a.set_global(NotesRecordsGlobal{notes.notes});
                if (a.has_global<org_editor::NoteLinksGlobal>())
                    a.update_global<org_editor::NoteLinksGlobal>(
                        [&](org_editor::NoteLinksGlobal& links, platform::App&) {
                            links.ids = notes.ids;
                            links.note_paths = notes.note_paths;
                        });
            },
            NotesCache::default_file());
        // The deterministic executor of the tests gets no watcher thread: its
        // tests tell the index what changed themselves.
        if (!dynamic_cast<platform::TestDispatcher*>(&app.dispatcher()))
            folder_watcher = FolderWatcher::start(
                notes_index->folder(), app, [weak](std::vector<Path> paths, bool whole, platform::App& a) {
                    (void)weak.update(a, [&](AppView& s, Cx& c) { s.folder_changed_on_disk(std::move(paths), whole, c); });
                });
    }
    // This method sets the links global at its end, so finding it here is taken as the sign of an
    // earlier start. Only then do the panels have an old graph, which the null one replaces under
    // the new folder's name.
    const bool restarted = app.has_global<org_editor::NoteLinksGlobal>();
    if (restarted) {
        ports_.backlinks_panel->set_graph(NotesGraph{folder, nullptr}, app);
        ports_.graph_view->set_graph(NotesGraph{folder, nullptr}, app);
    }
    org_editor::NoteLinksGlobal links;
    // Without an index the folder stays as the links global has it by default, so nothing of a
    // former folder is carried over.
    if (notes_index) links.notes_folder = notes_index->folder();
    links.show_message = [weak](std::string text, platform::App& a) {
        (void)weak.update(a, [&](AppView& s, Cx&) {
            s.minibuffer_.update(a, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
        });
    };
    // The whole global is replaced, which also drops the former folder's ids and note paths. It
    // must be in place before the new index delivers, since the callback above only fills in a
    // global that exists.
    app.set_global(std::move(links));
}

void AppView::schedule_disk_check(Cx& cx) {
    // The next check is booked only after the present one has run, so slow checks cannot pile up.
    // Once the view is gone the update does nothing and the chain ends by itself.
    disk_check_task_ = cx.spawn_after(std::chrono::duration_cast<platform::Duration>(disk_check_interval),
                                      [](platform::WeakEntity<AppView> weak, platform::App& app) {
                                          (void)weak.update(app, [](AppView& s, Cx& c) {
                                              s.check_note_on_disk(c);
                                              s.schedule_disk_check(c);
                                          });
                                      });
}

void AppView::check_note_on_disk(Cx& cx, const std::optional<Path>& changed) {
    platform::App& app = cx.app();
    auto path = editor_.read(app).document_path();
    // An untitled note has no file to compare with.
    if (!path) return;
    // A reported path that is not the open note's ends the check. The normal forms are compared
    // first, and the canonical ones, which have to ask the file system, only when those differ, so
    // another spelling of the same file still counts.
    if (changed && platform::fs::normal_path(*changed) != *path &&
        platform::fs::canonical_or_self(*changed) != platform::fs::canonical_or_self(*path))
        return;
    const auto change = editor_.update(app, [](OrgEditor& e, OrgEditor::Cx&) { return e.check_disk(); });
    if (change == document::DiskChange::None) return;
    const std::string name = editor_.read(app).display_name();
    auto say = [&](std::string text) {
        minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
    };
    const bool dirty = editor_.read(app).document().dirty;
    // A clean buffer has nothing to lose and takes the file's new text without asking. A missing
    // file goes on to the notices below even when the buffer is clean, since there is nothing to
    // read.
    if (!dirty && change == document::DiskChange::Changed) {
        auto reverted = editor_.update(app, [](OrgEditor& e, OrgEditor::Cx& ecx) { return e.revert_from_disk(ecx); });
        if (reverted) {
            say("Reverted " + name + ": changed on disk");
        } else if (editor_.update(app, [](OrgEditor& e, OrgEditor::Cx&) { return e.take_disk_change_notice(); })) {
            // The check comes round at each tick, so the failure is logged and said only when the
            // editor still has a notice to give. The buffer keeps its text.
            platform::log::error(app_view_log_target, "Failed to revert {}: {}", name, reverted.error().full_message());
            say(name + " changed on disk: " + reverted.error().full_message());
        }
        return;
    }
    // Unsaved edits, or no file to show: nothing changes until the user says.
    if (!editor_.update(app, [](OrgEditor& e, OrgEditor::Cx&) { return e.take_disk_change_notice(); })) return;
    if (change == document::DiskChange::Missing)
        say(name + " is no longer on disk; saving will ask where");
    else
        say(name + " changed on disk; saving will ask before writing over it");
}

// Hides the entity's type behind two functions, one that runs a step inside the view's update and
// one that only reads. Both report false when the view is gone, so a command can tell that its
// step did not run.
WeakView AppView::weak_view(platform::WeakEntity<AppView> view) {
    return WeakView(
        [view](platform::App& app, const WeakView::Step& step) {
            return view
                .update(app,
                        [&](AppView& v, Cx& cx) {
                            // The context lives on the stack for this one step. A step that
                            // continues later must carry a weak view and not a reference to it.
                            AppViewContext context(cx);
                            step(v, context);
                        })
                .ok();
        },
        [view](const platform::App& app, const WeakView::Reader& reader) {
            // The strong handle keeps the view alive for the length of the read and is let go on
            // return.
            auto strong = view.upgrade();
            if (!strong) return false;
            reader(strong->read(app));
            return true;
        });
}

// ---- what the commands call

namespace {

// A command on this view runs in the view's own update (`AppViewContext`).
AppView::Cx& own_context(ViewContext& cx) {
    // Commands know only the general context. The cast finds the view's own context inside it,
    // which the methods below need to notify and to spawn; a context of another kind is a
    // programming error and stops the program.
    auto* own = dynamic_cast<AppViewContext*>(&cx);
    if (!own) platform::fatal("a command ran on the main view in another entity's update");
    return own->view_context();
}

}  // namespace

// These overloads serve callers that hold only the port. Each unwraps the context and goes on to
// the overload that takes the view's own, so changes in behaviour belong there and not here.
platform::Result<void> AppView::switch_document(const Path& path, platform::Window& window, ViewContext& cx) {
    return switch_document(path, window, own_context(cx));
}
platform::Result<void> AppView::keep_current_edits(ViewContext& cx) { return keep_current_edits(own_context(cx)); }
void AppView::replace_editor(platform::Entity<org_editor::OrgEditor> editor, platform::Window& window,
                             ViewContext& cx) {
    replace_editor(std::move(editor), window, own_context(cx));
}
void AppView::install_menus(ViewContext& cx) { install_menus(own_context(cx)); }
void AppView::sync_preview(ViewContext& cx) { sync_preview(own_context(cx)); }
void AppView::sync_backlinks(ViewContext& cx) { sync_backlinks(own_context(cx)); }
void AppView::refresh_column_view(ViewContext& cx) { refresh_column_view(own_context(cx)); }
void AppView::refresh_notes_index(ViewContext& cx) { refresh_notes_index(own_context(cx)); }

// ---- observers

void AppView::on_editor_changed(Cx& cx) {
    sync_preview(cx);
    sync_backlinks(cx);
    const OrgEditor& e = editor_.read(cx.app());
    // Dirty to clean is a save (or edits undone): the notes may have changed.
    if (was_dirty_ && !e.document().dirty) refresh_notes_index(cx);
    // Stored after the comparison, so it holds the state of the previous notification. A note that
    // goes clean, dirty, clean refreshes the index once, at the last step.
    was_dirty_ = e.document().dirty;
    auto path = e.document_path();
    if (path) ports_.sidebar->set_active_file(*path, cx.app());
    if (show_graph && path) ports_.graph_view->follow_file(*path, cx.app());
    // The column view never shows another note, whose offsets its edits
    // would write to; an edit reaches it once typing pauses (a cell edit
    // checks the text it was built from before it writes).
    if (show_column_view) {
        // A new serial means another document, so the rows are rebuilt at once from its text.
        // Within the same document only a changed edit count starts the delayed refresh.
        if (e.document_serial() != column_view_source_.document_serial) {
            refresh_column_view(cx);
        } else if (e.text_changes() != column_view_text_changes_) {
            // The count is recorded right away, so notifications without an edit, such as a mere
            // redraw, do not put the waiting refresh off. A further edit puts a new delay in the
            // task's place.
            column_view_text_changes_ = e.text_changes();
            column_view_task_ = cx.spawn_after(
                std::chrono::duration_cast<platform::Duration>(column_view_typing_pause),
                [](platform::WeakEntity<AppView> weak, platform::App& app) {
                    (void)weak.update(app, [](AppView& s, Cx& c) { s.refresh_column_view_in_background(c); });
                });
        }
    }
    // The header shows the dirty dot and the name: redraw only when they change.
    bool dirty = e.document().dirty;
    std::string name = e.display_name();
    // Comparing with the values last drawn keeps ordinary typing from redrawing the whole view
    // each time.
    if (dirty != header_dirty_ || name != header_name_) {
        header_dirty_ = dirty;
        header_name_ = std::move(name);
        cx.notify();
    }
}

void AppView::refresh_column_view(Cx& cx) {
    platform::App& app = cx.app();
    const OrgEditor& e = editor_.read(app);
    // A delayed refresh still waiting is dropped, since this one already reads the current text.
    column_view_task_ = {};
    column_view_text_changes_ = e.text_changes();
    // Serial, text and edit count are recorded together and must describe the rows on show.
    // on_editor_changed compares the serial and the count, and the background refresh compares the
    // text to find what was edited.
    column_view_source_.document_serial = e.document_serial();
    column_view_source_.text = e.current_text(app);
    ports_.column_view->refresh(column_view_source_.text, e.cursor_offset(app), app);
}

void AppView::refresh_column_view_in_background(Cx& cx) {
    // The column view may have been hidden during the typing pause.
    if (!show_column_view) return;
    platform::App& app = cx.app();
    const OrgEditor& e = editor_.read(app);
    // Shared because both the refresh and the callback that records the source afterwards need
    // this very text, even if the editor has moved on by then.
    auto text = std::make_shared<const std::string>(e.current_text(app));
    const std::uint64_t serial = e.document_serial();
    // Typing in prose changes no cell: the rows only move.
    if (serial == column_view_source_.document_serial) {
        // The short way needs both answers: the edit lies outside the columns, and the view can
        // shift its rows by it. If either says no, the rows are built again below.
        if (auto edit = edit_outside_columns(column_view_source_.text, *text);
            edit && ports_.column_view->follow_edit(edit->old_end, edit->delta, app)) {
            // Moved on with the rows, so that the next edit is measured against the text their
            // offsets now belong to.
            column_view_source_.text = *text;
            return;
        }
    }
    // The source becomes the text the rows were built from when they arrive.
    ports_.column_view->refresh_in_background(
        text, e.cursor_offset(app),
        [weak = cx.weak_entity(), text, serial](platform::App& a) {
            (void)weak.update(a, [&](AppView& s, Cx&) {
                // Until this runs the source still describes the old rows, so an edit made in the
                // meantime is compared with the text those rows came from.
                s.column_view_source_.document_serial = serial;
                s.column_view_source_.text = *text;
            });
        },
        app);
}

void AppView::on_pending_input(platform::Window& window, Cx& cx) {
    std::optional<std::string> prefix;
    if (cx.app().has_global<UaGlobal>()) prefix = cx.app().global<UaGlobal>().prefix_text;
    auto text = pending_keys_text(window.pending_keystrokes(), prefix);
    minibuffer_.update(cx.app(), [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.set_pending_keys(text, mcx); });
}

void AppView::on_settings_changed(Cx& cx) {
    const settings::AppSettings& s = current_settings(cx.app());
    // The notification does not say which setting changed, so the editor is given each of these
    // values again.
    editor_.update(cx.app(), [&](OrgEditor& e, OrgEditor::Cx& ecx) {
        e.set_animations_value(s.animations, ecx);
        e.set_focus_mode_value(s.focus_mode, ecx);
        e.set_hide_emphasis_markers(s.hide_emphasis_markers, ecx);
        e.set_use_sub_superscripts(s.use_sub_superscripts, ecx);
        e.set_line_numbers_value(s.line_numbers, ecx);
        e.set_syntax_highlighting_value(s.syntax_highlighting, ecx);
        e.set_soft_wrap_value(s.soft_wrap, ecx);
    });
    // The flag is read at the next draw; no redraw for it.
    minibuffer_.update(cx.app(), [&](Minibuffer& m, Minibuffer::Cx&) {
        if (m.animations != s.animations) m.animations = s.animations;
    });
    // The menus show some of these settings, so they are built again after any change.
    install_menus(cx);
    ports_.graph_view->apply_settings(s, cx.app());
    // Another notes folder: the graph, the backlinks and the ID links read it at once.
    if (link_resolver::expand_tilde(s.default_save_directory) != notes_index_folder_) {
        // Starting over also stores the new folder, which makes the comparison above false at the
        // next change of some other setting. The backlinks panel is told the open note again
        // because its graph has just been emptied.
        start_notes_index(cx.weak_entity(), cx.app());
        sync_backlinks(cx);
        cx.notify();
    }
}

void AppView::install_menus(Cx& cx) {
    const settings::AppSettings& s = current_settings(cx.app());
    // The menus are built from the flags as they stand now, so code that shows or hides a panel
    // must change its flag before calling this.
    platform::set_menus(cx.app(), build_menus(s.focus_mode, s.line_numbers, show_preview, show_backlinks,
                                              show_sidebar, show_graph, s.syntax_highlighting));
}

void AppView::sync_preview(Cx& cx) {
    // A hidden preview is not kept current. Whoever shows it has to set the flag first and then
    // call this, or it appears with old text.
    if (!show_preview) return;
    platform::App& app = cx.app();
    const OrgEditor& e = editor_.read(app);
    ports_.preview->update_content(e.current_text(app), e.document_path(), current_settings(app).buffer_font_size,
                                   accent_color(), app);
}

void AppView::refresh_notes_index(Cx& cx) {
    // There is no index when the configured folder is not a directory, and a refresh is then
    // nothing.
    if (notes_index) notes_index->refresh(cx.app());
}

void AppView::folder_changed_on_disk(std::vector<Path> paths, bool whole, Cx& cx) {
    platform::App& app = cx.app();
    if (!notes_index) return;
    // The sidebar lists names: it reads the folder again only when a note or
    // file came or went, not when one was written (a save, a sync).
    bool names_changed = whole;
    if (!names_changed && app.has_global<org_editor::NoteLinksGlobal>()) {
        const auto& known = app.global<org_editor::NoteLinksGlobal>().note_paths;
        for (const Path& path : paths) {
            std::error_code ec;
            const bool exists = std::filesystem::exists(path, ec);
            // The list is null until the index has first been read. Each existing path then counts
            // as unknown, which costs at most a needless reading of the sidebar.
            const bool listed = known && known->count(path.lexically_normal().native());
            // A saved note exists and is listed, so nothing changed by name. A deleted note is
            // listed but gone, and a new file exists but is not listed; both make the sidebar read
            // again. A vanished path counts only when it ends in ".org".
            if (exists != listed && (exists || path.extension() == ".org")) {
                names_changed = true;
                break;
            }
        }
    }
    // The open note's own check of its file, at once rather than at its next tick.
    if (whole) {
        check_note_on_disk(cx);
    } else if (auto open = editor_.read(app).document_path()) {
        for (const Path& path : paths) {
            if (path.filename() != open->filename()) continue;
            check_note_on_disk(cx, path);
            break;
        }
    }
    // This comes after the loops above because the list of paths is moved into the index here and
    // cannot be read afterwards.
    if (whole) notes_index->refresh(app);
    else notes_index->paths_changed(std::move(paths), app);
    if (names_changed) ports_.sidebar->refresh(app);
}

void AppView::sync_backlinks(Cx& cx) {
    if (!show_backlinks) return;
    // An untitled note has no path, and the panel is then left on the file it had.
    if (auto path = editor_.read(cx.app()).document_path()) ports_.backlinks_panel->set_active_file(*path, cx.app());
}

bool AppView::minibuffer_animations(const platform::App& app) const { return minibuffer_.read(app).animations; }

void AppView::replace_editor(platform::Entity<OrgEditor> editor, platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // Replaced before anything else, since the observer, the globals and the focus below all take
    // their handle from this member.
    editor_ = std::move(editor);
    // The editor observer is the first subscription.
    subscriptions.front() = cx.observe(editor_, [](AppView& s, Cx& c) { s.on_editor_changed(c); });
    // The minibuffer and the universal argument keep weak handles of their own. Left alone, they
    // would still point at the editor just replaced.
    if (app.has_global<MinibufferGlobal>())
        app.update_global<MinibufferGlobal>([&](MinibufferGlobal& g, platform::App&) { g.editor = editor_.downgrade(); });
    if (app.has_global<UaGlobal>())
        app.update_global<UaGlobal>([&](UaGlobal& g, platform::App&) { g.editor = editor_.downgrade(); });
    editor_.update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.focus(window, ecx); });
    // The new observer reports only later changes, so the panels, the header and the dirty state
    // are brought up to date by hand once.
    on_editor_changed(cx);
    cx.notify();
}

// ---- switching documents

platform::Result<void> AppView::switch_document(const Path& path, platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // Tested before the present edits are touched, so a path that cannot be opened neither saves
    // the current note nor asks about it.
    if (auto openable = openable_note(path); !openable) return openable.error();
    // Runs after the user has answered the question about the file on disk. It repeats the whole
    // switch, so each check is made again on the state of that moment, and it holds its own copy
    // of the path because the caller's may be gone.
    auto retry = [path](MainViewPort& v, platform::Window& w, ViewContext& c) {
        if (auto opened = v.switch_document(path, w, c); !opened && !is_asked_first(opened.error()))
            platform::log::error(app_view_log_target, "Failed to open {}: {}", platform::fs::lossy(path),
                                 opened.error().full_message());
    };
    // A failed save and a question just asked both come back as errors. Either way the document
    // stays, and with it the edits.
    if (auto kept = keep_current_edits(cx, retry); !kept) return kept.error();
    // An offer about the note left goes with it.
    if (minibuffer_.read(app).active() && minibuffer_.read(app).mode().passes_other_keys)
        minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.cancel(window, mcx); });
    auto opened = editor_.update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { return e.open_file(path, window, ecx); });
    // Said only after a successful open, because it reads the recovered state and the path of the
    // document now in the editor.
    if (opened) say_if_recovered(cx);
    return opened;
}

void AppView::say_if_recovered(Cx& cx) {
    platform::App& app = cx.app();
    const OrgEditor& e = editor_.read(app);
    if (!e.recovered_unedited() || !e.document_path()) return;
    // The path, the name and the serial are copied, because the offer made below outlives this
    // call and the editor may hold another document when it is answered.
    const Path path = *e.document_path();
    const std::string name = e.display_name();
    const std::string autosave = platform::fs::lossy(document::autosave_path(path).filename());
    std::string text = fmt::format("Unsaved edits of {} recovered from {}", name, autosave);
    // A sync tool or another program touched the note after the edits were
    // kept: the autosave is older, and still the only copy of them.
    if (document::OrgDocument::autosave_is_older(path)) text += ", older than the note";
    // With no saved note on disk there is nothing to revert to, so the message comes without the
    // offer.
    if (!platform::fs::is_file(path)) {
        minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
        return;
    }
    // Keeping them is what typing on does; going back to the note asks once
    // more, and the recovered text goes to the Trash, not away.
    text += ": keep editing them, or r to revert to the saved note";
    const std::uint64_t serial = e.document_serial();
    auto weak = cx.weak_entity();
    auto on_revert = [weak, serial, name, autosave](std::string_view, platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](AppView& v, Cx& c) {
            // The offer stands only while the same document is open and its recovered text is
            // untouched. After a switch or the first typed change, the key does nothing.
            if (v.editor_.read(a).document_serial() != serial || !v.editor_.read(a).recovered_unedited()) return;
            ask_key(v, fmt::format("Revert {} to the saved note? {} goes to the Trash (y/n)", name, autosave),
                    [weak, serial](std::string_view key, platform::Window&, platform::App& a2) {
                        // Any other key leaves the recovered text in the editor and its autosave
                        // file in place.
                        if (key != "y") return;
                        (void)weak.update(a2, [&](AppView& v2, Cx& c2) { v2.revert_recovered_edits(serial, c2); });
                    },
                    w, c.app());
        });
    };
    minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) {
        m.offer_single_key(std::move(text), {"r"}, std::move(on_revert), mcx);
    });
}

void AppView::revert_recovered_edits(std::uint64_t serial, Cx& cx) {
    platform::App& app = cx.app();
    const OrgEditor& e = editor_.read(app);
    // Checked again because the y/n question leaves time for another document to be opened;
    // reverting then would hit the wrong note.
    if (e.document_serial() != serial || !e.document_path()) return;
    // Copied before the revert, which changes the editor that the reference above looks into.
    const Path path = *e.document_path();
    const std::string name = e.display_name();
    auto reverted = editor_.update(app, [](OrgEditor& ed, OrgEditor::Cx& ecx) { return ed.revert_from_disk(ecx); });
    std::string text = "Reverted " + name + " to the saved note";
    if (!reverted) {
        // A failed revert leaves the autosave file where it is, since it may be the only copy of
        // the edits. If only the move to the Trash fails, the note has been reverted all the same,
        // so that is logged and the message stays.
        text = "Not reverted: " + reverted.error().full_message();
    } else if (auto failed = app.services().trash->move_to_trash(platform::fs::lossy(document::autosave_path(path)))) {
        platform::log::error(app_view_log_target, "Failed to move {} to the Trash: {}",
                             platform::fs::lossy(document::autosave_path(path)), *failed);
    }
    minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
}

platform::Result<void> AppView::keep_current_edits(Cx& cx) { return keep_current_edits(cx, {}); }

platform::Result<void> AppView::keep_current_edits(Cx& cx, ViewCommands::Step retry) {
    platform::App& app = cx.app();
    const OrgEditor& current = editor_.read(app);
    // This must come before the dirty test, or recovered text that counts as unsaved would be
    // written over the note without the user having chosen it.
    if (current.recovered_unedited()) {
        // Recovered text nobody has touched yet stays where it was found: the
        // autosave file, newer than the note, offers it again at the next open.
        platform::log::info(app_view_log_target, "Recovered edits of {} left unsaved in their autosave file",
                            current.display_name());
        return {};
    }
    if (current.document().dirty) {
        // Starts out as success and is overwritten only by a failure, so the untitled branch needs
        // to set it just when writing goes wrong.
        platform::Result<void> saved;
        std::optional<Path> saved_as;
        bool titled = current.document_path().has_value();
        AppViewContext context(cx);
        // The file on disk may no longer be the one these edits began from. The question then goes
        // to the minibuffer with the retry step, and the special error returned here stops the
        // caller, which recognises it and reports no failure.
        if (titled && !can_save_unasked(*this, app)) {
            platform::Window* window = app.window(window_id_);
            if (!window) return platform::Error("Not switched: the window is gone");
            ask_before_writing_over_disk(*this, *window, context, retry);
            return asked_first();
        }
        editor_.update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) {
            if (titled) {
                saved = e.save(ecx);
                return;
            }
            // An untitled note gets its file here. The path is kept so that the user can be told
            // afterwards where the text went.
            auto written = save_untitled_note(e, current_settings(app), ecx);
            if (written) saved_as = *written;
            else saved = written.error();
        });
        auto say = [&](std::string text) {
            minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& mcx) { m.show_message(std::move(text), mcx); });
        };
        // Returning the error keeps the caller from opening another note over text that was not
        // written.
        if (!saved) {
            platform::log::error(app_view_log_target, "Not switched: {}", saved.error().message());
            say("Not switched: " + saved.error().message());
            return saved.error();
        }
        if (saved_as) say("Saved untitled note as " + collapse_home_path(*saved_as));
    }
    return {};
}

void AppView::open_from_sidebar(const Path& path, platform::Window& window, Cx& cx) {
    // An image is only shown by the view. The note stays open in the editor, so nothing has to be
    // saved or asked.
    if (is_image_file(path)) {
        image_viewer_open = true;
        image_path = path;
        cx.notify();
        return;
    }
    // The image is closed before the switch is tried, so if the open fails or waits for an answer,
    // the user is looking at the note concerned.
    image_viewer_open = false;
    image_path.reset();
    cx.notify();
    if (auto opened = switch_document(path, window, cx); !opened) report_open_failure("file from sidebar", opened.error(), cx);
}

void AppView::report_open_failure(std::string_view what, const platform::Error& error, Cx& cx) {
    // The question on the bottom line goes on with the open once answered.
    if (is_asked_first(error)) return;
    platform::log::error(app_view_log_target, "Failed to open {}: {}", what, error.full_message());
    minibuffer_.update(cx.app(), [&](Minibuffer& m, Minibuffer::Cx& mcx) {
        m.show_message("Failed to open file: " + error.full_message(), mcx);
    });
}

void AppView::follow_moved_document(const Path& from, const Path& to, platform::Window&, Cx& cx) {
    auto path = editor_.read(cx.app()).document_path();
    // Only the open note's path is resolved before the comparison, so the old path has to arrive
    // in resolved form to match.
    if (!path || platform::fs::canonical_or_self(*path) != from) return;
    // The next save must reach the moved file, not recreate the old one.
    editor_.update(cx.app(), [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.follow_rename(to, ecx); });
    // The index still knows the note by its old path, and the links and panels take their paths
    // from it.
    refresh_notes_index(cx);
}

void AppView::open_from_backlinks(const Path& path, platform::Window& window, Cx& cx) {
    if (auto opened = switch_document(path, window, cx); !opened) report_open_failure("backlink target", opened.error(), cx);
}

void AppView::open_from_graph(const Path& path, std::size_t offset, platform::Window& window, Cx& cx) {
    if (auto opened = switch_document(path, window, cx); !opened) {
        report_open_failure("file from graph", opened.error(), cx);
        return;
    }
    // An offset belongs to the text of the note just opened, so the jump waits for the switch to
    // succeed. Offset 0 asks for no jump, and the cursor stays where opening put it.
    if (offset != 0) navigate_to(offset, window, cx);
}

void AppView::navigate_to(std::size_t offset, platform::Window& window, Cx& cx) {
    editor_.update(cx.app(), [&](OrgEditor& e, OrgEditor::Cx& ecx) {
        org_editor::navigate_to_internal_link_offset(e, offset, window, ecx);
    });
}

}  // namespace quorvel
