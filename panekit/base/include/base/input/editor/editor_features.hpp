#pragma once
// The code editor's language features on its input state: completion and
// inline completion, semantic tokens and document colours, hover, definitions
// and code actions. Provider requests run as request tasks kept in the
// editor's extras, one slot per kind, so a newer request cancels the older;
// answers come back in a later update of the editor's entity, and failed
// answers leave the previous state.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "base/input/editor/editor_extras.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/keystroke.hpp"

namespace input {

struct EditorMode;
template <class M>
class InputBaseState;

using EditorState = InputBaseState<EditorMode>;
using EditorCx = platform::Context<EditorState>;

// ---- after edits
// Semantic tokens and document colours, 100 ms after the last edit.
void refresh_language_features(EditorState& s, EditorCx& cx);
// The text was replaced as a whole: results dropped, requests cancelled (no repaint).
void reset_language_features(EditorState& s);

// ---- completion
// The typed-text hook: inline completion after the provider's debounce, and a
// completion request when the typed text is a trigger.
void handle_completion_trigger(EditorState& s, EditorCx& cx, ByteRange replaced, std::string_view typed);
// Applies a chosen item over [start, end) (the pop-over's start to the cursor).
void insert_completion(EditorState& s, EditorCx& cx, const lsp::CompletionItem& item, std::size_t start,
                       std::size_t end);
// Tab: inserts the shown inline completion; false when none is shown.
bool accept_inline_completion(EditorState& s, EditorCx& cx);
// Offers a key action to the open menu; `closes_menu` for the primary Enter
// and Escape. True when the menu took it.
bool handle_action_for_context_menu(EditorState& s, EditorCx& cx, const platform::Action& action, bool closes_menu);
void dismiss_completion_overlay(EditorState& s, EditorCx& cx);
void dismiss_code_action_overlay(EditorState& s, EditorCx& cx);
// Every movement: both menus close and the running request ends.
void hide_context_menu(EditorState& s, EditorCx& cx);
void clear_inline_completion(EditorState& s, EditorCx& cx);

// ---- hover and definitions
void handle_mouse_move(EditorState& s, EditorCx& cx, std::size_t offset, platform::Modifiers modifiers);
void clear_hover_state(EditorState& s, EditorCx& cx);
void handle_hover_definition(EditorState& s, EditorCx& cx, std::size_t offset);
// A command-click on the shown link follows it; true when the click was taken.
bool handle_click_hover_definition(EditorState& s, EditorCx& cx, std::size_t offset, platform::Modifiers modifiers);
// The go-to-definition action: follows the last link when the cursor is in it.
void go_to_definition_action(EditorState& s, EditorCx& cx);
void go_to_definition(EditorState& s, EditorCx& cx, const lsp::LocationLink& link);
// The link range and its style ("link_text", underlined), while a link is shown.
std::optional<std::pair<ByteRange, HighlightStyle>> hover_definition_style(const EditorState& s,
                                                                           const HighlightStyleResolver& resolver);

// ---- painting
// Installs (or re-points) the text element's hooks at this editor's extras.
void sync_editor_hooks(EditorState& s);

// ---- code actions
void toggle_code_actions(EditorState& s, EditorCx& cx);
void perform_code_action(EditorState& s, EditorCx& cx, const CodeActionItem& item);

}  // namespace input
