#pragma once
// The main window's root view and the owner of everything the window shows:
// the Org editor, the minibuffer, the live preview and the four navigation
// panels (through `PanelPorts`). It wires them
// together: every editor change goes on to the preview, the backlinks, the
// sidebar's active file and the graph's followed file; the window's pending
// chord goes into the minibuffer; a settings change goes into the editor,
// the minibuffer's animation flag, the menu bar and the graph; the window's
// geometry goes to the bounds writer. It lays out the header, the body (one
// of four modes), the sidebar and the bottom line.
//
// The commands reach it through `MainViewPort`, which it implements; it knows
// none of them, only the `ViewCommands` it is built with: their listeners go
// on its root element, their routes (the preview's link clicks among them)
// onto the panels' callbacks.
//
// `switch_document` is the one path that puts another document into the
// editor, and it never loses an edit: a clean document is switched at once;
// a dirty one with a file is saved first; a dirty untitled one is saved into
// the save folder under a free name ("Saved untitled note as {}"); a failed
// save stops the switch ("Not switched: {}"); only a regular file is opened.
// Text recovered from an autosave file and not touched since is not written
// into the note by a switch: it stays in the autosave file, offered again.
// A dirty note whose file another program changed or removed is not saved by
// a switch unasked: the question comes first, and "y" (or a path) goes on
// with the switch.
//
// The open note is compared with its file on disk (a stat; a read only when
// it moved) when the window gets the focus, every `disk_check_interval` and
// when the notes folder's watcher says so (`check_note_on_disk`): a clean
// note shows the new text ("Reverted {}: changed on disk"), a dirty one is
// left as it is and the user told once.
//
// Every callback acts on the editor the view holds at that moment and holds
// the view weakly. UI thread only.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main_view_port/main_view_port.hpp"
#include "notes_index/folder_watcher.hpp"
#include "main_view_port/openable_file.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_editor/editor.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"
#include "sidebar/sidebar_fit.hpp"

namespace quorvel {

class BoundsWriter;
class WindowHost;

// The drags' arithmetic, free of the view.
// The right-hand pane's share after a "panel-divider" drag, within [0.15, 0.85].
float side_panel_fraction_after_drag(float start_fraction, float start_x, float mouse_x, float window_width);
// The sidebar's (left, folder) pane widths after a "sidebar-edge-divider"
// drag, or none when the target is within 2 px of the current total.
std::optional<std::pair<float, float>> sidebar_widths_after_drag(float start_width, float start_x, float mouse_x,
                                                                 float left, float folder);

class AppView final : public MainViewPort {
public:
    using Cx = platform::Context<AppView>;

    // `commands` are the commands the view answers (see `ViewCommands`).
    static AppView make(platform::Window& window, WindowHost& host, std::shared_ptr<BoundsWriter> writer,
                        PanelPorts ports, ViewCommands commands, Cx& cx);
    // A weak handle to the view as the commands hold it.
    static WeakView weak_view(platform::WeakEntity<AppView> view);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    const platform::Entity<org_editor::OrgEditor>& editor() const override { return editor_; }
    const platform::Entity<Minibuffer>& minibuffer() const override { return minibuffer_; }
    const PanelPorts& ports() const override { return ports_; }
    WindowHost* host() const override { return host_; }

    // Hands the preview the editor's text when the preview is shown.
    void sync_preview(Cx& cx);
    // Tells the backlinks panel the current file when it is shown.
    void sync_backlinks(Cx& cx);

    // Puts the file into the editor without losing the current document's edits.
    platform::Result<void> switch_document(const Path& path, platform::Window& window, Cx& cx);
    // The first half of a switch: a dirty document is saved (an untitled one
    // under a free name in the save folder); an error when it could not be.
    platform::Result<void> keep_current_edits(Cx& cx);
    // A file that could not be shown (unreadable, not UTF-8 text): logged and
    // said on the bottom line, so a person knows why the note did not change.
    void report_open_failure(std::string_view what, const platform::Error& error, Cx& cx);
    // After an open: tells the user when the text came from the autosave file,
    // offering "r" to revert to the saved note (asked again; the autosave file
    // then goes to the Trash). Any other key keeps the recovered edits.
    void say_if_recovered(Cx& cx);
    static constexpr std::chrono::seconds disk_check_interval{2};
    // The open note against its file on disk: see above. `path`, when given,
    // is a file that may have changed; the check runs only when it is the open note's.
    void check_note_on_disk(Cx& cx, const std::optional<Path>& path = std::nullopt);
    // A click on a file row of the sidebar: images go to the image viewer.
    void open_from_sidebar(const Path& path, platform::Window& window, Cx& cx);
    // The open document (or its folder) was moved in the sidebar: the editor follows it.
    void follow_moved_document(const Path& from, const Path& to, platform::Window& window, Cx& cx);
    void open_from_backlinks(const Path& path, platform::Window& window, Cx& cx);
    void open_from_graph(const Path& path, std::size_t offset, platform::Window& window, Cx& cx);

    // Puts another editor in place of the current one (a new untitled note):
    // the editor observer and the interceptor's globals follow it.
    void replace_editor(platform::Entity<org_editor::OrgEditor> editor, platform::Window& window, Cx& cx);

    // The menu bar for the view's panel flags.
    void install_menus(Cx& cx);

