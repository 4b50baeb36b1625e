/*
 * Builds a real AppView in a headless window and replaces its surroundings with fakes that write
 * to one shared Log. ViewHarness prepares the globals, window, ports and view in that order, then
 * clears the log, so a test sees the calls it caused itself. The fakes keep the callbacks the view
 * registers, so a test can invoke them as a panel would. CommandHarness adds steps for actions,
 * prompts, dialogs and the trash. Most steps end in run_until_parked, because the effects of an
 * update are complete only after the app has worked off its queue.
 */
#pragma once
// A main view over recording stand-ins for the preview and the panels, in a
// 900 × 676 headless window with a temporary HOME.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "component/init.hpp"
#include "keymap/universal_argument.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view/app_view.hpp"
#include "windows/main_view_commands.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/prefix_arg.hpp"
#include "platform/div.hpp"
#include "platform/menu.hpp"
#include "platform/services.hpp"
#include "globals/app_globals.hpp"
#include "window_host/bounds_writer.hpp"

namespace {

using org_editor::OrgEditor;
using quorvel::AppView;
using quorvel::Path;

// Recording stand-ins for the preview and the panels.
struct Log {
    // One list for all ports keeps the order of calls across them. Entries have the form
    // "port.method", followed by an argument where one is recorded.
    std::vector<std::string> calls;
    void add(std::string c) { calls.push_back(std::move(c)); }
    // Compares the whole entry: "sidebar.refresh" is found, "sidebar" alone is not.
    bool has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};
std::string name_of(const Path& p) {
    // A folder may be named with a trailing slash.
    return (p.filename().empty() ? p.parent_path() : p).filename().string();
}

// A fake panel's keys: a focusable element that takes them unless `takes_keys` is off.
struct FakeKeys {
    // Empty until the first render, since making a handle needs the app. Until then the panel can
    // neither take the focus nor report having it.
    std::optional<platform::FocusHandle> handle;
    bool takes_keys = true;
    platform::AnyElement render(const char* id, platform::App& app) {
        // Made once and reused, so the focus stays with the same element from one frame to the
        // next.
        if (!handle) handle = platform::FocusHandle(app);
        return platform::AnyElement(platform::div().id(id).size_full().track_focus(*handle));
    }
    bool focus(platform::Window& window) {
        // Returning false tells the view that the panel did not take the focus, which lets a test
        // play a panel that refuses it.
        if (!takes_keys || !handle) return false;
        window.focus(*handle);
        return true;
    }
    bool has(const platform::Window& window) const { return handle && handle->contains_focused(window); }
};

// The preview keeps its own focus handle because its port differs from the panels': focus returns
// nothing, and has_focus asks for the element itself and not for anything inside it.
struct FakePreview final : quorvel::PreviewPort {
    explicit FakePreview(Log& l) : log(l) {}
    // A reference to the harness's log, so extra previews made later write to the same list.
    Log& log;
    LinkClick on_link;
    std::optional<platform::FocusHandle> focus_handle;
    platform::AnyElement render(platform::Window&, platform::App& app) override {
        if (!focus_handle) focus_handle = platform::FocusHandle(app);
        return platform::AnyElement(platform::div().id("fake-preview").size_full().track_focus(*focus_handle).on_mouse_down(
            platform::MouseButton::left,
            [this](const platform::MouseDownEvent&, platform::Window&, platform::App&) { log.add("preview.press"); }));
    }
    void focus(platform::Window& window, platform::App&) override {
        // Before the first render there is no handle, and the call has no effect.
        if (focus_handle) window.focus(*focus_handle);
    }
    bool has_focus(const platform::Window& window, const platform::App&) const override {
        return focus_handle && focus_handle->is_focused(window);
    }
    // Logs the registration and keeps the callback, so a test can follow a link by calling
    // on_link.
    void set_on_link_click(LinkClick c) override { log.add("preview.set_on_link_click"); on_link = std::move(c); }
    void update_content(std::string text, const std::optional<Path>&, float, platform::Hsla, platform::App&) override {
        // The path, font and colour arguments are ignored; a test can compare the text alone.
        log.add("preview.update_content " + text);
    }
};
struct FakeSidebar final : quorvel::SidebarPort {
    explicit FakeSidebar(Log& l) : log(l) {}
    Log& log;
    quorvel::FileCallback on_select;
    // Starting widths that set_pane_widths overwrites. Neither reading nor setting them is logged,
    // so tests look at the fields.
    float left = 140, folder = 240;
    FakeKeys keys;
    platform::AnyElement render(platform::Window&, platform::App& app) override { return keys.render("fake-sidebar", app); }
    bool focus_panel(platform::Window& w, platform::App&) override { return keys.focus(w); }
    bool panel_has_focus(const platform::Window& w, const platform::App&) const override { return keys.has(w); }
    void set_on_file_select(quorvel::FileCallback c) override { log.add("sidebar.set_on_file_select"); on_select = std::move(c); }
    // These four callbacks are stored without a log entry, unlike on_select.
    quorvel::FileCallback on_new_file, on_new_folder, on_rename, on_delete;
    // The test sets this beforehand; left empty, it plays a sidebar with no further file to go to.
    std::optional<Path> next_file;  // what next_visible_file answers
    void set_on_new_file_in_dir(quorvel::FileCallback c) override { on_new_file = std::move(c); }
    void set_on_new_folder_in_dir(quorvel::FileCallback c) override { on_new_folder = std::move(c); }
    void set_on_rename_entry(quorvel::FileCallback c) override { on_rename = std::move(c); }
    void set_on_delete_entry(quorvel::FileCallback c) override { on_delete = std::move(c); }
    void refresh(platform::App&) override { log.add("sidebar.refresh"); }
    std::optional<Path> next_visible_file(const Path& entry) const override {
        // Logging works from this const method because log is a reference, and constness does not
        // extend to what it refers to.
        log.add("sidebar.next_visible_file " + name_of(entry));
        return next_file;
    }
    void set_active_file(const Path& p, platform::App&) override { log.add("sidebar.set_active_file " + name_of(p)); }
    std::pair<float, float> pane_widths() const override { return {left, folder}; }
    void set_pane_widths(float l, float f, platform::App&) override { left = l, folder = f; }
};
struct FakeGraph final : quorvel::GraphPort {
    explicit FakeGraph(Log& l) : log(l) {}
    Log& log;
    NodeClick on_click;
    FakeKeys keys;
    // Set by a test to play a graph in local mode; exit_local_mode turns it off again, so the view
    // sees the change on its next question.
    bool local = false;
    platform::AnyElement render(platform::Window&, platform::App& app) override { return keys.render("fake-graph", app); }
    bool focus_panel(platform::Window& w, platform::App&) override { return keys.focus(w); }
    bool panel_has_focus(const platform::Window& w, const platform::App&) const override { return keys.has(w); }
    bool in_local_mode(const platform::App&) const override { return local; }
    void set_on_node_click(NodeClick c) override { log.add("graph.set_on_node_click"); on_click = std::move(c); }
    void follow_file(const Path& p, platform::App&) override { log.add("graph.follow_file " + name_of(p)); }
    void apply_settings(const settings::AppSettings& s, platform::App&) override {
        // Of all the settings just line_numbers is recorded, which is enough to tell that changed
        // settings arrived.
        log.add(std::string("graph.apply_settings ") + (s.line_numbers ? "numbers" : "plain"));
    }
    void set_graph(const quorvel::NotesGraph& g, platform::App&) override { log.add("graph.set_graph " + name_of(g.folder)); }
    void exit_local_mode(platform::App&) override {
        log.add("graph.exit_local_mode");
        local = false;
    }
};
// A column view that draws an empty element. It answers with the columns and rows a test put in
// shown_columns and shown_rows.
struct FakeColumns final : quorvel::ColumnViewPort {
    explicit FakeColumns(Log& l) : log(l) {}
    Log& log;
    void refresh(const std::string& text, std::size_t cursor, platform::App&) override {
        // The text and cursor are joined by "@": text "* A" with cursor 3 is logged as
        // "columns.refresh * A@3".
        log.add("columns.refresh " + text + "@" + std::to_string(cursor));
        // Counted apart from the log, so clearing the log does not reset it; refreshes made while
        // the harness was built are included.
        ++refreshes;
    }
    platform::AnyElement render(platform::Window&, platform::App&) override { return platform::AnyElement(platform::div()); }
    void set_on_property_change(PropertyChange c) override { on_change = std::move(c); }
    std::vector<properties::ColumnDef> columns() const override { return shown_columns; }
    std::vector<properties::ColumnViewRow> rows() const override { return shown_rows; }
    PropertyChange on_change;
    std::vector<properties::ColumnDef> shown_columns;
    std::vector<properties::ColumnViewRow> shown_rows;
    int refreshes = 0;
};
// Shares FakeKeys with the sidebar and the graph, so the three panels follow the same focus rules.
struct FakeBacklinks final : quorvel::BacklinksPort {
    explicit FakeBacklinks(Log& l) : log(l) {}
    Log& log;
    quorvel::FileCallback on_open;
    FakeKeys keys;
    platform::AnyElement render(platform::Window&, platform::App& app) override { return keys.render("fake-backlinks", app); }
    bool focus_panel(platform::Window& w, platform::App&) override { return keys.focus(w); }
    bool panel_has_focus(const platform::Window& w, const platform::App&) const override { return keys.has(w); }
    void set_on_file_open(quorvel::FileCallback c) override { log.add("backlinks.set_on_file_open"); on_open = std::move(c); }
    void set_active_file(const Path& p, platform::App&) override { log.add("backlinks.set_active_file " + name_of(p)); }
    void set_graph(const quorvel::NotesGraph& g, platform::App&) override { log.add("backlinks.set_graph " + name_of(g.folder)); }
};

// The log lines written while it lives.
struct CapturedLogs {
    CapturedLogs() {
        // The sink captures this, so the object must stay where it was built. Level and category
        // are dropped and just the message is copied.
        platform::log::set_sink([this](platform::log::Level, std::string_view, std::string_view m) {
            lines.emplace_back(m);
        });
    }
    // Puts an empty sink in place and does not restore an earlier one, so two captures should not
    // overlap.
    ~CapturedLogs() { platform::log::set_sink({}); }
    // Counts lines that contain the text, so a part of a message is enough. A line with the text
    // twice still counts once.
    int count(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<std::string> lines;
};

// A main view over recording ports in a 900 × 676 window.
struct ViewHarness {
    // The order matters: the globals are set before the view is made, and the window comes before
    // the view because AppView::make takes it.
    ViewHarness() {
        component::init(t.app);
        org_highlight::register_language();
        std::filesystem::create_directories(home.path() / "Documents");
        t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings{}});
        t.app.set_global(quorvel::UaGlobal{});
        t.app.set_global(org_editor::PrefixArg{});
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                // The window is opened while there is no view yet, so its root draws an empty
                // element at first. The same branch serves when a test releases the view.
                if (!view) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().flex_col().child(platform::view(*view)));
            },
            platform::WindowOptions{.size = {900, 676}});
        preview = std::make_shared<FakePreview>(log);
        sidebar = std::make_shared<FakeSidebar>(log);
        graph = std::make_shared<FakeGraph>(log);
        backlinks = std::make_shared<FakeBacklinks>(log);
        columns = std::make_shared<FakeColumns>(log);
        // The ports are listed in the order PanelPorts declares them. The last entry is a factory
        // that returns a new preview on the same log at each call.
        quorvel::PanelPorts ports{preview, sidebar, graph, columns, backlinks,
                                  [this](platform::App&) -> std::shared_ptr<quorvel::PreviewPort> {
                                      return std::make_shared<FakePreview>(log);
                                  }};
        // Discards the saved bounds, so the tests leave nothing behind from moving or sizing the
        // window.
        auto writer = quorvel::BoundsWriter::create(t.app, [](const quorvel::SavedBounds&) {});
        view = t.app.new_entity<AppView>(
            [&](AppView::Cx& cx) { return AppView::make(*window, host, writer, std::move(ports), quorvel::main_view_commands(), cx); });
        t.run_until_parked();
        // Drops what the view called while being set up, such as the callback registrations. The
        // callbacks themselves stay stored in the fakes.
        log.calls.clear();
    }

    // The key path of the program: the key table, the keystroke interceptor
    // and the globals through which it reaches the minibuffer and the editor.
    void install_keys() {
        (void)quorvel::register_keybindings(t.app);
        // The subscription is kept in a member, so it lasts as long as the harness and not just
        // for this call.
        interceptor = quorvel::install_keystroke_interceptor(t.app);
        // The globals get weak handles, so they do not keep the editor or the minibuffer alive
        // after the view.
        t.app.set_global(quorvel::MinibufferGlobal{read().minibuffer().downgrade(), read().editor().downgrade()});
        // Updated in place, because the constructor has already installed this global.
        t.app.update_global<quorvel::UaGlobal>([&](quorvel::UaGlobal& g, platform::App&) { g.editor = read().editor().downgrade(); });
    }

    // Runs f inside an update of the view and passes on its result. The view must still exist:
    // after a test has reset it, neither this nor read() may be called.
    template <class F>
    auto with(F f) {
        return view->update(t.app, [&](AppView& v, AppView::Cx& cx) { return f(v, cx); });
    }
    const AppView& read() { return view->read(t.app); }
    const OrgEditor& editor() { return read().editor().read(t.app); }
    std::string text() { return editor().current_text(t.app); }
    // Takes the complete new text of the document, not an insertion. The length passed with it
    // counts bytes and marks the end: 4 for "* A\n".
    void edit(const std::string& text) {
        read().editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, text.size(), *window, cx); });
        t.run_until_parked();
    }
    // Fails when the view refuses the switch. The assertion leaves just this function, so the
    // calling test goes on with the former document.
    void open(const Path& p) {
        ASSERT_TRUE(with([&](AppView& v, AppView::Cx& cx) { return v.switch_document(p, *window, cx); }));
        t.run_until_parked();
    }
    std::optional<std::string> message() { return read().minibuffer().read(t.app).message(); }
    // Work in progress the bottom line shows under any message ("Exporting PDF…").
    std::optional<std::string> status() { return read().minibuffer().read(t.app).status(); }
    // Joins the item labels of all menus, with a bar after every label: items Open and Quit give
    // "Open|Quit|". The names of the menus are not included.
    std::string menu_labels() {
        std::string out;
        for (const platform::Menu& m : platform::app_menus(t.app))
            for (const platform::MenuItem& i : m.items) out += i.label + "|";
        return out;
    }

    // Members are built from the top down and destroyed from the bottom up: the temporary home is
    // there before the app and outlasts it, and the window goes before the app it belongs to.
    test_support::TempHome home;
    platform::TestApp t;
    HeadlessHost host{t};
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<AppView>> view;
    Log log;
    // Held here as well as by the view, so tests can reach the fakes' fields and stored callbacks
    // under their concrete types.
    std::shared_ptr<FakePreview> preview;
    std::shared_ptr<FakeSidebar> sidebar;
    std::shared_ptr<FakeGraph> graph;
    std::shared_ptr<FakeBacklinks> backlinks;
    std::shared_ptr<FakeColumns> columns;
    platform::Subscription interceptor;
};

