/*
 * Runs a timer that renews itself, compares the keymap file's modification time with the one kept
 * in `KeymapWatcher` and calls `reload_keybindings` when they differ. The reload stores the new
 * time, so the next poll finds them equal unless the file changed again.
 */
#include "keymap/keymap_watcher.hpp"

#include <chrono>

#include "keymap/key_bindings.hpp"
#include "org_core/keymap_utils.hpp"
#include "platform/app.hpp"

namespace quorvel {

namespace {

constexpr auto poll_interval = std::chrono::seconds(2);

void schedule_poll(platform::App& app) {
    app.spawn_after(poll_interval, [](platform::App& a) {
           auto now = keymap_modified_time();
           if (keymap_changed(a.default_global<KeymapWatcher>().last_modified, now)) reload_keybindings(a);
           schedule_poll(a);
       })
        .detach();
}

}  // namespace

std::optional<platform::fs::FileTime> keymap_modified_time() {
    auto path = keymap_utils::keymap_path();
    if (!path) return std::nullopt;
    auto t = platform::fs::modified_time(*path);
    if (!t) return std::nullopt;
    return *t;
}

bool keymap_changed(const std::optional<platform::fs::FileTime>& stored,
                    const std::optional<platform::fs::FileTime>& now) {
    // Any difference counts, not just a later time, so a file restored with an older date is
    // loaded too.
    return stored != now;
}

void start_keymap_watcher(platform::App& app) {
    app.default_global<KeymapWatcher>().last_modified = keymap_modified_time();
    schedule_poll(app);
}

}  // namespace quorvel
