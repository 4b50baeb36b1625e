/*
 * Turns rows of keystrokes, action name and context into bindings of the application's keymap.
 * Default rows and the user entries that name an action take one path: the short name becomes a
 * qualified one, the action registry builds the action, and `KeyBinding::make` joins it with the
 * keys. Start-up and reload both bind the defaults first and the user's entries last, because a
 * later binding wins; a reload also empties the keymap, so it has to restore the kit's tables
 * before either. The reason a file was not used waits in the `KeymapProblem` global until it is
 * taken.
 */
#include "keymap/key_bindings.hpp"

#include <map>
#include <utility>

#include <fmt/format.h>

#include "actions/actions.hpp"
#include "base/input/actions.hpp"
#include "base/key_table.hpp"
#include "keymap/keymap_watcher.hpp"
#include "org_core/keymap_utils.hpp"
#include "org_editor/actions.hpp"
#include "platform/app.hpp"
#include "platform/fs.hpp"
#include "platform/log.hpp"
#include "kit/kit_init.hpp"

namespace quorvel {

namespace {

constexpr const char* key_bindings_log_target = "quorvel::keymap";
constexpr std::string_view input_ctx = "Input";

}  // namespace

// Row order is part of the data: "ctrl-c ctrl-x d" stands twice under `input_ctx`, and the later
// row, DeleteFootnote, is the one in force. Each action must be a name `action_for_keymap_name`
// knows, since `bind_defaults` leaves out a row that gives no binding and logs nothing about it.
const std::vector<DefaultKeyRow>& default_key_table() {
    // Built on the first call and kept until exit. The rows hold views of string literals, so they
    // stay valid as long as the table does.
    static const std::vector<DefaultKeyRow> rows{
        {"cmd-o", "OpenFile", {}},
        {"cmd-s", "Save", {}},
        {"cmd-shift-s", "SaveAs", {}},
        {"cmd-n", "NewFile", {}},
        {"cmd-q", "Quit", {}},
        {"cmd-shift-l", "ToggleLineNumbers", {}},
        {"cmd-shift-f", "ToggleFocusMode", {}},
        {"cmd-shift-t", "ToggleTheme", {}},
        {"cmd-shift-p", "TogglePreview", {}},
        {"cmd-1", "ToggleSidebar", {}},
        {"cmd-shift-g", "ToggleGraphView", {}},
        {"cmd-shift-b", "ToggleBacklinks", {}},
        {"cmd-shift-h", "ToggleSyntaxHighlighting", {}},
        {"escape", "ExitLocalGraph", {}},
        {"cmd-,", "ToggleSettingsPanel", {}},
        {"ctrl-p", "MoveUp", input_ctx},
        {"ctrl-n", "MoveDown", input_ctx},
        {"ctrl-f", "MoveRight", input_ctx},
        {"ctrl-b", "MoveLeft", input_ctx},
        {"ctrl-a", "MoveHome", input_ctx},
        {"ctrl-e", "MoveEnd", input_ctx},
        {"alt-f", "MoveToNextWord", input_ctx},
        {"alt-b", "MoveToPreviousWord", input_ctx},
        {"ctrl-d", "Delete", input_ctx},
        {"ctrl-h", "Backspace", input_ctx},
        {"ctrl-k", "DeleteToEndOfLine", input_ctx},
        {"alt-d", "DeleteToNextWordEnd", input_ctx},
        {"ctrl-x ctrl-s", "Save", {}},
        {"ctrl-x ctrl-c", "Quit", {}},
        {"ctrl-x ctrl-f", "OpenFile", {}},
        {"ctrl-x u", "Undo", input_ctx},
        {"alt-enter", "InsertHeading", input_ctx},
        {"shift-alt-left", "PromoteSubtree", input_ctx},
        {"shift-alt-right", "DemoteSubtree", input_ctx},
        {"ctrl-c ctrl-t", "CycleTodo", input_ctx},
        {"ctrl-c ctrl-c", "ToggleCheckbox", input_ctx},
        {"ctrl-c .", "InsertTimestamp", input_ctx},
        {"ctrl-c ctrl-n", "NextVisibleHeading", input_ctx},
        {"ctrl-c ctrl-p", "PreviousVisibleHeading", input_ctx},
        {"ctrl-c ctrl-f", "ForwardHeadingSameLevel", input_ctx},
        {"ctrl-c ctrl-b", "BackwardHeadingSameLevel", input_ctx},
        {"ctrl-c ctrl-u", "OutlineUpHeading", input_ctx},
        {"tab", "TableTab", input_ctx},
        {"enter", "TableReturn", input_ctx},
        {"shift-tab", "GlobalCycle", input_ctx},
        {"alt-a", "TableBeginningOfField", input_ctx},
        {"alt-e", "TableEndOfField", input_ctx},
        {"alt-left", "TableMoveColumnLeft", input_ctx},
        {"alt-right", "TableMoveColumnRight", input_ctx},
        {"alt-shift-left", "TableDeleteColumn", input_ctx},
        {"alt-shift-right", "TableInsertColumn", input_ctx},
        {"alt-up", "TableMoveRowUp", input_ctx},
        {"alt-down", "TableMoveRowDown", input_ctx},
        {"alt-shift-down", "TableInsertRow", input_ctx},
        {"alt-shift-up", "TableKillRow", input_ctx},
        {"ctrl-c ^", "TableSortLines", input_ctx},
        {"ctrl-c ctrl-x ctrl-t", "TableTranspose", input_ctx},
        {"ctrl-c *", "TableRecalculate", input_ctx},
        {"ctrl-c ctrl-o", "FollowLinkAtPoint", input_ctx},
        {"ctrl-c ctrl-l", "InsertLink", input_ctx},
        {"ctrl-c &", "MarkRingBack", input_ctx},
        {"ctrl-c ctrl-x ctrl-n", "NextLink", input_ctx},
        {"ctrl-c ctrl-x ctrl-p", "PreviousLink", input_ctx},
        {"ctrl-c ctrl-q", "SetTags", input_ctx},
        {"ctrl-c /", "SparseTreeTags", input_ctx},
        {"ctrl-c ctrl-x p", "SetProperty", input_ctx},
        {"ctrl-c ctrl-x d", "DeleteProperty", input_ctx},
        {"ctrl-c ctrl-x ctrl-d", "InsertPropertyDrawer", input_ctx},
        {"shift-right", "CyclePropertyValueForward", input_ctx},
        {"shift-left", "CyclePropertyValueBackward", input_ctx},
        {"ctrl-c / p", "PropertySearch", input_ctx},
        {"ctrl-c ctrl-x D", "DeletePropertyGlobally", input_ctx},
        {"ctrl-c ctrl-x ctrl-c", "ToggleColumnView", {}},
        {"ctrl-c ctrl-x i", "ColumnViewCapture", {}},
        {"ctrl-c ctrl-x ctrl-f", "OrgEmphasize", input_ctx},
        {"ctrl-c ctrl-x f", "InsertFootnote", input_ctx},
        {"ctrl-c ctrl-x d", "DeleteFootnote", input_ctx},
        {"ctrl-c ctrl-x F", "FootnoteMenu", input_ctx},
        {"ctrl-c ctrl-a", "LlmAction", input_ctx},
        {"ctrl-c ctrl-i m", "ImportMarkdown", {}},
        {"f6", "FocusNextPanel", {}},
        {"shift-f6", "FocusPreviousPanel", {}},
        {"escape", "FocusEditor", "Panel"},
    };
    return rows;
}

// Names match exactly, case included, and only in their short form: "MoveUp" gives
// "input::MoveUp", while "moveup" and "input::MoveUp" give none. The prefix comes from the group a
// name is listed in, so a new action must go into the group of its own namespace or the registry
// will not find it.
std::optional<std::string_view> action_for_keymap_name(std::string_view name) {
    // The lambda fills the map once, on the first call, and nothing changes it afterwards.
    // `std::less<>` lets `find` compare a `string_view` directly, without making a `std::string`
    // for each lookup.
    static const std::map<std::string, std::string, std::less<>> names = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const char* n : {"Save", "Quit", "SaveAs", "NewFile", "OpenFile", "ExportHtml", "ToggleTheme",
                              "OrgEmphasize", "TogglePreview", "ImportMarkdown", "ToggleFocusMode", "ToggleAnimations",
                              "ToggleLineNumbers", "ToggleSyntaxHighlighting", "ToggleBacklinks",
                              "ToggleSettingsPanel", "FocusNextPanel", "FocusPreviousPanel", "FocusEditor"})
            m[n] = std::string("quorvel::") + n;
        m["ToggleSidebar"] = "sidebar::ToggleSidebar";
        m["ToggleGraphView"] = "graph_view::ToggleGraphView";
        m["ExitLocalGraph"] = "graph_view::ExitLocalGraph";
        m["ToggleColumnView"] = "column_view::ToggleColumnView";
        m["ColumnViewCapture"] = "column_view::ColumnViewCapture";
        for (const char* n : {"Undo", "MoveUp", "MoveDown", "MoveLeft", "MoveRight", "MoveHome", "MoveEnd",
                              "MoveToNextWord", "MoveToPreviousWord", "Delete", "Backspace", "DeleteToEndOfLine",
                              "DeleteToNextWordEnd"})
            m[n] = std::string("input::") + n;
        // RenumberFootnotes and SortFootnoteDefinitions, like ExportHtml and ToggleAnimations
        // above and CycleFold below, have no row in the default table; being listed is what lets
        // keymap.json bind them.
        for (const char* n :
             {"SetTags", "TableTab", "TableReturn", "NextLink", "CycleTodo", "LlmAction", "InsertLink", "GlobalCycle", "SetProperty",
              "TableKillRow", "MarkRingBack", "PreviousLink", "FootnoteMenu", "InsertHeading", "DemoteSubtree",
              "PromoteSubtree", "ToggleCheckbox", "TableMoveRowUp", "TableInsertRow", "TableSortLines",
              "TableTranspose", "SparseTreeTags", "DeleteProperty", "PropertySearch", "InsertFootnote",
              "DeleteFootnote", "InsertTimestamp", "TableEndOfField", "OutlineUpHeading", "TableMoveRowDown",
              "TableRecalculate", "TableDeleteColumn", "TableInsertColumn", "FollowLinkAtPoint", "RenumberFootnotes",
              "NextVisibleHeading", "TableMoveColumnLeft", "TableMoveColumnRight", "InsertPropertyDrawer",
              "TableBeginningOfField", "PreviousVisibleHeading", "DeletePropertyGlobally", "ForwardHeadingSameLevel",
              "SortFootnoteDefinitions", "BackwardHeadingSameLevel", "CyclePropertyValueForward",
              "CyclePropertyValueBackward"})
            m[n] = std::string("org_editor::") + n;
        // "CycleFold" is the table/fold key of the editor, not the menu's fold toggle.
        m["CycleFold"] = "org_editor::TableTab";
        return m;
    }();
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    // A view into the static map, not into `name`, so the result outlives the caller's argument.
    return std::string_view(it->second);
}