// The harness with the steps of the command tests: actions, prompt answers,
// the fake dialogs and trash, and the minibuffer global the prompts return the focus through.
struct CommandHarness : ViewHarness {
    CommandHarness() {
        // Needs the view, which the base constructor has made by now. The weak handles let a
        // closing prompt find the editor again.
        t.app.set_global(quorvel::MinibufferGlobal{read().minibuffer().downgrade(), read().editor().downgrade()});
    }
    // The focus sits on the editor's inner input, so that handle is compared and not one of the
    // editor itself.
    bool editor_focused() { return window->is_focused(editor().input().read(t.app).focus_handle.id()); }
    // Built after the base class, so lines logged while the view was being set up are not in it.
    CapturedLogs logs;
    template <class A>
    void act() {
        // Dispatches a default-made action through the window, so it takes the path of a key or
        // menu command in that window.
        window->dispatch_action(A{});
        t.run_until_parked();
    }
    const quorvel::Minibuffer& mb() { return read().minibuffer().read(t.app); }
    // An empty string means that no prompt is open, so a single comparison checks both presence
    // and label.
    std::string prompt() { return mb().active() ? mb().prompt_label() : std::string(); }
    std::string input() { return mb().input_text(t.app); }
    // Fills the input and confirms in one update of the minibuffer, as typing and pressing Enter
    // would. The run afterwards carries out what the answer set off, which may include the next
    // prompt.
    void answer(const std::string& text) {
        read().minibuffer().update(t.app, [&](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx& cx) {
            m.input().update(t.app, [&](quorvel::Minibuffer::Input& s, quorvel::Minibuffer::Input::Cx& icx) {
                s.set_value(text, icx);
            });
            m.confirm_with_input_value(*window, cx);
        });
        t.run_until_parked();
    }
    // For prompts answered by one key, without Enter. A key the prompt does not accept fails the
    // expectation, but the test carries on.
    void press(const std::string& key) {
        read().minibuffer().update(t.app, [&](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx& cx) {
            EXPECT_TRUE(m.answer_single_key(key, *window, cx)) << key;
        });
        t.run_until_parked();
    }
    platform::FakeFileDialogs& dialogs() {
        // The cast is unchecked and relies on the test app being equipped with the fake dialogs;
        // trash() relies on the same for the trash.
        return static_cast<platform::FakeFileDialogs&>(*t.app.services().file_dialogs);
    }
    // Reads from the disk under the temporary home, so it shows what was saved and not what the
    // editor holds.
    std::optional<std::string> file(const std::string& relative) { return test_support::TempHome::read(home.path() / relative); }
    std::optional<Path> doc_path() { return editor().document_path(); }
    platform::FakeTrash& trash() { return static_cast<platform::FakeTrash&>(*t.app.services().trash); }
};

}  // namespace
