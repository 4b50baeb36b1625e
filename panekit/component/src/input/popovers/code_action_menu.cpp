/*
 * Shows the editor's code actions as a list at the menu origin and runs the chosen one. The
 * editor's state drives it: sync opens it with new items or closes it, keys arrive through
 * handle_action, and render draws nothing unless it is open, has items and can be placed. Work on
 * the editor is put into spawned tasks holding a weak handle, so it happens outside the current
 * call. Closing always tells the editor as well, which keeps the open flags on both sides in
 * agreement.
 */
#include "component/input/popovers/code_action_menu.hpp"

#include <algorithm>

#include "component/input/overlay.hpp"
#include "menu_support.hpp"

namespace component {

using platform::App;
using platform::Window;

platform::AnyElement code_action_menu::MenuItem::render(Window& window, App& app) && {
    platform::Div row = menu_support::menu_row(ix, selected, window, app).child(platform::AnyElement(item->action.title));
    for (auto& c : children) row = std::move(row).child(std::move(c));
    return platform::AnyElement(std::move(row));
}

std::optional<platform::AnyElement> MenuDelegate::render_item(base::IndexPath ix, bool selected, Window&, App&) {
    // The list may ask for a row beyond the current items, and an empty result tells it there is
    // none.
    if (ix.row >= items_.size()) return std::nullopt;
    return code_action_menu::MenuItem{items_[ix.row], ix.row, selected, {}}.into_element();
}

platform::Entity<CodeActionMenu> CodeActionMenu::create(const platform::Entity<EditorState>& editor, Window& window,
                                                        App& app) {
    return app.new_entity<CodeActionMenu>([&](Cx& cx) {
        CodeActionMenu m;
        m.editor_ = editor.downgrade();
        auto weak = cx.weak_entity();
        m.list_ = app.new_entity<ListState>([&](ListState::Cx& lcx) {
            return ListState::make(std::make_unique<MenuDelegate>(weak), window, lcx);
        });
        m.subscriptions_.push_back(cx.template subscribe<ListEvent>(
            m.list_, [](CodeActionMenu& self, const ListEvent& e, Cx& mcx) {
                // A confirm raised by the list itself closes the menu; every list event asks for a
                // redraw, so a moved selection shows.
                if (e.kind == ListEvent::Kind::Confirm) self.hide(mcx);
                mcx.notify();
            }));
        return m;
    });
}

const MenuDelegate& CodeActionMenu::delegate(const App& app) const {
    // The cast holds because create gives the list a MenuDelegate; a list made with another
    // delegate type would break it.
    return static_cast<const MenuDelegate&>(list_.read(app).delegate());
}

void CodeActionMenu::show(std::vector<input::CodeActionItem> items, Window& window, Cx& cx) {
    list_.update(cx.app(), [&](ListState& l, ListState::Cx& lcx) {
        // Items go in before row 0 is selected, so the selection refers to the new list. Delegate
        // and list each keep a selection, and both must be set or the highlighted row and the
        // confirmed one drift apart.
        auto& d = static_cast<MenuDelegate&>(l.delegate());
        d.set_items(std::move(items));
        d.select(0);
        l.set_selected_index(base::IndexPath{}, window, lcx);
        l.scroll_to_selected_item(lcx);
    });
}

namespace {

void close_menu(bool& open, const platform::WeakEntity<EditorState>& editor, App& app) {
    // The flag falls at once, so further keys are refused right away, while the editor's side
    // follows in a task. Updating the editor directly could re-enter it if it is the one calling.
    open = false;
    app.spawn([editor](App& a) {
           (void)editor.update(a, [](EditorState& s, EditorState::Cx& ecx) { input::dismiss_code_action_overlay(s, ecx); });
       })
        .detach();
}

}  // namespace

void CodeActionMenu::hide(Cx& cx) {
    close_menu(open_, editor_, cx.app());
    cx.notify();
}

void CodeActionMenu::select_item(const input::CodeActionItem& item, Window&, Cx& cx) {
    // The task owns a copy of the item, since the caller's reference need not last until it runs.
    // It is spawned ahead of the dismissal that hide queues.
    cx.app()
        .spawn([editor = editor_, item](App& a) {
            (void)editor.update(a, [&](EditorState& s, EditorState::Cx& ecx) { input::perform_code_action(s, ecx, item); });
        })
        .detach();
    hide(cx);
}

bool CodeActionMenu::handle_action(const platform::Action& action, Window& window, Cx& cx) {
    // Returning false leaves the key to the editor.
    if (!open_) return false;
    return menu_support::handle_menu_key(action, list_, window, cx.app(), [&] {
        if (auto item = delegate(cx.app()).selected()) select_item(*item, window, cx);
    }, [&] { hide(cx); });
}

void CodeActionMenu::sync(bool open, std::vector<input::CodeActionItem> items, std::size_t cursor, Window& window,
                          Cx& cx) {
    // Closing goes through hide, so the editor is also told to dismiss its overlay.
    if (!open) {
        hide(cx);
        return;
    }
    cursor_ = cursor;
    open_ = true;
    show(std::move(items), window, cx);
    cx.notify();
}

platform::AnyElement CodeActionMenu::render(Window& window, Cx& cx) {
    App& app = cx.app();
    if (!open_) return platform::AnyElement(platform::div());
    if (delegate(app).items().empty()) {
        // An open menu without rows would still be offered keys, so it is closed here. This calls
        // close_menu directly, leaving out the notify that hide would raise in the middle of
        // rendering.
        close_menu(open_, editor_, app);
        return platform::AnyElement(platform::div());
    }
    auto editor = editor_.upgrade();
    if (!editor) return platform::AnyElement(platform::div());
    auto origin = menu_support::menu_origin(editor->read(app));
    if (!origin) return platform::AnyElement(platform::div());
    const float window_width = window.viewport_size().width;
    auto weak = cx.weak_entity();
    ListOptions options;
    options.max_height = platform::px(480);
    // The maximum width is the room right of the origin, capped at 320 and kept from going
    // negative: in a window 1000 wide, an origin at 800 gives 200 and one at 500 gives 320.
    platform::Div popup =
        editor_popover("code-action-menu", app)
            .min_w(platform::px(120))
            .max_w(platform::px(std::max(0.0f, std::min(window_width - origin->x, 320.0f))))
            .block_mouse()
            .on_mouse_down_out([weak](const platform::MouseDownEvent&, Window&, App& a) {
                (void)weak.update(a, [](CodeActionMenu& m, Cx& mcx) { m.hide(mcx); });
            })
            .child(List(list_).options(std::move(options)).into_element());
    return menu_support::place_at(*origin, platform::AnyElement(std::move(popup)));
}

}  // namespace component