namespace {

// The outcome of one attempt: exactly one of the two fields is set. `read_user_bindings` relies on
// this when it reads `warning` without a check after finding no binding.
struct Made {
    std::optional<platform::KeyBinding> binding;
    std::optional<std::string> warning;
};

// Three steps can fail: the short name is not listed, the registry has no action of the qualified
// name, or the binding layer refuses the keys or the context. The first two give the same message,
// with the name as the user wrote it; the third adds the layer's own reason.
Made make_binding_reporting(std::string_view keystrokes, std::string_view name,
                            std::optional<std::string_view> context) {
    auto qualified = action_for_keymap_name(name);
    if (!qualified) return {std::nullopt, fmt::format("Unknown action '{}' for key '{}'", name, keystrokes)};
    auto action = platform::ActionRegistry::instance().build(*qualified);
    if (!action) return {std::nullopt, fmt::format("Unknown action '{}' for key '{}'", name, keystrokes)};
    auto binding = platform::KeyBinding::make(keystrokes, **action, context);
    if (!binding)
        return {std::nullopt, fmt::format("Invalid key binding '{}' for action '{}': {}", keystrokes, name,
                                          binding.error().message())};
    return {std::move(binding).value(), std::nullopt};
}

}  // namespace

// Drops the warning, so a caller that has to tell the user why nothing was bound needs
// `make_binding_reporting` instead.
std::optional<platform::KeyBinding> make_binding(std::string_view keystrokes, std::string_view action,
                                                 std::optional<std::string_view> context) {
    return make_binding_reporting(keystrokes, action, context).binding;
}

