#pragma once
// The entry point for whatever learns that a file changed on disk (the notes
// folder's watcher): when `path` is the open note's file, the main window
// compares the note with the disk now, as its own checks on focus and on its
// timer do (a clean note shows the new text; unsaved edits stay and the save
// asks). Any other path, or no main window, does nothing. UI thread only.
#include "platform/app.hpp"
#include "platform/fs.hpp"

namespace quorvel {

void open_note_may_have_changed(platform::App& app, const platform::fs::Path& path);

}  // namespace quorvel
