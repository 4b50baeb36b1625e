#pragma once
// Notices changes of keymap.json by polling its modification time every two
// seconds on the UI thread and rebuilds the key bindings when it changed. A
// missing file, or a time that cannot be read, counts as "no time": deleting
// the file is one change, creating it again another.
#include <optional>

#include "platform/fs.hpp"

namespace platform {
class App;
}

namespace quorvel {

struct KeymapWatcher {
    std::optional<platform::fs::FileTime> last_modified;
};

// The keymap file's current modification time, or none.
std::optional<platform::fs::FileTime> keymap_modified_time();

// Whether a poll that read `now` after `stored` should reload.
bool keymap_changed(const std::optional<platform::fs::FileTime>& stored,
                    const std::optional<platform::fs::FileTime>& now);

// Stores the current time and starts the detached poll loop (runs until quit).
void start_keymap_watcher(platform::App& app);

}  // namespace quorvel