    // The keys from pane to pane (F6, Shift+F6): the editor, then each panel
    // shown, left to right (the sidebar, the graph or the linked files),
    // round again; a panel that takes no keys is passed over.
    void move_keys_between_panes(int step, platform::Window& window, Cx& cx);
    // Escape in a panel: the keys go back to the editor (the preview when it
    // stands in the editor's place); in the graph's local mode Escape leaves
    // that mode first.
    void keys_back_to_editor(platform::Window& window, Cx& cx);

    // Rebuilds the column view from the editor's text, remembering which
    // document and text it shows. The view follows every switch at once and
    // every edit once typing pauses, rebuilt on the pool: a note of many
    // headings would otherwise cost each key the whole table.
    void refresh_column_view(Cx& cx);
    static constexpr std::chrono::milliseconds column_view_typing_pause{300};
    const ColumnViewSource& column_view_source() const override { return column_view_source_; }

    // The same, for the commands (`MainViewPort`).
    platform::Result<void> switch_document(const Path& path, platform::Window& window, ViewContext& cx) override;
    platform::Result<void> keep_current_edits(ViewContext& cx) override;
    void replace_editor(platform::Entity<org_editor::OrgEditor> editor, platform::Window& window,
                        ViewContext& cx) override;
    void install_menus(ViewContext& cx) override;
    void sync_preview(ViewContext& cx) override;
    void sync_backlinks(ViewContext& cx) override;
    void refresh_column_view(ViewContext& cx) override;
    void refresh_notes_index(ViewContext& cx) override;

    // ---- state (fields in the order they are built)
    std::vector<platform::Subscription> subscriptions;
    // Watches the notes folder for the index and the sidebar.
    std::shared_ptr<FolderWatcher> folder_watcher;
    std::optional<Path> image_path;

private:
    platform::Entity<org_editor::OrgEditor> editor_;
    PanelPorts ports_;
    platform::Entity<Minibuffer> minibuffer_;

public:
    float side_panel_fraction = 0.33f;
    float side_panel_drag_start_x = 0;
    float side_panel_drag_start_fraction = 0.5f;
    float sidebar_drag_start_x = 0;
    float sidebar_drag_start_width = 380;
    bool dragging_side_divider = false;
    bool dragging_sidebar_divider = false;
    bool image_viewer_open = false;
    // Reads the notes folder again after the program wrote, added, moved or removed notes.
    void refresh_notes_index(Cx& cx);
    // What the folder watcher saw: paths that may have changed, or the whole folder.
    void folder_changed_on_disk(std::vector<Path> paths, bool whole, Cx& cx);

private:
    AppView() = default;
    // The first half of a switch; when a question is asked first, `retry` runs once it is answered and the note written.
    platform::Result<void> keep_current_edits(Cx& cx, ViewCommands::Step retry);
    void schedule_disk_check(Cx& cx);
    // Reads the notes folder of the settings (the index, its watcher, the
    // editor's ID links), dropping what an earlier folder gave.
    void start_notes_index(platform::WeakEntity<AppView> weak, platform::App& app);
    Path notes_index_folder_;
    // The answer "y" to reverting recovered edits of the document `serial`.
    void revert_recovered_edits(std::uint64_t serial, Cx& cx);
    void on_editor_changed(Cx& cx);
    void on_pending_input(platform::Window& window, Cx& cx);
    void on_settings_changed(Cx& cx);
    void navigate_to(std::size_t offset, platform::Window& window, Cx& cx);
    platform::AnyElement render_header(platform::Window& window, Cx& cx);
    // The sidebar's panes as this window has room for them.
    SidebarFit sidebar_fit(platform::Window& window) const;
    // "Update", "Downloading updates..." or "Restart to update"; nothing without an update.
    platform::AnyElement update_button(Cx& cx);
    platform::AnyElement render_content(platform::Window& window, Cx& cx);
    platform::AnyElement render_body(platform::Window& window, Cx& cx);
    // While the preview is shown the editor is hidden (not drawn, or faded
    // out under it): keys left with the editor would change the note blind,
    // so they go to the preview's text (which copies, scrolls and takes no
    // text). Whatever gives the editor the keys meanwhile (a prompt that
    // ends, a new note) is caught by the next frame; hiding the preview gives
    // them back.
    void keys_to_preview_over_hidden_editor(platform::Window& window, Cx& cx);
    platform::AnyElement render_bottom_line(platform::Window& window, Cx& cx);
    bool minibuffer_animations(const platform::App& app) const;

    ViewCommands commands_;
    WindowHost* host_ = nullptr;
    platform::WindowId window_id_ = 0;
    // What the header showed last, so an edit that changes neither redraws nothing here.
    bool header_dirty_ = false;
    std::string header_name_;
    // Whether the document was dirty at the last change: a save makes it clean.
    bool was_dirty_ = false;
    ColumnViewSource column_view_source_;
    // The editor's text changes the column view has been told of.
    std::uint64_t column_view_text_changes_ = 0;
    platform::Task<void> column_view_task_;
    void refresh_column_view_in_background(Cx& cx);
    platform::Task<void> disk_check_task_;
};

// The view's context as the commands see it, for one update of the view.
class AppViewContext final : public ViewContext {
public:
    explicit AppViewContext(AppView::Cx& cx) : cx_(cx) {}
    platform::App& app() override { return cx_.app(); }
    void notify() override { cx_.notify(); }
    WeakView weak_entity() const override { return AppView::weak_view(cx_.weak_entity()); }
    AppView::Cx& view_context() const { return cx_; }

private:
    AppView::Cx& cx_;
};

}  // namespace quorvel
