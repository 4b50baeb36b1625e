#include "org_editor/action_handlers.hpp"

#include "org_core/org_ops/outline.hpp"

namespace org_editor {

namespace {

template <class A>
OrgActionEntry handled(ActionHandler handler) {
    return OrgActionEntry{A::action_name, typeid(A), handler};
}

}  // namespace

const std::vector<OrgActionEntry>& handled_actions() {
    static const std::vector<OrgActionEntry> table{
        handled<InsertHeading>(nullptr),
        handled<PromoteHeading>(nullptr),
        handled<DemoteHeading>(nullptr),
        handled<PromoteSubtree>(nullptr),
        handled<DemoteSubtree>(nullptr),
        handled<MoveSubtreeUp>(nullptr),
        handled<MoveSubtreeDown>(nullptr),
        handled<NextVisibleHeading>(&handle_next_visible_heading),
        handled<PreviousVisibleHeading>(nullptr),
        handled<ForwardHeadingSameLevel>(nullptr),
        handled<BackwardHeadingSameLevel>(nullptr),
        handled<OutlineUpHeading>(nullptr),
        handled<CycleFold>(nullptr),
        handled<GlobalCycle>(nullptr),
        handled<SetStartupVisibility>(nullptr),
        handled<MarkRingBack>(nullptr),
        handled<TableTab>(nullptr),
        handled<TableReturn>(nullptr),
        handled<TableBeginningOfField>(nullptr),
        handled<TableEndOfField>(nullptr),
        handled<TableMoveColumnLeft>(nullptr),
        handled<TableMoveColumnRight>(nullptr),
        handled<TableDeleteColumn>(nullptr),
        handled<TableInsertColumn>(nullptr),
        handled<TableMoveRowUp>(nullptr),
        handled<TableMoveRowDown>(nullptr),
        handled<TableInsertRow>(nullptr),
        handled<TableKillRow>(nullptr),
        handled<TableSortLines>(nullptr),
        handled<TableTranspose>(nullptr),
        handled<TableRecalculate>(nullptr),
        handled<TableRecalculateAll>(nullptr),
        handled<FollowLinkAtPoint>(nullptr),
        handled<NextLink>(nullptr),
        handled<PreviousLink>(nullptr),
        handled<FootnoteJump>(nullptr),
        handled<FootnoteMenu>(nullptr),
        handled<InsertFootnote>(nullptr),
        handled<DeleteFootnote>(nullptr),
        handled<RenumberFootnotes>(nullptr),
        handled<SortFootnoteDefinitions>(nullptr),
        handled<CyclePropertyValueForward>(nullptr),
        handled<CyclePropertyValueBackward>(nullptr),
        handled<InsertPropertyDrawer>(nullptr),
        handled<InsertTimestamp>(nullptr),
        handled<ToggleBold>(nullptr),
        handled<ToggleItalic>(nullptr),
        handled<ToggleUnderline>(nullptr),
        handled<ToggleCode>(nullptr),
        handled<ToggleVerbatim>(nullptr),
        handled<ToggleStrikethrough>(nullptr),
        handled<ToggleCheckbox>(nullptr),
        handled<CycleTodo>(&handle_cycle_todo)
    };
    return table;
}

const OrgActionEntry* find_handled_action(std::string_view name) {
    for (const auto& entry : handled_actions())
        if (entry.name == name) return &entry;
    return nullptr;
}

void handle_cycle_todo(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::cycle_todo_keyword);
}

void handle_next_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, org_ops::next_visible_heading);
}

}  // namespace org_editor
