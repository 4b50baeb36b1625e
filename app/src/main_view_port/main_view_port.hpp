#pragma once
// What the commands see of the main view: `MainViewPort`, which the main view
// implements, with the flags and slots the commands turn; the update a command
// runs in (`ViewContext`); a weak handle that reaches the view again from a
// later callback (`WeakView`); and the table through which the main view is
// given its commands (`ViewCommands`), so the view knows none of them and
// they know nothing of the view but this. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "llm/llm_task.hpp"
#include "minibuffer/minibuffer.hpp"
#include "notes_index/notes_index.hpp"
#include "org_editor/editor.hpp"
#include "org_update/manifest.hpp"
#include "platform/div.hpp"
#include "platform/entity.hpp"
#include "platform/result.hpp"
#include "ports/panel_ports.hpp"
#include "timers/closing_timer.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace quorvel {

struct LlmServices;
class MainViewPort;
class ViewContext;
class WindowHost;

// Reaches the main view from a callback that holds it weakly.
class WeakView {
public:
    using Step = std::function<void(MainViewPort& view, ViewContext& cx)>;
    using Reader = std::function<void(const MainViewPort& view)>;
    using Update = std::function<bool(platform::App& app, const Step& step)>;
    using Read = std::function<bool(const platform::App& app, const Reader& reader)>;

    WeakView() = default;
    WeakView(Update update, Read read) : update_(std::move(update)), read_(std::move(read)) {}

    // Runs `step` in an update of the view; false when the view is gone.
    bool update(platform::App& app, const Step& step) const { return update_ && update_(app, step); }
    // Hands the view to `reader` outside any update of it; false when it is gone.
    bool read(const platform::App& app, const Reader& reader) const { return read_ && read_(app, reader); }

private:
    Update update_;
    Read read_;
};

// The update of the main view a command runs in.
class ViewContext {
public:
    virtual ~ViewContext() = default;
    virtual platform::App& app() = 0;
    operator platform::App&() { return app(); }
    // Draws the view again.
    virtual void notify() = 0;
    virtual WeakView weak_entity() const = 0;
};

class MainViewPort {
public:
    virtual ~MainViewPort() = default;

    virtual const platform::Entity<org_editor::OrgEditor>& editor() const = 0;
    virtual const platform::Entity<Minibuffer>& minibuffer() const = 0;
    virtual const PanelPorts& ports() const = 0;
    virtual WindowHost* host() const = 0;

    // Puts the file into the editor without losing the current document's edits.
    virtual platform::Result<void> switch_document(const Path& path, platform::Window& window, ViewContext& cx) = 0;
    // A dirty document is saved (an untitled one under a free name in the
    // save folder); an error when it could not be.
    virtual platform::Result<void> keep_current_edits(ViewContext& cx) = 0;
    // Puts another editor in place of the current one (a new untitled note).
    virtual void replace_editor(platform::Entity<org_editor::OrgEditor> editor, platform::Window& window,
                                ViewContext& cx) = 0;
    // The menu bar for the view's panel flags.
    virtual void install_menus(ViewContext& cx) = 0;
    // Hands the preview the editor's text when the preview is shown.
    virtual void sync_preview(ViewContext& cx) = 0;
    // Tells the backlinks panel the current file when it is shown.
    virtual void sync_backlinks(ViewContext& cx) = 0;
    // Rebuilds the column view from the editor's text.
    virtual void refresh_column_view(ViewContext& cx) = 0;
    // The document and text the column view was last built from, to be
    // checked against the editor before a cell edit writes (`CapturedPlace::holds`).
    struct ColumnViewSource {
        std::uint64_t document_serial = 0;
        std::string text;
    };
    virtual const ColumnViewSource& column_view_source() const = 0;
    // Reads the notes folder again after the program wrote, added, moved or removed notes.
    virtual void refresh_notes_index(ViewContext& cx) = 0;

    // ---- what the commands turn
    // A newer version found by the update check; drives the header's update button.
    std::optional<update::UpdateAvailable> update_available;
    // The LLM request in flight, shared with the steps that finish it.
    std::shared_ptr<LlmRequestSlot> llm_task = std::make_shared<LlmRequestSlot>();
    // Where the LLM action's provider and worker come from; none: the real ones.
    std::shared_ptr<const LlmServices> llm_services;
    bool show_preview = false;
    ClosingFlag preview_closing;
    bool show_sidebar = false;
    ClosingFlag sidebar_closing;
    bool show_graph = false;
    bool show_column_view = false;
    bool show_backlinks = false;
    ClosingFlag backlinks_closing;
    ClosingFlag dirty_dot_fading;
    // An export's conversion is running on the pool.
    bool export_running = false;
    // An update download or installation is running.
    bool update_downloading = false;
    // A new version is installed; a restart is due.
    bool update_ready = false;
    // The notes folder's graph and ID index, kept current on the pool, for the
    // backlinks panel, the graph view and the editor's `id:` links; none
    // without an existing notes folder.
    std::shared_ptr<NotesIndex> notes_index;

protected:
    MainViewPort() = default;
    MainViewPort(const MainViewPort&) = default;
    MainViewPort(MainViewPort&&) = default;
    MainViewPort& operator=(const MainViewPort&) = default;
    MainViewPort& operator=(MainViewPort&&) = default;
};

// The commands the main view answers, given to it when it is built.
struct ViewCommands {
    using Step = std::function<void(MainViewPort& view, platform::Window& window, ViewContext& cx)>;
    // Each adds action listeners to the view's root element, every frame.
    std::vector<std::function<platform::Div(platform::Div root, const WeakView& view)>> listeners;
    // Each connects the panels' callbacks to commands, once, as the view is built.
    std::vector<std::function<void(const PanelPorts& ports, const WeakView& view)>> connect;
    // The header's "Update" and "Restart to update" buttons.
    Step update_click;
    Step restart_click;
};

// Shared between the start-up task and the main window's builder: empty, or a
// weak handle to the main view. Read and written under its lock.
class MainViewCell {
public:
    void set(WeakView view) {
        std::lock_guard lock(mutex_);
        view_ = std::move(view);
    }
    std::optional<WeakView> get() const {
        std::lock_guard lock(mutex_);
        return view_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<WeakView> view_;
};

}  // namespace quorvel
