#pragma once
// The code-action popup of a code editor: the titles of the actions the
// editor's code-action providers offered, drawn just below the cursor. It
// works like the completion menu without a query, highlighting or
// documentation: the overlay host mirrors the editor state into it, the keys
// the editor hands over move and confirm, a confirmed action goes back to the
// editor to be performed, and the menu closes itself through the editor
// state. It holds the editor weakly. UI thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/input/state.hpp"
#include "component/input/text_input_state.hpp"
#include "component/input/popovers/menu_delegate.hpp"
#include "component/list/list.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/subscription.hpp"

namespace component {

class CodeActionMenu;

using SharedCodeAction = std::shared_ptr<const input::CodeActionItem>;

namespace code_action_menu {

struct MenuItem {
    SharedCodeAction item;
    std::size_t ix = 0;
    bool selected = false;
    std::vector<platform::AnyElement> children;

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }
};

}  // namespace code_action_menu

class MenuDelegate final : public SharedItemsDelegate<input::CodeActionItem, CodeActionMenu> {
public:
    using SharedItemsDelegate::SharedItemsDelegate;
    std::optional<platform::AnyElement> render_item(base::IndexPath ix, bool selected, platform::Window& window,
                                                    platform::App& app) override;
};

class CodeActionMenu {
public:
    using Cx = platform::Context<CodeActionMenu>;

    static platform::Entity<CodeActionMenu> create(const platform::Entity<EditorState>& editor,
                                                   platform::Window& window, platform::App& app);

    void show(std::vector<input::CodeActionItem> items, platform::Window& window, Cx& cx);
    void hide(Cx& cx);
    void select_item(const input::CodeActionItem& item, platform::Window& window, Cx& cx);
    bool handle_action(const platform::Action& action, platform::Window& window, Cx& cx);
    // The overlay host's step when the editor's code actions changed.
    void sync(bool open, std::vector<input::CodeActionItem> items, std::size_t cursor, platform::Window& window,
              Cx& cx);

    bool is_open() const { return open_; }
    std::size_t cursor() const { return cursor_; }
    const platform::Entity<ListState>& list() const { return list_; }
    const MenuDelegate& delegate(const platform::App& app) const;

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    CodeActionMenu() = default;

    std::vector<platform::Subscription> subscriptions_;
    platform::WeakEntity<EditorState> editor_;
    platform::Entity<ListState> list_;
    std::size_t cursor_ = 0;
    bool open_ = false;
};

}  // namespace component
