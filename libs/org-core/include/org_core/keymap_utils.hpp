#pragma once
// keymap.json: the user's key bindings, which override or disable the built-in
// ones. Its commented template, the reader and writer of its sections, the
// edits the keymap page makes, the merged table of bindings that page shows,
// and the display form of keystrokes in a Linux desktop's words ("Ctrl+Shift+P").
//
// Every edit reads the whole file and changes the entries it concerns where
// they stand in the user's text, so comments, order and layout stay; a text the
// edit cannot follow so is written whole, keystrokes sorted, the old one kept
// as "keymap.json.bak". Writes go through a temporary file and a rename; an
// edit that cannot read the file writes nothing, so a file broken by hand is
// never overwritten. Errors are plain messages.

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keymap_utils {

using Path = platform::fs::Path;

// One section of keymap.json. Keystrokes are the key-binding text ("cmd-shift-s",
// chords separated by one blank: "ctrl-c ctrl-x p"); a null action disables the
// keystroke in the context. The map's order is unspecified.
struct KeymapSection {
    std::optional<std::string> context;  // "Input", or absent for global bindings
    std::unordered_map<std::string, std::optional<std::string>> bindings;
    bool operator==(const KeymapSection&) const = default;
};

// One row of the merged binding list.
struct DisplayBinding {
    std::string keystroke;
    std::string action;  // "(disabled)" for a row that only records a disabled keystroke
    std::string category;
    std::string description;
    std::optional<std::string> context;
    bool is_user = false;   // changed or added by the user file
    bool disabled = false;  // the user file disables this keystroke
    bool operator==(const DisplayBinding&) const = default;
};

// keymap.json in the configuration folder; absent without a home folder.
std::optional<Path> keymap_path();
// The 32-line commented template.
std::string_view keymap_template();
// Writes the template when no file exists; failures are ignored.
void write_keymap_template_if_missing();

// Removes "//" comments, keeping every line in its place.
std::string strip_json_comments(std::string_view text);
// A text that is blank once comments are removed is an empty list; otherwise
// "JSON parse error: {}" on failure.
platform::Result<std::vector<KeymapSection>> parse_keymap_sections(std::string_view text);
// A missing or blank file is an empty list. "Could not determine keymap path",
// "Failed to read keymap: {}", or a parse error.
platform::Result<std::vector<KeymapSection>> read_sections_from_file();
// Pretty JSON and one line feed. "Could not determine keymap path", "Failed to
// serialize keymap: {}", "Failed to write keymap: {}".
platform::Result<void> write_sections_to_file(const std::vector<KeymapSection>& sections);

// Sets the keystroke in the first section of the context (appending one when
// none exists); no action binds it to null.
void apply_binding_update(std::vector<KeymapSection>& sections, const std::string& keystroke,
                          const std::optional<std::string>& action, const std::optional<std::string>& context);
// Removes the keystroke from every section of the context, then drops every
// section left without bindings.
void apply_binding_removal(std::vector<KeymapSection>& sections, const std::string& keystroke,
                           const std::optional<std::string>& context);

// Moves an action to a new keystroke; with `disable_old` the old keystroke stays
// bound to null (overriding a built-in binding), else its user entry goes.
platform::Result<void> rebind_action(const std::string& action, const std::string& old_keystroke,
                                     const std::string& new_keystroke, const std::optional<std::string>& context,
                                     bool disable_old);
platform::Result<void> remove_user_binding(const std::string& keystroke, const std::optional<std::string>& context);
// Leaves "[]" where the user's list stood (the comments around it kept); a file
// that holds no list the editor can follow, broken ones included, is kept as
// "keymap.json.bak" and replaced by "[]" and a line feed.
platform::Result<void> remove_all_user_bindings();

// The 83 built-in rows of the binding list, in table order.
const std::vector<DisplayBinding>& display_table();
// The built-in rows merged with the user file (ignored when unreadable); rows
// the file adds follow the table in the order they were added.
std::vector<DisplayBinding> build_display_bindings();
// Merges given sections into the built-in rows (build_display_bindings with the file's sections).
std::vector<DisplayBinding> merge_display_bindings(const std::vector<KeymapSection>& sections);
// Rows with the keystroke (the same keys, however the text orders the
// modifiers) and context that are not disabled and, when an action is given,
// bind a different action.
std::vector<DisplayBinding> find_conflicts_in(const std::string& keystroke, const std::optional<std::string>& context,
                                              const std::optional<std::string>& action,
                                              const std::vector<DisplayBinding>& rows);

// "ctrl-c ctrl-x p" → "Ctrl+C Ctrl+X P" (keystrokes joined by one blank).
std::string format_key_display(std::string_view text);
// "cmd-shift-s" → "Shift+Super+S": the modifiers in the order Ctrl, Shift,
// Alt, Super, then the key.
std::string format_single_key(std::string_view keystroke);
// "left" → "Left", "escape" → "Esc", "a" → "A".
std::string format_main_key(std::string_view name);

}  // namespace keymap_utils