namespace {

// The user's bindings from keymap.json, or the reason the file cannot be used.
// Entries the binding layer refuses are logged in one warning and skipped.
struct UserBindings {
    std::vector<platform::KeyBinding> bindings;
    // Set only on the returns that come before any entry is read, so an error goes with an empty
    // `bindings`. Skipped entries do not set it.
    std::optional<std::string> error;
};

// Only reads and builds; the keymap is not touched. That lets a reload find out whether the file
// can be used before it removes anything. No path, no file and a blank file all give an empty
// result without an error, which means defaults only.
UserBindings read_user_bindings() {
    UserBindings out;
    auto path = keymap_utils::keymap_path();
    if (!path) return out;
    auto text = platform::fs::read_to_string(*path);
    if (!text) {
        std::error_code ec;
        // A failed read is an error only if something is there, since having no keymap.json is
        // normal. `symlink_status` does not follow links, so a link whose target is gone is still
        // reported, and the `ec` overload keeps the check from throwing.
        if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec)))
            out.error = fmt::format("Failed to read keymap file: {}", text.error().message());
        return out;
    }
    // A file of nothing but blanks never reaches the parser: it counts as a keymap without
    // entries.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) return out;
    auto sections = keymap_utils::parse_keymap_sections(*text);
    if (!sections) {
        out.error = sections.error().message();
        return out;
    }
    std::vector<std::string> warnings;
    for (const keymap_utils::KeymapSection& section : *sections) {
        // Stays none for a section without a context, which makes its bindings global. Otherwise
        // it is a view of the section's own text, valid while `sections` lives.
        std::optional<std::string_view> ctx;
        if (section.context) ctx = *section.context;
        for (const auto& [keys, action] : section.bindings) {
            // A null action becomes a binding of its own, not a gap: it has to be added after the
            // defaults to switch off the keys they bound. It also counts in the number `bind_user`
            // logs.
            if (!action) {
                auto b = platform::KeyBinding::disabled(keys, ctx);
                if (b) out.bindings.push_back(std::move(b).value());
                else warnings.push_back(fmt::format("Invalid key binding '{}': {}", keys, b.error().message()));
                continue;
            }
            Made m = make_binding_reporting(keys, *action, ctx);
            if (m.binding) out.bindings.push_back(std::move(*m.binding));
            else warnings.push_back(std::move(*m.warning));
        }
    }
    if (!warnings.empty()) {
        std::string joined;
        // The separator goes before each warning but the first: two warnings a and b give "a; b".
        for (std::size_t i = 0; i < warnings.size(); ++i) joined += (i ? "; " : "") + warnings[i];
        platform::log::warn(key_bindings_log_target, "Keymap warnings: {}", joined);
    }
    return out;
}

