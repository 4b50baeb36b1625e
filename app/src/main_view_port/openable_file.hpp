#pragma once
// Nothing but a regular file is opened: a FIFO or a device would block the UI thread.
#include "paths/paths.hpp"
#include "platform/result.hpp"

namespace quorvel {

platform::Result<void> openable_file(const Path& path);

// A note to open: a regular file, or a missing one whose autosave file is a
// regular file. The autosave then holds the only copy of edits made after
// another program deleted the note, and opening the path recovers them.
platform::Result<void> openable_note(const Path& path);

}  // namespace quorvel
