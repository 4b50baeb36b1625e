/*
 * Ties each listed action type to the function that carries it out, and lets a caller find that
 * pairing by the action's name. The template makes one entry from a type and a handler, the table
 * gathers the entries once, and the lookup walks the table and returns a pointer into it. The
 * table is const after it is built, so such a pointer stays valid until static objects are
 * destroyed at exit.
 */
#include "org_editor/action_handlers.hpp"

namespace org_editor {

namespace {

// The argument says nothing about the action type, so each call must spell it out. Name and type
// identity come from that one type and cannot disagree, but the compiler does not check that the
// handler belongs to it: a handler of another action with the same signature compiles too.
template <class A>
OrgActionEntry handled(ActionHandler handler) {
    return OrgActionEntry{A::action_name, typeid(A), handler};
}

}  // namespace

const std::vector<OrgActionEntry>& handled_actions() {
    // Built on the first call; the language runs this initialisation once even when threads race
    // to it. An action without a line here gets null from find_handled_action.
    static const std::vector<OrgActionEntry> table{
        handled<InsertHeading>(&handle_insert_heading),
        handled<PromoteHeading>(&handle_promote_heading),
        handled<DemoteHeading>(&handle_demote_heading),
        handled<PromoteSubtree>(&handle_promote_subtree),
        handled<DemoteSubtree>(&handle_demote_subtree),
        handled<MoveSubtreeUp>(&handle_move_subtree_up),
        handled<MoveSubtreeDown>(&handle_move_subtree_down),
        handled<NextVisibleHeading>(&handle_next_visible_heading),
        handled<PreviousVisibleHeading>(&handle_previous_visible_heading),
        handled<ForwardHeadingSameLevel>(&handle_forward_heading_same_level),
        handled<BackwardHeadingSameLevel>(&handle_backward_heading_same_level),
        handled<OutlineUpHeading>(&handle_outline_up_heading),
        handled<CycleFold>(&handle_cycle_fold),
        handled<GlobalCycle>(&handle_global_cycle),
        handled<SetStartupVisibility>(&handle_set_startup_visibility),
        handled<MarkRingBack>(&handle_mark_ring_back),
        handled<TableTab>(&handle_table_tab),
        handled<TableReturn>(&handle_table_return),
        handled<TableBeginningOfField>(&handle_table_beginning_of_field),
        handled<TableEndOfField>(&handle_table_end_of_field),
        handled<TableMoveColumnLeft>(&handle_table_move_column_left),
        handled<TableMoveColumnRight>(&handle_table_move_column_right),
        handled<TableDeleteColumn>(&handle_table_delete_column),
        handled<TableInsertColumn>(&handle_table_insert_column),
        handled<TableMoveRowUp>(&handle_table_move_row_up),
        handled<TableMoveRowDown>(&handle_table_move_row_down),
        handled<TableInsertRow>(&handle_table_insert_row),
        handled<TableKillRow>(&handle_table_kill_row),
        handled<TableSortLines>(&handle_table_sort_lines),
        handled<TableTranspose>(&handle_table_transpose),
        handled<TableRecalculate>(&handle_table_recalculate),
        handled<TableRecalculateAll>(&handle_table_recalculate_all),
        handled<FollowLinkAtPoint>(&handle_follow_link_at_point),
        handled<NextLink>(&handle_next_link),
        handled<PreviousLink>(&handle_previous_link),
        handled<FootnoteJump>(&handle_footnote_jump),
        handled<FootnoteMenu>(&handle_footnote_menu),
        handled<InsertFootnote>(&handle_insert_footnote),
        handled<DeleteFootnote>(&handle_delete_footnote),
        handled<RenumberFootnotes>(&handle_renumber_footnotes),
        handled<SortFootnoteDefinitions>(&handle_sort_footnote_definitions),
        handled<CyclePropertyValueForward>(&handle_cycle_property_value_forward),
        handled<CyclePropertyValueBackward>(&handle_cycle_property_value_backward),
        handled<InsertPropertyDrawer>(&handle_insert_property_drawer),
        handled<InsertTimestamp>(&handle_insert_timestamp),
        handled<ToggleBold>(&handle_toggle_bold),
        handled<ToggleItalic>(&handle_toggle_italic),
        handled<ToggleUnderline>(&handle_toggle_underline),
        handled<ToggleCode>(&handle_toggle_code),
        handled<ToggleVerbatim>(&handle_toggle_verbatim),
        handled<ToggleStrikethrough>(&handle_toggle_strikethrough),
        handled<ToggleCheckbox>(&handle_toggle_checkbox),
        handled<CycleTodo>(&handle_cycle_todo),
    };
    return table;
}

// Compares whole names, case included, from the top of the table, so if two entries shared a name
// the earlier one would win. An unknown name gives null, which the caller has to check.
const OrgActionEntry* find_handled_action(std::string_view name) {
    // The entry is bound by reference because its address is returned; a copy would be gone by
    // then.
    for (const auto& entry : handled_actions())
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace org_editor