// The preview's text view has the keys while the preview is shown (to copy
// what it selected, to page); the editor's page keys keep scrolling the
// preview from there, through the main view's listeners of the editor's
// actions, and Space pages as in a reader.
void bind_preview_page_keys(platform::App& app) {
    static constexpr const char* preview = "AppView > TextView";
    base::bind_key_table(app, {{"pageup", input::MovePageUp{}, preview},
                               {"pagedown", input::MovePageDown{}, preview},
                               {"space", input::MovePageDown{}, preview},
                               {"shift-space", input::MovePageUp{}, preview},
                               {"home", input::MoveHome{}, preview},
                               {"end", input::MoveEnd{}, preview},
                               {"cmd-up", input::MoveToStart{}, preview},
                               {"cmd-down", input::MoveToEnd{}, preview}});
}

// Shared by start-up and reload, so the preview's page keys come back after a clear as well. They
// are bound from action objects, not names: MovePageUp, for one, is not a name keymap.json can
// use.
void bind_defaults(platform::App& app) {
    std::vector<platform::KeyBinding> defaults;
    for (const DefaultKeyRow& row : default_key_table())
        if (auto b = make_binding(row.keystrokes, row.action, row.context)) defaults.push_back(std::move(*b));
    app.keymap().add(std::move(defaults));
    bind_preview_page_keys(app);
}

void bind_user(platform::App& app, std::vector<platform::KeyBinding> user) {
    if (user.empty()) return;
    // Taken before the move, after which the vector's size can no longer be relied on.
    std::size_t count = user.size();
    app.keymap().add(std::move(user));
    platform::log::info(key_bindings_log_target, "Loaded {} user keybindings from keymap.json", count);
}

}  // namespace

// For start-up: it adds to the keymap without clearing it, so a second call would bind the
// defaults again. Later changes go through `reload_keybindings`.
std::optional<std::string> register_keybindings(platform::App& app) {
    bind_defaults(app);
    UserBindings user = read_user_bindings();
    if (user.error) {
        platform::log::error(key_bindings_log_target, "Keymap error: {}", *user.error);
        say_keymap_problem(app, fmt::format("keymap.json not used: {}; the default keys are in force", *user.error));
        return user.error;
    }
    bind_user(app, std::move(user.bindings));
    return std::nullopt;
}

