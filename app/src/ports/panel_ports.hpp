#pragma once
// What the main view needs of the live preview and of the four navigation
// panels, as small interfaces. The views that fill them (the preview, the
// sidebar, the graph view, the column view and the backlinks panel) are set
// by the main window; `PanelPorts::placeholders()` gives stand-ins that keep
// nothing and draw an empty pane, for a port no view fills (tests, say).
//
// Every callback a port receives takes the window and the application; a
// port keeps at most one callback of each kind (a new one replaces the old).
// UI thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/notes_graph.hpp"
#include "platform/rope.hpp"
#include "org_core/properties.hpp"
#include "org_core/settings.hpp"
#include "paths/paths.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace quorvel {

using FileCallback = std::function<void(const Path& path, platform::Window& window, platform::App& app)>;
// A file or folder moved in the sidebar that held the open document: the
// document's old and new path.
using EntryMovedCallback =
    std::function<void(const Path& from, const Path& to, platform::Window& window, platform::App& app)>;

class PanePort {
public:
    virtual ~PanePort() = default;
    virtual platform::AnyElement render(platform::Window& window, platform::App& app) = 0;
    // Gives the panel the keys, for the key that moves between the panes (its
    // list or its filter field); false when it has nothing to take them.
    virtual bool focus_panel(platform::Window&, platform::App&) { return false; }
    // Whether the keys are inside the panel.
    virtual bool panel_has_focus(const platform::Window&, const platform::App&) const { return false; }
};

class PreviewPort : public PanePort {
public:
    // True when the URL was handled; the preview handles the rest itself.
    using LinkClick = std::function<bool(std::string_view url, platform::Window& window, platform::App& app)>;
    virtual void set_on_link_click(LinkClick callback) = 0;
    virtual void update_content(std::string text, const std::optional<Path>& file_path, float font_size,
                                platform::Hsla accent_color, platform::App& app) = 0;
    // The page and end keys while the preview is shown: they move the preview,
    // not the hidden editor.
    enum class Scroll { PageUp, PageDown, Top, Bottom };
    virtual void scroll(Scroll, platform::App&) {}
    // Gives the preview's text the keys (its copy and page keys; it takes no
    // text), for when the editor under it is not drawn.
    virtual void focus(platform::Window&, platform::App&) {}
    // Whether the preview's text has the keys.
    virtual bool has_focus(const platform::Window&, const platform::App&) const { return false; }
    // Whether the text goes on below the bottom edge of what is in view, as
    // laid out by the frame being drawn (its prepaint).
    virtual bool continues_below(const platform::App&) const { return false; }
    // For the end-to-end tests' report: what the preview shows, and whether
    // that is the editor's text.
    virtual std::map<std::string, std::string> report_values(const platform::Rope&, platform::App&) const {
        return {};
    }
};

class SidebarPort : public PanePort {
public:
    virtual void set_on_file_select(FileCallback callback) = 0;
    virtual void set_on_entry_moved(EntryMovedCallback) {}
    // The context actions: each receives the folder (new file, new folder) or
    // the entry (rename, delete) it was chosen on.
    virtual void set_on_new_file_in_dir(FileCallback callback) = 0;
    virtual void set_on_new_folder_in_dir(FileCallback callback) = 0;
    virtual void set_on_rename_entry(FileCallback callback) = 0;
    virtual void set_on_delete_entry(FileCallback callback) = 0;
    // Reads the notes folder again.
    virtual void refresh(platform::App& app) = 0;
    // Reads it again and then shows the open note's row: the folders above
    // it opened, the row selected and scrolled into view (the sidebar shown).
    virtual void reveal_active_file(platform::App& app) { refresh(app); }
    // The visible file after the entry, or the one before when it is the last;
    // none for a folder or the only file.
    virtual std::optional<Path> next_visible_file(const Path& entry) const = 0;
    virtual void set_active_file(const Path& path, platform::App& app) = 0;
    // The widths of the left pane and of the folder pane.
    virtual std::pair<float, float> pane_widths() const = 0;
    virtual void set_pane_widths(float left, float folder, platform::App& app) = 0;
};

class GraphPort : public PanePort {
public:
    // The node's file and its byte offset (0 when the node has no position).
    using NodeClick = std::function<void(const Path& path, std::size_t offset, platform::Window&, platform::App&)>;
    virtual void set_on_node_click(NodeClick callback) = 0;
    virtual void follow_file(const Path& path, platform::App& app) = 0;
    virtual void apply_settings(const settings::AppSettings& settings, platform::App& app) = 0;
    // The notes folder's graph, once its scan on the pool has finished.
    virtual void set_graph(const NotesGraph& graph, platform::App& app) = 0;
    // Leaves local mode (the Escape key while the graph is shown).
    virtual void exit_local_mode(platform::App&) {}
    virtual bool in_local_mode(const platform::App&) const { return false; }
    // Whether the graph's pane is on screen; a hidden graph holds its layout.
    virtual void set_shown(bool, platform::App&) {}
};

class ColumnViewPort : public PanePort {
public:
    // A committed cell edit: the row's heading offset, the column's key, the new value.
    using PropertyChange = std::function<void(std::size_t heading_offset, const std::string& key,
                                              const std::string& value, platform::Window&, platform::App&)>;
    virtual void set_on_property_change(PropertyChange callback) = 0;
    // The table as the panel shows it now.
    virtual std::vector<properties::ColumnDef> columns() const = 0;
    virtual std::vector<properties::ColumnViewRow> rows() const = 0;
    // Reads the headings again from the editor's text; `cursor` is a byte offset.
    virtual void refresh(const std::string& text, std::size_t cursor, platform::App& app) = 0;
    // The same off the UI thread, so a note of many headings costs typing
    // nothing: the table changes in a later turn, when `applied` runs. A newer
    // call, or a `refresh`, drops one still pending. Here: at once.
    virtual void refresh_in_background(std::shared_ptr<const std::string> text, std::size_t cursor,
                                       std::function<void(platform::App&)> applied, platform::App& app) {
        refresh(*text, cursor, app);
        applied(app);
    }
    // The note changed where no column reads: heading offsets at or past
    // `old_end` move by `delta`. False when the panel cannot follow and must
    // be refreshed.
    virtual bool follow_edit(std::size_t old_end, std::ptrdiff_t delta, platform::App& app) {
        (void)old_end, (void)delta, (void)app;
        return false;
    }
};

class BacklinksPort : public PanePort {
public:
    virtual void set_on_file_open(FileCallback callback) = 0;
    virtual void set_active_file(const Path& path, platform::App& app) = 0;
    // The notes folder's graph, once its scan on the pool has finished.
    virtual void set_graph(const NotesGraph& graph, platform::App& app) = 0;
};

struct PanelPorts {
    std::shared_ptr<PreviewPort> preview;
    std::shared_ptr<SidebarPort> sidebar;
    std::shared_ptr<GraphPort> graph_view;
    std::shared_ptr<ColumnViewPort> column_view;
    std::shared_ptr<BacklinksPort> backlinks_panel;
    // Makes a further preview of its own, such as the two of the pop-out.
    std::function<std::shared_ptr<PreviewPort>(platform::App& app)> make_preview;

    static PanelPorts placeholders();
};

}  // namespace quorvel
