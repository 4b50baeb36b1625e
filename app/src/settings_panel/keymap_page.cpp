/*
 * Holds the behaviour of the key-binding editor; the drawing is done elsewhere. A recording begins
 * in `start_recording`, is fed by the key interceptor through `handle_keymap_key_down`, and ends
 * in a write, a cancel or a loss of focus. A finished chord is first checked for clashes, and a
 * clash keeps the recording open until the user decides. After each attempted write the snapshot
 * cache is dropped, so the next frame reads the bindings anew.
 */
#include "settings_panel/keymap_page.hpp"

#include "base/input/input_event.hpp"
#include "platform/app.hpp"
#include "platform/front_interceptor.hpp"
#include "platform/keystroke.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"

namespace quorvel {

namespace {

constexpr const char* keymap_page_log_target = "settings_panel";

}  // namespace

// The interceptor and the blur handler hold the page weakly, as both are registered outside it and
// may be called once it is gone.
KeymapPage::KeymapPage(platform::Window& window, Cx& cx)
    : keymap_filter_input_(cx.app().new_entity<component::SingleLineState>([&](component::SingleLineState::Cx& icx) {
          return component::SingleLineState::make(window, icx).with_placeholder("Filter keybindings…");
      })),
      keymap_focus_(cx.app()) {
    filter_subscription_ = cx.subscribe<input::InputEvent>(
        keymap_filter_input_, [](KeymapPage& self, const input::InputEvent& e, Cx& c) {
            // Other input events leave the filter alone; only a change of text copies it to
            // `keymap_filter_`, which `snapshot()` hands to the cache.
            if (e.kind != input::InputEvent::Kind::Change) return;
            self.keymap_filter_ = self.keymap_filter_input_.read(c.app()).core().text.to_string();
            c.notify();
        });
    // In front of the application's interceptor: a chord being recorded must
    // not also quit, start a count or open a prefix.
    auto weak = cx.weak_entity();
    auto window_id = window.id();
    key_interceptor_ = platform::intercept_keystrokes_in_front(
        cx.app(), [weak, window_id](const platform::Keystroke& k, platform::Window& w) {
            // Keystrokes of other windows are let through, so recording here does not block typing
            // there.
            if (w.id() != window_id) return false;
            // Starts as false, so a key is passed on when the page no longer exists and the
            // closure does not run.
            bool taken = false;
            (void)weak.update(w.app(), [&](KeymapPage& page, Cx& c) { taken = page.handle_keymap_key_down(k, c); });
            if (taken) w.refresh();
            return taken;
        });
    // Keys typed into another field after a click there belong to that field:
    // a recording ends when the page loses the focus.
    blur_subscription_ = window.on_blur(keymap_focus_, [weak](platform::Window&, platform::App& app) {
        (void)weak.update(app, [](KeymapPage& page, Cx& c) {
            // Losing the focus with no recording in progress changes nothing and asks for no
            // redraw.
            if (page.recording_) page.cancel_recording(c);
        });
    });
}

void KeymapPage::start_recording(const keymap_utils::DisplayBinding& binding, platform::Window& window, Cx& cx) {
    recording_ = recording_for(binding);
    notice_.reset();
    // The blur handler watches this focus handle, so the page must hold the focus for a later
    // click elsewhere to end the recording.
    window.focus(keymap_focus_);
    cx.notify();
}

void KeymapPage::cancel_recording(Cx& cx) {
    recording_.reset();
    cx.notify();
}

bool KeymapPage::handle_keymap_key_down(const platform::Keystroke& keystroke, Cx& cx) {
    if (!recording_) return false;
    // Even an ignored key reaches the `return true` below: while recording, a key that adds
    // nothing to the chord is still kept from the application.
    switch (record_key(*recording_, keystroke)) {
    case RecordingStep::ignore: break;
    case RecordingStep::redraw: cx.notify(); break;
    case RecordingStep::cancel: cancel_recording(cx); break;
    case RecordingStep::check_and_finalize: check_and_finalize(cx); break;
    case RecordingStep::finalize: finalize_recording(cx); break;
    }
    return true;
}

void KeymapPage::check_and_finalize(Cx& cx) {
    if (!recording_) return;
    // Fresh from the file: another window or an editor may have changed it.
    auto all = keymap_utils::build_display_bindings();
    // Must run before the search, because it may respell the chord that `recorded_chord` then
    // returns for comparison.
    spell_as_in_table(*recording_, all);
    auto conflicts =
        keymap_utils::find_conflicts_in(recorded_chord(*recording_), recording_->context, recording_->action, all);
    if (conflicts.empty()) return finalize_recording(cx);
    // Only the first clash is kept, and the recording stays open. The banner then shows the clash,
    // and the write comes later through `RecordingStep::finalize`.
    recording_->conflict = std::move(conflicts.front());
    cx.notify();
}

void KeymapPage::finalize_recording(Cx& cx) {
    if (!recording_) return;
    // The state is moved out and the member cleared before the write, so the recording is over
    // even if the write fails. The local copy still serves the notice.
    RecordingState r = std::move(*recording_);
    recording_.reset();
    if (auto done = keymap_utils::rebind_action(r.action, r.old_keystroke, recorded_chord(r), r.context, !r.was_user);
        !done) {
        platform::log::error(keymap_page_log_target, "Failed to rebind action: {}", done.error().message());
        notice_ = "The key was not changed: " + done.error().message();
    } else if (r.conflict) {
        // The rows are built again after the write, so the notice reports the keys the other
        // action has now.
        notice_ = override_notice(r, keymap_utils::build_display_bindings());
    }
    cache_.invalidate();
    cx.notify();
}

// `recording.conflict` must hold a value, which `finalize_recording` checks first. Disabled rows
// do not count as keys the other action keeps; several remaining keys are joined with commas.
std::string override_notice(const RecordingState& recording, const std::vector<keymap_utils::DisplayBinding>& rows) {
    const std::string keys = keymap_utils::format_key_display(recorded_chord(recording));
    const std::string& other = recording.conflict->action;
    std::string kept;
    for (const keymap_utils::DisplayBinding& row : rows)
        if (row.action == other && !row.disabled)
            kept += (kept.empty() ? "" : ", ") + keymap_utils::format_key_display(row.keystroke);
    return keys + " now runs " + recording.action + "; " + other +
           (kept.empty() ? " has no key left" : " keeps " + kept);
}

void KeymapPage::reset_binding(const keymap_utils::DisplayBinding& binding, Cx& cx) {
    notice_.reset();
    // The entry is found by keystroke and context; the action is not part of the lookup.
    if (auto done = keymap_utils::remove_user_binding(binding.keystroke, binding.context); !done) {
        platform::log::error(keymap_page_log_target, "Failed to reset binding: {}", done.error().message());
        notice_ = "The key was not reset: " + done.error().message();
    }
    cache_.invalidate();
    cx.notify();
}

void KeymapPage::reset_all_bindings(Cx& cx) {
    notice_.reset();
    if (auto done = keymap_utils::remove_all_user_bindings(); !done) {
        platform::log::error(keymap_page_log_target, "Failed to reset all bindings: {}", done.error().message());
        notice_ = "The keys were not reset: " + done.error().message();
    }
    cache_.invalidate();
    cx.notify();
}

void KeymapPage::open_keymap_file(platform::App& app) const {
    // Runs before the path is opened, so that there is a file to open on first use.
    keymap_utils::write_keymap_template_if_missing();
    auto path = keymap_utils::keymap_path();
    if (!path) return;
    // Only the file itself goes to the opener, as its one argument.
    auto target = platform::checked_open_target(path->string(), {"file"});
    if (!target) return;
    if (auto& opener = app.services().url_opener) opener->open_url(*target);
}

}  // namespace quorvel