void reload_keybindings(platform::App& app) {
    // Stored before the file is read, so a write that lands in between shows a different time at
    // the next poll and is loaded then. Stored even if the file turns out unusable, so a broken
    // file is reported once for each change, not at every poll.
    app.default_global<KeymapWatcher>().last_modified = keymap_modified_time();
    // A file that cannot be used leaves every binding in force as it was: a
    // typo while editing must not take the user's keys away.
    UserBindings user = read_user_bindings();
    if (user.error) {
        platform::log::error(key_bindings_log_target, "Keymap reload failed: {}", *user.error);
        say_keymap_problem(app, fmt::format("keymap.json not used: {}; the keys stay as they were", *user.error));
        return;
    }
    // From here on nothing returns early: the keymap is empty until the tables are bound again, in
    // the order kit, defaults, user.
    app.keymap().clear();
    rebind_kit_key_tables(app);
    bind_defaults(app);
    bind_user(app, std::move(user.bindings));
    platform::log::info(key_bindings_log_target, "Keymap reloaded successfully");
}

// Holds one text: a new problem replaces one that has not been taken yet.
void say_keymap_problem(platform::App& app, std::string text) {
    app.default_global<KeymapProblem>();
    app.update_global<KeymapProblem>([&](KeymapProblem& p, platform::App&) { p.unsaid = std::move(text); });
}

std::optional<std::string> take_keymap_problem(platform::App& app) {
    // Asking must not create the global; before the first problem there is none.
    if (!app.has_global<KeymapProblem>()) return std::nullopt;
    // The exchange leaves none behind, so each problem is handed out once. It bypasses
    // `update_global`, so an observer that takes the text does not set itself off again.
    return std::exchange(app.default_global<KeymapProblem>().unsaid, std::nullopt);
}

// Case tells two modifiers apart: "s-" is the platform key and "S-" is shift, so ctrl-shift-p
// gives "C-S-p" and cmd-left gives "s-left".
std::string format_keystroke_emacs(const platform::Keystroke& k) {
    std::string out;
    if (k.modifiers.control) out += "C-";
    if (k.modifiers.alt) out += "M-";
    if (k.modifiers.platform) out += "s-";
    if (k.modifiers.shift) out += "S-";
    return out + k.key;
}

// A fixed mapping that does not look at the keymap, so keys rebound in keymap.json do not change
// what a count repeats. Each branch wants its own modifiers and no others: C-f gives MoveRight and
// M-f MoveToNextWord, but C-M-f and anything with the platform key give null. Shift is not tested.
platform::BoxedAction resolve_repeatable_action(const platform::Keystroke& k) {
    const auto& m = k.modifiers;
    // The argument only carries the type; the boxed action is a new, default-constructed one.
    auto make = [](auto action) -> platform::BoxedAction { return std::make_unique<decltype(action)>(); };
    if (!m.control && !m.alt && !m.platform) {
        if (k.key == "up") return make(input::MoveUp{});
        if (k.key == "down") return make(input::MoveDown{});
        if (k.key == "left") return make(input::MoveLeft{});
        if (k.key == "right") return make(input::MoveRight{});
        if (k.key == "delete") return make(input::Delete{});
        if (k.key == "backspace") return make(input::Backspace{});
        return nullptr;
    }
    if (m.alt && !m.control && !m.platform) {
        if (k.key == "b") return make(input::MoveToPreviousWord{});
        if (k.key == "d") return make(input::DeleteToNextWordEnd{});
        if (k.key == "f") return make(input::MoveToNextWord{});
        return nullptr;
    }
    if (m.control && !m.alt && !m.platform) {
        if (k.key == "a") return make(input::MoveHome{});
        if (k.key == "b") return make(input::MoveLeft{});
        if (k.key == "d") return make(input::Delete{});
        if (k.key == "e") return make(input::MoveEnd{});
        if (k.key == "f") return make(input::MoveRight{});
        if (k.key == "h") return make(input::Backspace{});
        if (k.key == "k") return make(input::DeleteToEndOfLine{});
        if (k.key == "n") return make(input::MoveDown{});
        if (k.key == "p") return make(input::MoveUp{});
    }
    return nullptr;
}

}  // namespace quorvel
