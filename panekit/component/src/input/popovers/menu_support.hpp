#pragma once
// What the completion and code-action menus share: the keys they take, where
// they open (just below the editor's cursor), the look of a row, and the
// deferred, window-placed box they are drawn in.

#include <cstddef>
#include <functional>
#include <optional>

#include "component/input/text_input_state.hpp"
#include "component/list/list.hpp"
#include "platform/action.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"

namespace component::menu_support {

enum class MenuKey { None, Confirm, Cancel, Prev, Next };
// A primary Enter confirms; Enter with its secondary flag is no menu key.
MenuKey menu_key(const platform::Action& action);

// The keys of an open menu over `list`: a primary Enter runs `confirm`,
// Escape `cancel`, Up and Down move the selection (wrapping); each of them is
// taken (true) and goes no further. Any other key is left to the editor.
bool handle_menu_key(const platform::Action& action, const platform::Entity<ListState>& list,
                     platform::Window& window, platform::App& app, const std::function<void()>& confirm,
                     const std::function<void()>& cancel);

// The window point of a menu's top left: 4 px left of the cursor and 4 px
// below its line; none before the editor's first paint with a cursor.
std::optional<platform::Point> menu_origin(const EditorState& state);

// A row's box: hover and selected colours, the small text and padding.
platform::Div menu_row(std::size_t ix, bool selected, const platform::Window& window, const platform::App& app);

// `content` drawn above the window's other content with its top left at `origin`.
platform::AnyElement place_at(platform::Point origin, platform::AnyElement content);

}  // namespace component::menu_support
