/*
 * Turns key presses into a new chord for one binding and answers each press with the step the page
 * must carry out. A recording starts from a table row, and each press then either extends its
 * keystroke list or ends the capture. The captured list can be respelled to match the table, so
 * that later text comparisons find the same keys. The joined chord text feeds both that lookup and
 * the banner.
 */
#include "settings_panel/keymap_recording.hpp"

#include <array>

#include "platform/keystroke.hpp"

namespace quorvel {

RecordingState recording_for(const keymap_utils::DisplayBinding& row) {
    RecordingState r;
    r.action = row.action;
    r.old_keystroke = row.keystroke;
    r.context = row.context;
    r.was_user = row.is_user;
    return r;
}

bool is_modifier_key(std::string_view key) {
    static constexpr std::array<std::string_view, 9> modifiers{"shift", "ctrl",  "control", "alt", "option",
                                                                "cmd",   "super", "meta",    "fn"};
    for (std::string_view m : modifiers)
        if (key == m) return true;
    return false;
}

RecordingStep record_key(RecordingState& recording, const platform::Keystroke& key) {
    // Tested first, so that Enter here means override instead of another conflict check, and no
    // further keystroke is captured.
    if (recording.conflict) return key.key == "enter" ? RecordingStep::finalize : RecordingStep::cancel;
    if (key.key == "escape") return RecordingStep::cancel;
    // Only the main key is looked at, so Enter with modifiers held also confirms and cannot become
    // part of a chord.
    if (key.key == "enter") return recording.keystrokes.empty() ? RecordingStep::ignore : RecordingStep::check_and_finalize;
    if (key.key.empty() || is_modifier_key(key.key)) return RecordingStep::ignore;
    recording.keystrokes.push_back(key.to_string());
    // With a limit of 3, the first two keystrokes ask for a redraw and the third goes straight to
    // the check without Enter.
    return recording.keystrokes.size() >= max_chord_keystrokes ? RecordingStep::check_and_finalize : RecordingStep::redraw;
}

std::string recorded_chord(const RecordingState& recording) {
    std::string chord;
    for (const std::string& k : recording.keystrokes) {
        if (!chord.empty()) chord += ' ';
        chord += k;
    }
    return chord;
}

void spell_as_in_table(RecordingState& recording, const std::vector<keymap_utils::DisplayBinding>& rows) {
    auto keys = platform::parse_keystrokes(recorded_chord(recording));
    if (!keys) return;
    const keymap_utils::DisplayBinding* found = nullptr;
    for (const auto& row : rows) {
        auto row_keys = platform::parse_keystrokes(row.keystroke);
        // Parsed keys are compared, not texts, so the order in which modifiers are written does
        // not matter.
        if (!row_keys || *row_keys != *keys) continue;
        if (row.context == recording.context) {
            found = &row;
            break;
        }
        // The first row from another context is only a fallback; the search goes on for one in the
        // recording's own context.
        if (!found) found = &row;
    }
    if (!found || found->keystroke == recorded_chord(recording)) return;
    // Table keystrokes are separated by one blank.
    recording.keystrokes.clear();
    // The view points into the table row, not into the recording, so clearing the keystrokes above
    // leaves it valid.
    std::string_view text = found->keystroke;
    // For "cmd-k cmd-s" the blank is at 5: "cmd-k" is stored, six characters are dropped, and the
    // remaining "cmd-s" is added after the loop.
    for (std::size_t blank; (blank = text.find(' ')) != std::string_view::npos; text.remove_prefix(blank + 1))
        recording.keystrokes.emplace_back(text.substr(0, blank));
    recording.keystrokes.emplace_back(text);
}

std::string recording_banner_text(const RecordingState& recording) {
    if (recording.keystrokes.empty()) return "Press a key combination…";
    std::string shown = keymap_utils::format_key_display(recorded_chord(recording));
    if (recording.conflict)
        return "⚠ " + shown + " is already bound to " + recording.conflict->action +
               ". Press Enter to override, Escape to cancel.";
    return "Captured: " + shown + "  — Press another key for chord, Enter to confirm, Escape to cancel";
}

}  // namespace quorvel
