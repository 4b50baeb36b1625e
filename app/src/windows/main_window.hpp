#pragma once
// Opens the main window and fills it: the menu bar above the main view, the
// editor attached to the universal-argument state, the last opened file
// restored, the main view published in `MainViewCell`. Geometry changes go to
// a bounds writer that is flushed when the window is asked to close; closing
// then ends the application.
//
// The last file is opened only when it is a regular file, or a missing one
// whose autosave file holds its unsaved edits: a folder, a device or a FIFO
// (opening one would block start-up) gets the warning "Failed to restore last
// session file: {}" like a missing file, and the editor keeps its empty
// document.
#include <memory>

#include "platform/entity.hpp"
#include "platform/result.hpp"
#include "platform/subscription.hpp"
#include "platform/sdl_platform.hpp"

namespace quorvel {

class AppView;
class BoundsWriter;
class MainViewCell;
class MenuBar;
class TestReport;
class WindowHost;

struct MainWindow {
    platform::Window* window = nullptr;
    platform::Entity<AppView> view;
    platform::Entity<MenuBar> menu_bar;
    std::shared_ptr<BoundsWriter> writer;
    std::shared_ptr<TestReport> report;  // null unless the test hook is on
    platform::Subscription keymap_problems;
};

// The application-wide handle of the open main window (absent before it opens).
struct MainWindowGlobal {
    std::shared_ptr<MainWindow> main;
};

platform::Result<std::shared_ptr<MainWindow>> open_main_window(platform::App& app, WindowHost& host,
                                                               platform::NativeWindowOptions options,
                                                               MainViewCell& cell);

// Opens the state file's last path in the view's editor, if it names a regular file.
void restore_last_file(platform::App& app, platform::Window& window, const platform::Entity<AppView>& view);

// Writes the pending geometry of the main window now (window close, quit).
void flush_main_window_bounds(platform::App& app);

}  // namespace quorvel
