#pragma once
// The Org editor's commands: 61 unit actions in the namespace "org_editor::".
// They carry no data: built from a key binding or a menu entry they ignore the
// JSON value, and two of them are equal exactly when they are of one type.
// Each registers itself when the program loads, so every name is known before
// the key map is read. The editor handles 53 of them (see action_handlers.hpp);
// the application shell handles the eight listed last, which prompt first.

#include "platform/action.hpp"

namespace org_editor {

#define ORG_EDITOR_ACTION(Name)                                  \
    struct Name : platform::UnitAction<Name> {                  \
        static constexpr auto action_name = "org_editor::" #Name; \
    }

// Handled by the editor.
ORG_EDITOR_ACTION(InsertHeading);
ORG_EDITOR_ACTION(PromoteHeading);
ORG_EDITOR_ACTION(DemoteHeading);
ORG_EDITOR_ACTION(PromoteSubtree);
ORG_EDITOR_ACTION(DemoteSubtree);
ORG_EDITOR_ACTION(MoveSubtreeUp);
ORG_EDITOR_ACTION(MoveSubtreeDown);
ORG_EDITOR_ACTION(NextVisibleHeading);
ORG_EDITOR_ACTION(PreviousVisibleHeading);
ORG_EDITOR_ACTION(ForwardHeadingSameLevel);
ORG_EDITOR_ACTION(BackwardHeadingSameLevel);
ORG_EDITOR_ACTION(OutlineUpHeading);
ORG_EDITOR_ACTION(CycleFold);
ORG_EDITOR_ACTION(GlobalCycle);
ORG_EDITOR_ACTION(SetStartupVisibility);
ORG_EDITOR_ACTION(MarkRingBack);
ORG_EDITOR_ACTION(TableTab);
ORG_EDITOR_ACTION(TableReturn);
ORG_EDITOR_ACTION(TableBeginningOfField);
ORG_EDITOR_ACTION(TableEndOfField);
ORG_EDITOR_ACTION(TableMoveColumnLeft);
ORG_EDITOR_ACTION(TableMoveColumnRight);
ORG_EDITOR_ACTION(TableDeleteColumn);
ORG_EDITOR_ACTION(TableInsertColumn);
ORG_EDITOR_ACTION(TableMoveRowUp);
ORG_EDITOR_ACTION(TableMoveRowDown);
ORG_EDITOR_ACTION(TableInsertRow);
ORG_EDITOR_ACTION(TableKillRow);
ORG_EDITOR_ACTION(TableSortLines);
ORG_EDITOR_ACTION(TableTranspose);
ORG_EDITOR_ACTION(TableRecalculate);
ORG_EDITOR_ACTION(TableRecalculateAll);
ORG_EDITOR_ACTION(FollowLinkAtPoint);
ORG_EDITOR_ACTION(NextLink);
ORG_EDITOR_ACTION(PreviousLink);
ORG_EDITOR_ACTION(FootnoteJump);
ORG_EDITOR_ACTION(FootnoteMenu);
ORG_EDITOR_ACTION(InsertFootnote);
ORG_EDITOR_ACTION(DeleteFootnote);
ORG_EDITOR_ACTION(RenumberFootnotes);
ORG_EDITOR_ACTION(SortFootnoteDefinitions);
ORG_EDITOR_ACTION(CyclePropertyValueForward);
ORG_EDITOR_ACTION(CyclePropertyValueBackward);
ORG_EDITOR_ACTION(InsertPropertyDrawer);
ORG_EDITOR_ACTION(InsertTimestamp);
ORG_EDITOR_ACTION(ToggleBold);
ORG_EDITOR_ACTION(ToggleItalic);
ORG_EDITOR_ACTION(ToggleUnderline);
ORG_EDITOR_ACTION(ToggleCode);
ORG_EDITOR_ACTION(ToggleVerbatim);
ORG_EDITOR_ACTION(ToggleStrikethrough);
ORG_EDITOR_ACTION(ToggleCheckbox);
ORG_EDITOR_ACTION(CycleTodo);

// Handled by the application shell.
ORG_EDITOR_ACTION(SetTags);
ORG_EDITOR_ACTION(SparseTreeTags);
ORG_EDITOR_ACTION(SetProperty);
ORG_EDITOR_ACTION(DeleteProperty);
ORG_EDITOR_ACTION(DeletePropertyGlobally);
ORG_EDITOR_ACTION(PropertySearch);
ORG_EDITOR_ACTION(InsertLink);
ORG_EDITOR_ACTION(LlmAction);

#undef ORG_EDITOR_ACTION

PLATFORM_REGISTER_ACTION(InsertHeading);
PLATFORM_REGISTER_ACTION(PromoteHeading);
PLATFORM_REGISTER_ACTION(DemoteHeading);
PLATFORM_REGISTER_ACTION(PromoteSubtree);
PLATFORM_REGISTER_ACTION(DemoteSubtree);
PLATFORM_REGISTER_ACTION(MoveSubtreeUp);
PLATFORM_REGISTER_ACTION(MoveSubtreeDown);
PLATFORM_REGISTER_ACTION(NextVisibleHeading);
PLATFORM_REGISTER_ACTION(PreviousVisibleHeading);
PLATFORM_REGISTER_ACTION(ForwardHeadingSameLevel);
PLATFORM_REGISTER_ACTION(BackwardHeadingSameLevel);
PLATFORM_REGISTER_ACTION(OutlineUpHeading);
PLATFORM_REGISTER_ACTION(CycleFold);
PLATFORM_REGISTER_ACTION(GlobalCycle);
PLATFORM_REGISTER_ACTION(SetStartupVisibility);
PLATFORM_REGISTER_ACTION(MarkRingBack);
PLATFORM_REGISTER_ACTION(TableTab);
PLATFORM_REGISTER_ACTION(TableReturn);
PLATFORM_REGISTER_ACTION(TableBeginningOfField);
PLATFORM_REGISTER_ACTION(TableEndOfField);
PLATFORM_REGISTER_ACTION(TableMoveColumnLeft);
PLATFORM_REGISTER_ACTION(TableMoveColumnRight);
PLATFORM_REGISTER_ACTION(TableDeleteColumn);
PLATFORM_REGISTER_ACTION(TableInsertColumn);
PLATFORM_REGISTER_ACTION(TableMoveRowUp);
PLATFORM_REGISTER_ACTION(TableMoveRowDown);
PLATFORM_REGISTER_ACTION(TableInsertRow);
PLATFORM_REGISTER_ACTION(TableKillRow);
PLATFORM_REGISTER_ACTION(TableSortLines);
PLATFORM_REGISTER_ACTION(TableTranspose);
PLATFORM_REGISTER_ACTION(TableRecalculate);
PLATFORM_REGISTER_ACTION(TableRecalculateAll);
PLATFORM_REGISTER_ACTION(FollowLinkAtPoint);
PLATFORM_REGISTER_ACTION(NextLink);
PLATFORM_REGISTER_ACTION(PreviousLink);
PLATFORM_REGISTER_ACTION(FootnoteJump);
PLATFORM_REGISTER_ACTION(FootnoteMenu);
PLATFORM_REGISTER_ACTION(InsertFootnote);
PLATFORM_REGISTER_ACTION(DeleteFootnote);
PLATFORM_REGISTER_ACTION(RenumberFootnotes);
PLATFORM_REGISTER_ACTION(SortFootnoteDefinitions);
PLATFORM_REGISTER_ACTION(CyclePropertyValueForward);
PLATFORM_REGISTER_ACTION(CyclePropertyValueBackward);
PLATFORM_REGISTER_ACTION(InsertPropertyDrawer);
PLATFORM_REGISTER_ACTION(InsertTimestamp);
PLATFORM_REGISTER_ACTION(ToggleBold);
PLATFORM_REGISTER_ACTION(ToggleItalic);
PLATFORM_REGISTER_ACTION(ToggleUnderline);
PLATFORM_REGISTER_ACTION(ToggleCode);
PLATFORM_REGISTER_ACTION(ToggleVerbatim);
PLATFORM_REGISTER_ACTION(ToggleStrikethrough);
PLATFORM_REGISTER_ACTION(ToggleCheckbox);
PLATFORM_REGISTER_ACTION(CycleTodo);
PLATFORM_REGISTER_ACTION(SetTags);
PLATFORM_REGISTER_ACTION(SparseTreeTags);
PLATFORM_REGISTER_ACTION(SetProperty);
PLATFORM_REGISTER_ACTION(DeleteProperty);
PLATFORM_REGISTER_ACTION(DeletePropertyGlobally);
PLATFORM_REGISTER_ACTION(PropertySearch);
PLATFORM_REGISTER_ACTION(InsertLink);
PLATFORM_REGISTER_ACTION(LlmAction);

}  // namespace org_editor
