#pragma once
// The application's key bindings: the built-in default table (83 rows bound
// in row order after the kit's own tables) with the user's keymap.json
// layered on top, and their rebuild when the file changes. After the table
// come the page keys of the preview's text view (page up and down, home,
// end, cmd-up, cmd-down: the editor's keys for the actions the main view
// turns into scrolls of the preview).
//
// A later binding of the same keys and context wins, so a user binding
// overrides a default one and row 76 overrides row 66. A null keymap entry
// disables its keys in its context. An entry whose action name is unknown, or
// whose keystrokes or context the binding layer refuses, is reported in one
// warning and skipped; the rest of the file is bound. Everything here runs on
// the UI thread and logs under "quorvel::keymap".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/action.hpp"
#include "platform/keymap.hpp"
#include "platform/keystroke.hpp"

namespace platform {
class App;
}

namespace quorvel {

struct DefaultKeyRow {
    std::string_view keystrokes;
    std::string_view action;
    std::optional<std::string_view> context;  // none: global
};

// The 83 rows, in binding order.
const std::vector<DefaultKeyRow>& default_key_table();

// The qualified action type of a short keymap name ("Save" → "quorvel::Save",
// "CycleFold" → "org_editor::TableTab"), or none for a name outside the 81.
std::optional<std::string_view> action_for_keymap_name(std::string_view name);

// The binding of the named action, or none when the name is unknown or the
// binding layer refuses the keystrokes or the context.
std::optional<platform::KeyBinding> make_binding(std::string_view keystrokes, std::string_view action,
                                                 std::optional<std::string_view> context);

// Binds the default table, then the user keymap. Returns the error text when
// the file exists but cannot be read or parsed (the defaults stay bound, and
// the bottom line says so, with the line and column of a parse error).
std::optional<std::string> register_keybindings(platform::App& app);

// Stores the file's time in `KeymapWatcher`, removes every binding, binds the
// kit's key tables again (nothing else of the kit), then the tables above.
// A file that cannot be read or parsed changes nothing: the bindings in force
// stay, and the bottom line says why the file was not used.
void reload_keybindings(platform::App& app);

// A keymap.json problem for the main window's bottom line, which observes
// this global (the file is also read before that window opens).
struct KeymapProblem {
    std::optional<std::string> unsaid;
};
// Keeps `text` as the problem to say (observers of the global are told).
void say_keymap_problem(platform::App& app, std::string text);
// The problem not said yet, taken out (telling no one).
std::optional<std::string> take_keymap_problem(platform::App& app);

// "C-x", "C-M-f", "s-S-p", "tab": control, alt, super, shift, then the key.
std::string format_keystroke_emacs(const platform::Keystroke& keystroke);

// The text-input action a pending C-u count repeats for this keystroke, or null.
platform::BoxedAction resolve_repeatable_action(const platform::Keystroke& keystroke);

}  // namespace quorvel
