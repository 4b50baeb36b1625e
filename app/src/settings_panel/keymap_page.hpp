#pragma once
// The Keymap page of the settings window: the key-binding editor. It lists
// the default bindings merged with the user's keymap.json, filters them,
// records a new chord for one binding, resets one or all bindings and opens
// keymap.json. Every change is written to keymap.json at once; the running
// bindings follow when the keymap watcher sees the file change.
//
// The settings panel creates one `KeymapPage` entity with its window and
// draws it as the single custom item of the "Keymap" settings page. The page
// keeps its own state (filter, recording) for as long as the window lives.
//
// While a chord is being recorded the page takes every keystroke of its
// window in front of the application's interceptor and the key bindings, so
// a recorded Super+Q, C-u or C-x is captured and does nothing else. The recording
// ends without a write when the page loses the focus.
// UI thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/scroll_handles.hpp"
#include "component/input/text_input_state.hpp"
#include "org_core/keymap_utils.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/subscription.hpp"
#include "platform/window.hpp"
#include "settings_panel/keymap_recording.hpp"
#include "settings_panel/keymap_snapshot.hpp"

namespace quorvel {

// After an override of a clash: "Super+O now runs Save; OpenFile has no key
// left", or "…; OpenFile keeps Ctrl+X Ctrl+F" when `rows` (read after the write)
// still give the other action a key.
std::string override_notice(const RecordingState& recording, const std::vector<keymap_utils::DisplayBinding>& rows);

class KeymapPage {
public:
    using Cx = platform::Context<KeymapPage>;
    KeymapPage(platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // Starts recording a new chord for `binding`, dropping any recording in
    // progress, and moves the focus to the page.
    void start_recording(const keymap_utils::DisplayBinding& binding, platform::Window& window, Cx& cx);
    // One key press of the page's window: true when the page took it (always
    // while recording, never otherwise).
    bool handle_keymap_key_down(const platform::Keystroke& keystroke, Cx& cx);
    // Asks for confirmation when the captured chord is bound to another
    // action in the same context, else writes it.
    void check_and_finalize(Cx& cx);
    // Writes the captured chord and ends the recording, whatever the write gives.
    void finalize_recording(Cx& cx);
    // Removes the user's entry of the row from keymap.json.
    void reset_binding(const keymap_utils::DisplayBinding& binding, Cx& cx);
    // Leaves keymap.json an empty list.
    void reset_all_bindings(Cx& cx);
    // Writes the template when the file is missing, then opens keymap.json
    // with the desktop's default application.
    void open_keymap_file(platform::App& app) const;

    const std::optional<RecordingState>& recording() const { return recording_; }
    // What the last change did beyond its own row (an overridden clash, a
    // failed write), shown until the next recording.
    const std::optional<std::string>& notice() const { return notice_; }
    const std::string& keymap_filter() const { return keymap_filter_; }
    const platform::FocusHandle& keymap_focus() const { return keymap_focus_; }
    const platform::Entity<component::SingleLineState>& keymap_filter_input() const { return keymap_filter_input_; }
    // The bindings drawn by the last (or the next) frame.
    std::shared_ptr<const KeymapSnapshot> snapshot() { return cache_.get(keymap_filter_); }
    const KeymapSnapshotCache& snapshot_cache() const { return cache_; }

private:
    void cancel_recording(Cx& cx);
    platform::AnyElement render_toolbar(const KeymapSnapshot& snap, platform::Window& window, Cx& cx);
    platform::AnyElement render_banner(const char* id, std::string text, bool danger, platform::Window& window,
                                       platform::App& app);
    platform::AnyElement render_table(const std::shared_ptr<const KeymapSnapshot>& snap, platform::Window& window,
                                      Cx& cx);
    platform::AnyElement render_title(std::string_view category, platform::Window& window, platform::App& app) const;
    platform::AnyElement render_row(const keymap_utils::DisplayBinding& row,
                                    const std::shared_ptr<const KeymapSnapshot>& snap, platform::Window& window, Cx& cx);

    // One line of the table's body: a category title (no row) or a binding.
    struct BodyItem {
        std::string_view category;
        const keymap_utils::DisplayBinding* row = nullptr;
    };

    platform::Entity<component::SingleLineState> keymap_filter_input_;
    platform::Subscription filter_subscription_;
    platform::Subscription key_interceptor_;
    platform::Subscription blur_subscription_;
    platform::FocusHandle keymap_focus_;
    std::string keymap_filter_;
    std::optional<RecordingState> recording_;
    std::optional<std::string> notice_;
    KeymapSnapshotCache cache_;
    // The body is a virtual list: only the lines in view are built. These
    // are the lines of the last frame and the snapshot they point into.
    std::shared_ptr<const KeymapSnapshot> drawn_;
    std::vector<BodyItem> body_items_;
    virtual_list::VirtualListScrollHandle body_scroll_;
};

}  // namespace quorvel
