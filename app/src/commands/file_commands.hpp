#pragma once
// The commands that move the main view's document between the editor and
// the disk: quit, save, save as, open and new file. None of them loses an
// edit or replaces a file unasked:
// - quit saves a dirty document first (an untitled one into the save folder
//   under a free name) and, when that fails, asks "Save failed: {}; quit
//   anyway? (y/n)";
// - save reports "Wrote {}" only after the write, "Failed to save: {}" when
//   it fails; a typed path naming an existing file asks "{} exists;
//   overwrite? (y/n)"; a clean note whose file holds its text writes nothing
//   ("No changes need to be saved"), one whose file another program changed
//   shows that version ("Reverted {}: changed on disk");
// - no save (explicit, at quit, before a switch) writes over a file another
//   program changed or removed without asking (disk_conflict.hpp);
// - open and new file go through the view's switch, which saves a dirty
//   document first.
// Without a system dialog the path is asked in the minibuffer ("Write
// file:", "Find file:", Tab completing paths). UI thread only.
#include <functional>
#include <string_view>

#include "main_view_port/disk_conflict.hpp"
#include "main_view_port/main_view_port.hpp"

namespace quorvel {

void handle_quit(MainViewPort& view, platform::Window& window, ViewContext& cx);
// Quit's saves, then `leave` instead of quitting (the update's restart).
void save_then_leave(MainViewPort& view, platform::Window& window, ViewContext& cx,
                     std::function<void(MainViewPort&)> leave);
void handle_save(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_save_as(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_open_file(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_new_file(MainViewPort& view, platform::Window& window, ViewContext& cx);


}  // namespace quorvel
