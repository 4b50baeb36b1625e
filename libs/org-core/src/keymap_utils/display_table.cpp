// The built-in rows of the binding list the keymap page shows. Kept apart from
// the application's default key table: this list is what the page describes.
#include "org_core/keymap_utils.hpp"

namespace keymap_utils {

namespace {

// One built-in binding as plain pointers to string literals, which lets the whole table be a
// compile-time constant. display_table copies each row into a DisplayBinding, the form that
// merge_display_bindings can change; nothing writes to the rows themselves.
struct Row {
    // Steps of a sequence are separated by a space, keys within a step by "-". The spelling
    // counts: merge_display_bindings compares this text exactly, so a user binding for
    // "alt-shift-left" in "Input" changes the TableDeleteColumn row and not PromoteSubtree, which
    // is written "shift-alt-left". Letter case counts there too: "ctrl-c ctrl-x d" and "ctrl-c
    // ctrl-x D" are separate rows.
    const char* keystroke;
    // Need not be unique: Save, Quit and OpenFile each have a "cmd" row and a "ctrl-x" row.
    // find_conflicts_in passes over rows whose action equals the one it is given, so a second key
    // for the same action is not reported as a conflict.
    const char* action;
    // Rows of one category need not stand together; "View" and "Editing" both come up again near
    // the end of the table. "User" is the category merge_display_bindings gives to the rows it
    // adds, and no built-in row uses it.
    const char* category;
    const char* description;
    // Part of a row's identity next to the keystroke. "escape" appears once as a global row and
    // once under "Panel", and neither matches a search for the other. A user section changes a
    // built-in row only if its context is spelled the same way.
    const char* context;  // nullptr: global
};

// Two rows share "ctrl-c ctrl-x d" in "Input"; a user binding changes the first.
constexpr Row rows[] = {
    {"cmd-o", "OpenFile", "File", "Open a file", nullptr},
    {"cmd-s", "Save", "File", "Save current file", nullptr},
    {"cmd-shift-s", "SaveAs", "File", "Save as new file", nullptr},
    {"cmd-n", "NewFile", "File", "Create new file", nullptr},
    {"cmd-q", "Quit", "File", "Quit application", nullptr},
    {"cmd-shift-l", "ToggleLineNumbers", "View", "Toggle line numbers", nullptr},
    {"cmd-shift-f", "ToggleFocusMode", "View", "Toggle focus mode", nullptr},
    {"cmd-shift-t", "ToggleTheme", "View", "Toggle light/dark theme", nullptr},
    {"cmd-shift-p", "TogglePreview", "View", "Toggle preview pane", nullptr},
    {"cmd-1", "ToggleSidebar", "View", "Toggle sidebar", nullptr},
    {"cmd-shift-g", "ToggleGraphView", "View", "Toggle graph view", nullptr},
    {"cmd-shift-b", "ToggleBacklinks", "View", "Toggle backlinks panel", nullptr},
    {"cmd-shift-h", "ToggleSyntaxHighlighting", "View", "Toggle syntax highlighting", nullptr},
    {"escape", "ExitLocalGraph", "View", "Exit local graph", nullptr},
    {"cmd-,", "ToggleSettingsPanel", "View", "Open settings", nullptr},
    {"ctrl-p", "MoveUp", "Navigation", "Move cursor up", "Input"},
    {"ctrl-n", "MoveDown", "Navigation", "Move cursor down", "Input"},
    {"ctrl-f", "MoveRight", "Navigation", "Move cursor right", "Input"},
    {"ctrl-b", "MoveLeft", "Navigation", "Move cursor left", "Input"},
    {"ctrl-a", "MoveHome", "Navigation", "Move to beginning of line", "Input"},
    {"ctrl-e", "MoveEnd", "Navigation", "Move to end of line", "Input"},
    {"alt-f", "MoveToNextWord", "Navigation", "Move to next word", "Input"},
    {"alt-b", "MoveToPreviousWord", "Navigation", "Move to previous word", "Input"},
    {"ctrl-d", "Delete", "Editing", "Delete character forward", "Input"},
    {"ctrl-h", "Backspace", "Editing", "Delete character backward", "Input"},
    {"ctrl-k", "DeleteToEndOfLine", "Editing", "Kill to end of line", "Input"},
    {"alt-d", "DeleteToNextWordEnd", "Editing", "Kill to next word end", "Input"},
    {"ctrl-x ctrl-s", "Save", "File", "Save (Emacs)", nullptr},
    {"ctrl-x ctrl-c", "Quit", "File", "Quit (Emacs)", nullptr},
    {"ctrl-x ctrl-f", "OpenFile", "File", "Open file (Emacs)", nullptr},
    {"ctrl-x u", "Undo", "Editing", "Undo", "Input"},
    {"alt-enter", "InsertHeading", "Headings", "Insert heading at same level", "Input"},
    {"shift-alt-left", "PromoteSubtree", "Headings", "Promote subtree", "Input"},
    {"shift-alt-right", "DemoteSubtree", "Headings", "Demote subtree", "Input"},
    {"ctrl-c ctrl-t", "CycleTodo", "Headings", "Cycle TODO keyword", "Input"},
    {"ctrl-c ctrl-c", "ToggleCheckbox", "Headings", "Toggle checkbox", "Input"},
    {"ctrl-c .", "InsertTimestamp", "Headings", "Insert timestamp", "Input"},
    {"ctrl-c ctrl-n", "NextVisibleHeading", "Navigation", "Next heading", "Input"},
    {"ctrl-c ctrl-p", "PreviousVisibleHeading", "Navigation", "Previous heading", "Input"},
    {"ctrl-c ctrl-f", "ForwardHeadingSameLevel", "Navigation", "Forward heading same level", "Input"},
    {"ctrl-c ctrl-b", "BackwardHeadingSameLevel", "Navigation", "Backward heading same level", "Input"},
    {"ctrl-c ctrl-u", "OutlineUpHeading", "Navigation", "Up to parent heading", "Input"},
    {"tab", "TableTab", "Fold", "Tab / cycle fold", "Input"},
    {"shift-tab", "GlobalCycle", "Fold", "Global fold cycle", "Input"},
    {"alt-a", "TableBeginningOfField", "Tables", "Beginning of table field", "Input"},
    {"alt-e", "TableEndOfField", "Tables", "End of table field", "Input"},
    {"alt-left", "TableMoveColumnLeft", "Tables", "Move column left", "Input"},
    {"alt-right", "TableMoveColumnRight", "Tables", "Move column right", "Input"},
    {"alt-shift-left", "TableDeleteColumn", "Tables", "Delete column", "Input"},
    {"alt-shift-right", "TableInsertColumn", "Tables", "Insert column", "Input"},
    {"alt-up", "TableMoveRowUp", "Tables", "Move row up", "Input"},
    {"alt-down", "TableMoveRowDown", "Tables", "Move row down", "Input"},
    {"alt-shift-down", "TableInsertRow", "Tables", "Insert row", "Input"},
    {"alt-shift-up", "TableKillRow", "Tables", "Kill row", "Input"},
    {"ctrl-c ^", "TableSortLines", "Tables", "Sort table by column", "Input"},
    {"ctrl-c ctrl-x ctrl-t", "TableTranspose", "Tables", "Transpose table", "Input"},
    {"ctrl-c *", "TableRecalculate", "Tables", "Recalculate formulas", "Input"},
    {"ctrl-c ctrl-o", "FollowLinkAtPoint", "Links", "Follow link at cursor", "Input"},
    {"ctrl-c ctrl-l", "InsertLink", "Links", "Insert/edit link", "Input"},
    {"ctrl-c &", "MarkRingBack", "Links", "Jump back (mark ring)", "Input"},
    {"ctrl-c ctrl-x ctrl-n", "NextLink", "Links", "Next link", "Input"},
    {"ctrl-c ctrl-x ctrl-p", "PreviousLink", "Links", "Previous link", "Input"},
    {"ctrl-c ctrl-q", "SetTags", "Tags", "Set tags on heading", "Input"},
    {"ctrl-c /", "SparseTreeTags", "Tags", "Sparse tree by tag", "Input"},
    {"ctrl-c ctrl-x p", "SetProperty", "Properties", "Set property", "Input"},
    {"ctrl-c ctrl-x d", "DeleteProperty", "Properties", "Delete property", "Input"},
    {"ctrl-c ctrl-x ctrl-d", "InsertPropertyDrawer", "Properties", "Insert property drawer", "Input"},
    {"shift-right", "CyclePropertyValueForward", "Properties", "Cycle property value forward", "Input"},
    {"shift-left", "CyclePropertyValueBackward", "Properties", "Cycle property value backward", "Input"},
    {"ctrl-c / p", "PropertySearch", "Properties", "Search by property", "Input"},
    {"ctrl-c ctrl-x D", "DeletePropertyGlobally", "Properties", "Delete property globally", "Input"},
    {"ctrl-c ctrl-x ctrl-c", "ToggleColumnView", "View", "Toggle column view", nullptr},
    {"ctrl-c ctrl-x i", "ColumnViewCapture", "View", "Capture column view", nullptr},
    {"ctrl-c ctrl-x ctrl-f", "OrgEmphasize", "Editing", "Toggle emphasis markup", "Input"},
    {"ctrl-c ctrl-x f", "InsertFootnote", "Editing", "Insert footnote", "Input"},
    {"ctrl-c ctrl-x d", "DeleteFootnote", "Editing", "Delete footnote at point", "Input"},
    {"enter", "TableReturn", "Tables", "Next table row / new line", "Input"},
    {"ctrl-c ctrl-x F", "FootnoteMenu", "Editing", "Footnote actions", "Input"},
    {"ctrl-c ctrl-a", "LlmAction", "Editing", "Run an AI text action", "Input"},
    {"ctrl-c ctrl-i m", "ImportMarkdown", "File", "Import a Markdown file", nullptr},
    {"f6", "FocusNextPanel", "View", "Keys to the next pane", nullptr},
    {"shift-f6", "FocusPreviousPanel", "View", "Keys to the previous pane", nullptr},
    {"escape", "FocusEditor", "View", "Keys back to the editor from a panel", "Panel"},
};

}  // namespace

// Hands out one shared table in the order of the rows above. Callers that need changes work on a
// copy, as merge_display_bindings does, so user bindings never reach the built-in list, and
// build_display_bindings can fall back on it when the user's sections cannot be read. The order
// also matters to the merge, which changes the first row that matches.
const std::vector<DisplayBinding>& display_table() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. The language lets only one thread run the initializer while others wait
    // for it, so no lock is needed here.
    static const std::vector<DisplayBinding> table = [] {
        std::vector<DisplayBinding> out;
        // The count comes from the array itself, so a row can be added or removed above without
        // touching this function.
        out.reserve(std::size(rows));
        for (const Row& row : rows) {
            // Declared inside the loop, so each row starts from a fresh object and a context set
            // for one row cannot carry over to the next. Fields not assigned below, such as
            // is_user and disabled, keep the defaults of DisplayBinding.
            DisplayBinding binding;
            binding.keystroke = row.keystroke;
            binding.action = row.action;
            binding.category = row.category;
            binding.description = row.description;
            // A std::string must not be built from a null pointer, so a global row leaves its
            // context unset. Unset is a value of its own in later comparisons: it equals another
            // unset context, but neither "Input" nor an empty string.
            if (row.context != nullptr) binding.context = row.context;
            out.push_back(std::move(binding));
        }
        return out;
    }();
    return table;
}

}  // namespace keymap_utils
