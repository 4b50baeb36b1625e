/*
 * Asks for one marker key and toggles that emphasis on the selection or at the cursor. The edit is
 * computed from the text captured before the prompt opened, and replaces the editor's text only if
 * that is still the same when the key arrives.
 */
#include "org_commands/emphasis_command.hpp"

#include "org_core/org_ops/emphasis.hpp"

namespace quorvel {

// "space", though offered by the prompt, has no kind here, so choosing it ends the command without
// an edit.
std::optional<org_ops::EmphasisKind> emphasis_kind_for_key(std::string_view key) {
    using K = org_ops::EmphasisKind;
    if (key == "*") return K::Bold;
    if (key == "/") return K::Italic;
    if (key == "_") return K::Underline;
    if (key == "~") return K::Code;
    if (key == "=") return K::Verbatim;
    if (key == "+") return K::StrikeThrough;
    return std::nullopt;
}

void handle_org_emphasize(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    CapturedPlace whole = CapturedPlace::range(*snap, 0, snap->text.size());
    std::optional<org_ops::Selection> selection;
    // Equal ends mean nothing is selected; `selection` then stays absent and only the cursor
    // guides the toggle.
    if (snap->selection.first != snap->selection.second)
        selection = org_ops::Selection{snap->selection.first, snap->selection.second};
    ask_single_key(
        context, std::string(emphasis_prompt_text), {"*", "/", "_", "~", "=", "+", "space"},
        [context, whole, cursor = snap->cursor, selection](std::string key, platform::App& app) {
            auto kind = emphasis_kind_for_key(key);
            if (!kind) return;
            org_ops::EditResult edit = org_ops::toggle_emphasis(whole.text, cursor, selection, *kind);
            if (edit.text == whole.text) return;
            bool held = false;
            const bool ran = with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
                const std::string current = e.current_text(cx.app());
                // Everything is recomputed from the captured text: it must be the text shown.
                if (current.size() != whole.text.size() || !whole.holds(e.document_serial(), current)) return;
                held = true;
                e.apply_org_edit(edit.text, edit.cursor, w, cx);
            });
            // The message is for changed text only; when the callback did not run, nothing is said
            // here.
            if (ran && !held) show_message(context, std::string(buffer_changed_message), app);
        },
        app);
}

}  // namespace quorvel
