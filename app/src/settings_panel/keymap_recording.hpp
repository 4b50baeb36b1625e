#pragma once
// Recording a new key chord for one binding of the Keymap page: the state of
// one recording and what each key press does to it. Plain data and free
// functions, so the key handling is checked without a window; the page
// carries out the step a key press asks for (the file writes, the redraw).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_core/keymap_utils.hpp"

namespace platform {
struct Keystroke;
}

namespace quorvel {

// A chord has one to this many keystrokes.
inline constexpr std::size_t max_chord_keystrokes = 3;

struct RecordingState {
    std::string action;                     // the binding being rebound
    std::string old_keystroke;              // its keystroke before the change
    std::vector<std::string> keystrokes;    // captured so far, in key-binding text ("ctrl-x")
    std::optional<std::string> context;     // none: global; "Input": text inputs
    std::optional<keymap_utils::DisplayBinding> conflict;  // set while the user is asked to confirm
    bool was_user = false;                  // the row came from keymap.json
};

// A recording for one row of the page, with nothing captured yet.
RecordingState recording_for(const keymap_utils::DisplayBinding& row);

// What a key press asks of the page after `record_key` has applied it.
enum class RecordingStep {
    ignore,              // nothing changed
    redraw,              // a keystroke was captured
    cancel,              // end the recording, writing nothing
    check_and_finalize,  // look for conflicts, then write or ask
    finalize,            // write the chord, overriding the conflict
};

// Applies one key press: appends a captured keystroke (its `to_string` form)
// and answers what the page must do next. Enter confirms, Escape cancels, a
// modifier pressed alone adds nothing; with a conflict pending, Enter
// overrides it and any other key cancels.
RecordingStep record_key(RecordingState& recording, const platform::Keystroke& key);

// Whether a main-key name is a modifier key pressed on its own.
bool is_modifier_key(std::string_view key);

// The captured keystrokes joined by one blank ("cmd-k cmd-s").
std::string recorded_chord(const RecordingState& recording);

// The captured chord spelled as a row of the table spells the same keys
// ("shift-cmd-s" → "cmd-shift-s"), preferring a row of the recording's
// context; unchanged when no row has those keys. keymap.json entries and the
// conflict check compare keystroke texts, so one key chord must have one text.
void spell_as_in_table(RecordingState& recording, const std::vector<keymap_utils::DisplayBinding>& rows);

// The text of the banner shown above the table while recording.
std::string recording_banner_text(const RecordingState& recording);

}  // namespace quorvel
