#pragma once
// The Org editor's commands: 61 unit actions in the namespace "org_editor::".
// They carry no data: built from a key binding or a menu entry they ignore the
// JSON value, and two of them are equal exactly when they are of one type.
// Each registers itself when the program loads, so every name is known before
// the key map is read. The editor handles 53 of them (see action_handlers.hpp);
// the application shell handles the eight listed last, which prompt first.

#include "platform/action.hpp"

namespace org_editor {

// The actions in two lists, by who handles them: declared and registered
// here, their registration defined once in src/actions.cpp.
#define ORG_EDITOR_EDITOR_ACTIONS(X) \
    X(InsertHeading)                 \
    X(PromoteHeading)                \
    X(DemoteHeading)                 \
    X(PromoteSubtree)                \
    X(DemoteSubtree)                 \
    X(MoveSubtreeUp)                 \
    X(MoveSubtreeDown)               \
    X(NextVisibleHeading)            \
    X(PreviousVisibleHeading)        \
    X(ForwardHeadingSameLevel)       \
    X(BackwardHeadingSameLevel)      \
    X(OutlineUpHeading)              \
    X(CycleFold)                     \
    X(GlobalCycle)                   \
    X(SetStartupVisibility)          \
    X(MarkRingBack)                  \
    X(TableTab)                      \
    X(TableReturn)                   \
    X(TableBeginningOfField)         \
    X(TableEndOfField)               \
    X(TableMoveColumnLeft)           \
    X(TableMoveColumnRight)          \
    X(TableDeleteColumn)             \
    X(TableInsertColumn)             \
    X(TableMoveRowUp)                \
    X(TableMoveRowDown)              \
    X(TableInsertRow)                \
    X(TableKillRow)                  \
    X(TableSortLines)                \
    X(TableTranspose)                \
    X(TableRecalculate)              \
    X(TableRecalculateAll)           \
    X(FollowLinkAtPoint)             \
    X(NextLink)                      \
    X(PreviousLink)                  \
    X(FootnoteJump)                  \
    X(FootnoteMenu)                  \
    X(InsertFootnote)                \
    X(DeleteFootnote)                \
    X(RenumberFootnotes)             \
    X(SortFootnoteDefinitions)       \
    X(CyclePropertyValueForward)     \
    X(CyclePropertyValueBackward)    \
    X(InsertPropertyDrawer)          \
    X(InsertTimestamp)               \
    X(ToggleBold)                    \
    X(ToggleItalic)                  \
    X(ToggleUnderline)               \
    X(ToggleCode)                    \
    X(ToggleVerbatim)                \
    X(ToggleStrikethrough)           \
    X(ToggleCheckbox)                \
    X(CycleTodo)

#define ORG_EDITOR_SHELL_ACTIONS(X) \
    X(SetTags)                      \
    X(SparseTreeTags)               \
    X(SetProperty)                  \
    X(DeleteProperty)               \
    X(DeletePropertyGlobally)       \
    X(PropertySearch)               \
    X(InsertLink)                   \
    X(LlmAction)

#define ORG_EDITOR_ACTION(Name)                                   \
    struct Name : platform::UnitAction<Name> {                    \
        static constexpr auto action_name = "org_editor::" #Name; \
    };                                                            \
    PLATFORM_REGISTER_ACTION(Name);
ORG_EDITOR_EDITOR_ACTIONS(ORG_EDITOR_ACTION)
ORG_EDITOR_SHELL_ACTIONS(ORG_EDITOR_ACTION)
#undef ORG_EDITOR_ACTION

}  // namespace org_editor
