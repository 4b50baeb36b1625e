#pragma once
// Before the open note is written: the file on disk must still be the version
// the buffer read or last wrote there. A note another program changed is
// written over only after "{name} changed on disk; overwrite it? (y/n)" ("y":
// the other version goes to the backup "{name}~"; any other key writes nothing,
// the buffer stays dirty: both versions are kept). A note deleted or renamed
// on disk is saved only where the user says ("{name} is no longer on disk;
// save it in:"). UI thread only.
#include <functional>
#include <string_view>

#include "main_view_port/command_steps.hpp"

namespace quorvel {

// The error of a step that asked first: the question carries it on.
platform::Error asked_first();
bool is_asked_first(const platform::Error& error);

// Nothing to ask: the open note is titled and its file is as last read or
// written (or it has no unsaved edits and is still on disk).
bool can_save_unasked(MainViewPort& view, platform::App& app);

// What to do when the write the user asked for fails; none: "Failed to save: {}" is said.
using FailedStep = std::function<void(MainViewPort& view, platform::Window& window, ViewContext& cx,
                                      const platform::Error& error)>;

// Asks as above for the open titled note and, once it is written where the
// user said, runs `after`. Nothing happens before the answer.
void ask_before_writing_over_disk(MainViewPort& view, platform::Window& window, ViewContext& cx, ViewStep after,
                                  FailedStep failed = {});

// The answer of a save-to-name prompt: "~" expanded; an existing file other
// than the document's own is replaced only after "y"; then `after`, when given,
// runs once the file is written. Empty does nothing.
void save_to_typed_path(std::string_view answer, MainViewPort& view, platform::Window& window, ViewContext& cx,
                        ViewStep after = {}, FailedStep failed = {});

}  // namespace quorvel
